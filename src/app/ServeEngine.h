#pragma once
#include <string>
#include <vector>

#include "app/ServeProtocol.h"

// vellox --serve: the user's resident engine.
//
// It listens on $XDG_RUNTIME_DIR/vellox/engine.sock (one engine per user, held by a lock beside
// the socket) and keeps one job process warm: a vellox process that has started the toolkit,
// the web engine and a web view, and waits for a job. A caller's connection (the same user
// only, the same version and build only) is handed to the warm process with the job, and the
// next one is started at once. The job process talks to the caller itself: heartbeats from a
// thread of its own, the question before it submits, the outcome; it ends with its job. A job
// whose environment differs from the warm process's in what changes a run's outcome gets a
// process of its own, started with that environment.
//
// SIGTERM, SIGINT or SIGHUP: no new jobs are taken, jobs not yet let submit are given back to
// their callers (which run them themselves), the others finish; then the engine ends with 0.

// Runs the engine; returns the exit status.
// own: this program's identity (enginesocket::OwnIdentity); callers of another are declined.
int RunServe(const serve::Identity& own);

// In a job process started by the engine: the descriptor of its link to the engine, taken out of
// the environment (-1 in any other process). Read once, at the very start.
int TakeEngineWorkerLink();
