#!/usr/bin/env python3
# Runs the level script into a fresh folder and compares what it writes with
# the committed levels byte for byte. The levels are made by the script, so a
# hand edit of a .smf, or a script change that was never run, shows up here
# instead of being lost the next time someone runs the script.
#
#   levels_match.py SCRIPT LEVELS_DIR
import os
import subprocess
import sys
import tempfile


def describe_difference(want, got):
    """Where two byte strings first part, as offset, line and both lines."""
    n = min(len(want), len(got))
    at = next((i for i in range(n) if want[i] != got[i]), n)
    line = want.count(b"\n", 0, at) + 1
    start = want.rfind(b"\n", 0, at) + 1

    def line_of(data):
        end = data.find(b"\r\n", start)
        return data[start:end if end >= 0 else len(data)][:120]

    return ("first difference at byte %d (line %d); sizes %d committed, %d written\n"
            "    committed: %r\n    written:   %r"
            % (at, line, len(want), len(got), line_of(want), line_of(got)))


def main():
    if len(sys.argv) != 3:
        print("usage: levels_match.py SCRIPT LEVELS_DIR", file=sys.stderr)
        return 2
    script, levels = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as out:
        # Run from the empty folder too, so that a write to a path relative to
        # the working directory cannot land on the committed files.
        run = subprocess.run([sys.executable, script, out], cwd=out, capture_output=True, text=True)
        if run.returncode != 0:
            print("%s failed with exit code %d:\n%s%s" % (script, run.returncode, run.stdout, run.stderr))
            return 1
        written = {f for f in os.listdir(out)}
        committed = {f for f in os.listdir(levels) if f.endswith(".smf")}
        failures = []
        for name in sorted(written | committed):
            path = os.path.join(levels, name)
            if name not in written:
                failures.append("%s: committed, but the script no longer writes it" % path)
                continue
            if name not in committed:
                failures.append("%s: the script writes it, but it is not committed" % path)
                continue
            with open(path, "rb") as f:
                want = f.read()
            with open(os.path.join(out, name), "rb") as f:
                got = f.read()
            if want != got:
                failures.append("%s differs from what %s writes: %s" % (path, script, describe_difference(want, got)))
        for failure in failures:
            print("FAIL " + failure)
        if failures:
            print("Rerun the script (python3 %s) and commit the levels, or fix the script." % script)
            return 1
        print("%d levels match the script: %s" % (len(committed), " ".join(sorted(committed))))
        return 0


if __name__ == "__main__":
    sys.exit(main())
