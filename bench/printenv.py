"""The private print environment of scripts/print-env for the benchmarks: the one that
VELLOX_PRINTENV_DIR names when it is running, or one started (and later stopped) in a folder of
the benchmark's own."""
import os
import subprocess

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(TOP, "scripts", "print-env")


class PrintEnv:
    def __init__(self, work):
        self.dir = os.environ.get("VELLOX_PRINTENV_DIR") or os.path.join(work, "pe")
        self.started = False
        if subprocess.run([SCRIPT, "status", self.dir], capture_output=True).returncode != 0:
            subprocess.run([SCRIPT, "start", self.dir], check=True, capture_output=True)
            self.started = True
        values = {}
        with open(os.path.join(self.dir, "env")) as f:
            for line in f:
                k, _, v = line.strip().partition("=")
                values[k] = v
        self.cups_server = values["CUPS_SERVER"]
        self.jobs_dir = values["VELLOX_PE_JOBS"]  # the virtual printer's record of each job

    def stop(self):
        if self.started:
            subprocess.run([SCRIPT, "stop", self.dir], capture_output=True)
