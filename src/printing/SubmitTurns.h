#pragma once
#include <functional>

// Keeps the jobs of several print pipelines (one per view, documents of one list printed at once)
// reaching the spooler in the order their documents were started: a pipeline whose document is
// rendered and stamped hands its submit over, and it runs once every earlier document has reached
// the spooler or failed.
class SubmitTurns {
public:
    virtual ~SubmitTurns() = default;

    // The job of the pipeline of `lane` is ready: submit runs now (inside this call) when it is
    // the lane's turn, otherwise later. A lane has at most one job waiting.
    virtual void WhenTurn(int lane, std::function<void()> submit) = 0;
    // The waiting submit of `lane`, if any, never runs (its job failed or was cancelled).
    virtual void Withdraw(int lane) = 0;
};
