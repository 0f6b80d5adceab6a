"""What the whole-program benchmarks share: a virtual display to run in, and a process's CPU."""
import os, subprocess, time


def ensure_display(display):
    """Starts an Xvfb on `display` unless one answers there; returns it (to stop) or None."""
    if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
        return None
    x = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    return x


def cpu_seconds(pid):
    """User and system CPU of all of the process's threads so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
