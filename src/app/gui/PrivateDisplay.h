#pragma once
#include <sys/types.h>

#include <string>

// The display a run uses. The web engine needs one even when no window is shown, so a run
// without a usable display starts its own Xvfb server and ends it with the run.
class PrivateDisplay {
public:
    ~PrivateDisplay() { Stop(); }

    // True when WAYLAND_DISPLAY names a compositor socket that accepts a connection, or
    // DISPLAY names an X server that accepts one.
    static bool CurrentDisplayUsable();
    // Closes the connection CurrentDisplayUsable keeps open, once the toolkit has its own.
    static void CloseProbe();
    // The full path of the Xvfb executable found on PATH; empty when it is not installed.
    static std::string FindXvfb();

    // Starts Xvfb on a free display number (-displayfd), waits until it is ready and points
    // DISPLAY at it (WAYLAND_DISPLAY is removed, GDK_BACKEND set to x11). The server accepts
    // only clients holding a random cookie (XAUTHORITY points to it). False with a reason
    // when it could not be started.
    bool Start(const std::string& xvfb, std::string& reason);
    // Ends the server started by Start and waits for it.
    void Stop();
    // Asks the server to end without waiting for it (it also ends when this process does).
    void Release();

    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string authDir_;  // private folder of the server's authority file
};
