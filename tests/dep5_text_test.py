"""Checks objdigest_dep5_text (cmake/packaging/Dep5Text.cmake), which turns a text file
into the body of a field of the Debian copyright file: each line of the file, however
it is made, is one line of the body, led by a blank, and an empty line is " .".

A table of made-up files holds the characters that CMake's lists treat specially; the
real file that the package uses (the GCC runtime library exception) must come out line
for line.

usage: dep5_text_test.py CMAKE SOURCE-DIR WORK-DIR
"""
import os
import shutil
import subprocess
import sys

CMAKE, SOURCE_DIR, WORK_DIR = sys.argv[1:4]
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "packaging", "Dep5Text.cmake")
EXCEPTION = os.path.join(SOURCE_DIR, "packaging", "gcc-runtime-library-exception-3.1.txt")

CASES = {
    "an unbalanced opening bracket": ("a [b\nc\n", " a [b\n c\n"),
    "an unbalanced closing bracket": ("a ]b\nc\n", " a ]b\n c\n"),
    "brackets over two lines": ("[a\nb]\n", " [a\n b]\n"),
    "semicolons": ("a;b; c\n", " a;b; c\n"),
    "a backslash ending a line": ("a\\\nb \\; c\n", " a\\\n b \\; c\n"),
    "empty lines": ("a\n\n\nb\n", " a\n .\n .\n b\n"),
    "no line end after the last line": ("a\nb", " a\n b\n"),
    "CR LF line ends": ("a [\r\nb\r\n", " a [\n b\n"),
    "leading blanks kept": ("  a\n", "   a\n"),
}


def body_of(path, output):
    run = subprocess.run([CMAKE, "-DINPUT=" + path, "-DOUTPUT=" + output, "-P", SCRIPT],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return "<failed: %s>" % run.stderr.strip()
    with open(output, encoding="utf-8", newline="") as f:
        return f.read()


def main():
    shutil.rmtree(WORK_DIR, ignore_errors=True)
    os.makedirs(WORK_DIR)
    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAILED: " + what)

    for number, (why, (text, expected)) in enumerate(CASES.items()):
        path = os.path.join(WORK_DIR, "case-%d.txt" % number)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        body = body_of(path, path + ".body")
        check(body == expected, "%s: %r, expected %r" % (why, body, expected))

    with open(EXCEPTION, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    expected = "".join(" %s\n" % line if line else " .\n" for line in lines)
    body = body_of(EXCEPTION, os.path.join(WORK_DIR, "exception.body"))
    check(body == expected, "the GCC runtime library exception is not kept line for line")

    print("dep5 text: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
