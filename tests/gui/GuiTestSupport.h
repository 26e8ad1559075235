#pragma once
// Helpers for GUI tests: the event loop, pumped until a condition holds or a bound passes.
//
//   ASSERT_TRUE(PumpUntil([&] { return done; }, 5000));   // false when the bound passed first
//   PumpFor(200);                                         // let pending work run

#include <functional>

// Dispatches GTK/wx events (timers, idle work, CallAfter) until cond() is true or timeoutMs
// passed. Returns cond()'s final value.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000);

// Dispatches events for about ms milliseconds.
void PumpFor(int ms);
