"""Helpers for runs watched from the outside: the engine processes a run leaves, its private
folders, a page that never answers."""
import os
import pathlib
import threading
import time


def process_group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def wait_group_gone(pgid, timeout=20.0):
    """True once no process of the group is left (the run and the engine processes it
    started); the group of a Background run is its own."""
    deadline = time.monotonic() + timeout
    while process_group_alive(pgid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def private_folders(tmp):
    """The run's private folders under its TMPDIR (the print and display folders)."""
    tmp = pathlib.Path(tmp)
    return sorted(p.name for p in tmp.iterdir()
                  if p.name.startswith(("vellox-print-", "vellox-display-")))


def hanging_route(server, path):
    """A route of the test's web server that accepts and never answers; returns an event set
    once a request for it arrived."""
    arrived = threading.Event()

    def handler(h):
        arrived.set()
        server.stop_slow.wait(120)

    server.routes[path] = handler
    return arrived
