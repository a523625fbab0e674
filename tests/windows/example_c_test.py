# SPDX-License-Identifier: MIT
"""The README's C and C++ examples (examples/library/digest.c, digest.cpp) as a
Windows user runs them, under wine: data files named outside ASCII, inside the ANSI
code page and outside it, reach the library whole through the wide command line, and
the field is hashed in the code page, as objdigest.exe hashes it. The expected lines come from hashlib and base64.

usage: example_c_test.py EMULATOR... -- DIGEST-EXE PICTURE WORK [LABEL]"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys


def b64sha1(data):
    return base64.b64encode(hashlib.sha1(data).digest()).decode("ascii")


def main():
    split = sys.argv.index("--")
    emulator = sys.argv[1:split]
    exe, picture, work = sys.argv[split + 1:split + 4]
    label = sys.argv[split + 4] if len(sys.argv) > split + 4 else "example c"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(picture, "rb") as f:
        data = f.read()
    readme_fields = 'Creator="someone@example.com" Size="57"'
    cases = [
        ("café.txt", readme_fields),
        ("данные.txt", readme_fields),
        ("\U0001F600 café.txt", 'Creator="café"'),
    ]
    passed = failed = 0
    for name, fields in cases:
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        digest = b64sha1(data)
        checksum = b64sha1(fields.encode("cp1252") + b"SHA1D" + digest.encode("ascii"))
        expected = 'SHA1D="%s"\nchecksum="%s"\n' % (digest, checksum)
        run = subprocess.run(emulator + [exe, fields, name], cwd=work, capture_output=True)
        out = run.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if run.returncode == 0 and out == expected:
            passed += 1
        else:
            failed += 1
            print("FAILED: %s: status %d, output [%s], errors [%s]"
                  % (name, run.returncode, out, run.stderr.decode("utf-8", "replace")))
    run = subprocess.run(emulator + [exe, readme_fields, "жжж.txt"], cwd=work,
                         capture_output=True)
    if run.returncode == 1 and run.stdout == b"":
        passed += 1
    else:
        failed += 1
        print("FAILED: a missing file: status %d" % run.returncode)
    print("%s: %d passed, %d failed" % (label, passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
