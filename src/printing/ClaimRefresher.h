#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

class FolderClaims;

// Keeps the claims of the jobs in flight fresh: every FolderClaims::RefreshEvery it touches each
// claim added and not yet removed. It runs on a thread of its own, so neither TimerInterval nor a
// long load on the GUI thread delays it; it touches files only, through FolderClaims::Refresh.
class ClaimRefresher {
public:
    explicit ClaimRefresher(FolderClaims& claims,
                            std::chrono::milliseconds every = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::seconds(10)));
    ~ClaimRefresher();
    ClaimRefresher(const ClaimRefresher&) = delete;
    ClaimRefresher& operator=(const ClaimRefresher&) = delete;

    void Add(const std::string& folder, const std::string& name);
    void Remove(const std::string& folder, const std::string& name);
    // Refreshes made so far (for tests).
    unsigned long Refreshes() const;
    // Wake-ups so far, with or without claims to refresh (for tests).
    unsigned long Rounds() const;

private:
    void Run();

    FolderClaims& claims_;
    std::chrono::milliseconds every_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::set<std::pair<std::string, std::string>> held_;
    bool stopping_ = false;
    unsigned long refreshes_ = 0;
    unsigned long rounds_ = 0;
    std::thread thread_;
};
