"""Runs the examples of the manual page as a user would type them, in a fresh
directory with the built objdigest first in PATH, and checks that each command
prints what the page shows after it (a result file's CR, which a terminal does not
show, left out).

usage: man_examples_test.py MANUAL-PAGE DIRECTORY-OF-objdigest WORK-DIR
"""
import os
import re
import shutil
import subprocess
import sys

PAGE, TOOL_DIR, WORK_DIR = sys.argv[1:4]


def examples(page):
    """[(command, expected output)] of the .nf blocks in the EXAMPLES section."""
    section = re.search(r"^\.SH EXAMPLES\n(.*?)(?=^\.SH )", page, re.M | re.S).group(1)
    found = []
    for block in re.findall(r"^\.nf\n(.*?)^\.fi$", section, re.M | re.S):
        for line in block.replace("\\e", "\\").replace("\\-", "-").splitlines():
            if line.startswith("$ "):
                found.append([line[2:], []])
            else:
                found[-1][1].append(line)
    return [(command, "".join(out + "\n" for out in output)) for command, output in found]


def main():
    shutil.rmtree(WORK_DIR, ignore_errors=True)
    os.makedirs(WORK_DIR)
    with open(PAGE, encoding="utf-8") as f:
        cases = examples(f.read())
    environment = dict(os.environ, PATH=TOOL_DIR + os.pathsep + os.environ.get("PATH", ""))
    passed = failed = 0
    for command, expected in cases:
        run = subprocess.run(["sh", "-c", command], cwd=WORK_DIR, env=environment,
                             capture_output=True)
        shown = run.stdout.replace(b"\r\n", b"\n").decode("utf-8", "replace")
        if shown == expected:
            passed += 1
        else:
            failed += 1
            print("FAILED: %s\n  printed: %r\n  page:    %r" % (command, shown, expected))
    print("manual page examples: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
