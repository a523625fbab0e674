#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds callers of objdigest's library against libcrypto and against the program.

usage: check_table.py PROGRAM LIBRARY VERSION WORK EXAMPLE-DATA -- NAME=COMMAND...

Each NAME=COMMAND is a caller that answers the table on its standard input
(tests/library/installed/table.c's format); the Python caller, through
examples/library/objdigest_library.py and ctypes, is always one of them. For each
case, every caller's status and result must be the oracle's (libcrypto's SHA-1 and
base64, called through ctypes), and its report the program's; the program itself is
run on each case that a command line can carry, its status, result file and report
compared with the callers'. A caller whose name starts with "example-" is one of
the README's examples instead, run on EXAMPLE-DATA with the README's field text.
"""
import ctypes
import ctypes.util
import errno
import os
import subprocess
import sys

here = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "examples", "library"))
import objdigest_library  # noqa: E402

separator = sys.argv.index("--")
program, library, version, work, example_data = sys.argv[1:separator]
callers = [argument.split("=", 1) for argument in sys.argv[separator + 1:]]
failures = []


def fail(text):
    failures.append(text)
    print("FAILED: " + text)


# The oracle.
crypto = ctypes.CDLL(ctypes.util.find_library("crypto") or "libcrypto.so.3")
crypto.SHA1.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p]
crypto.EVP_EncodeBlock.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]


def sha1_base64(data):
    digest = ctypes.create_string_buffer(20)
    crypto.SHA1(data, len(data), digest)
    text = ctypes.create_string_buffer(29)
    length = crypto.EVP_EncodeBlock(text, digest.raw, 20)
    return text.raw[:length]


def oracle_result(fields, data):
    data_digest = sha1_base64(data)
    return data_digest + b"\r\n" + sha1_base64(fields + b"SHA1D" + data_digest) + b"\r\n"


# The fixtures.
fixtures = os.path.join(work, "fixtures")
os.makedirs(os.path.join(fixtures, "directory"))
os.makedirs(os.path.join(fixtures, "w"))
kib = bytes(i % 251 for i in range(1024))
contents = {"empty.bin": b"", "kib.bin": kib, "abc": b"found by ab*", "w/ab": b"found by a*"}
for name, content in contents.items():
    with open(os.path.join(fixtures, name), "wb") as f:
        f.write(content)
os.mkfifo(os.path.join(fixtures, "w", "a*"))


def at(name):
    return os.path.join(fixtures, name)


fields = b'Creator="someone@example.com" Size="57"'
long_fields = b'Creator="' + b"x" * 100000 + b'"'
nul_fields = b'Creator="a\0b" Size="3"'
other_fields = b'Name="\xff\xfe\x80\xc0\xaf" Size="1"'
data_digest = sha1_base64(kib)
# (name, kind, fields, argument, status, the data of a written result or the report
# of a failure); a failure's reason and system error are in `reasons`.
cases = [
    ("empty file", "file", fields, at("empty.bin"), 0, b""),
    ("1 KiB", "file", fields, at("kib.bin"), 0, kib),
    ("long field text", "file", long_fields, at("kib.bin"), 0, kib),
    ("field text with NUL bytes", "file", nul_fields, at("kib.bin"), 0, kib),
    ("field text outside UTF-8", "file", other_fields, at("kib.bin"), 0, kib),
    ("missing file", "file", fields, at("missing.bin"), 1, None),
    ("a directory", "file", fields, at("directory"), 1, None),
    ("empty field text", "file", b"", at("kib.bin"), 1, None),
    ("field text holding the delimiter", "file", b'a" "b', at("kib.bin"), 1, None),
    ("a path that cannot be opened", "file", fields, at("ab*"), 2,
     "cannot open '%s': No such file or directory" % at("ab*")),
    ("not an ordinary file", "file", fields, at("w/a*"), 2,
     "cannot read '%s': not an ordinary file" % at("w/a*")),
    # The caller's own memory at address 0, which no read reaches.
    ("cannot read", "file", fields, "/proc/self/mem", 2,
     "cannot read '/proc/self/mem': Input/output error"),
    ("bytes: empty", "bytes", fields, "", 0, b""),
    ("bytes: 1 KiB", "bytes", nul_fields, kib, 0, kib),
    ("bytes: field text outside UTF-8", "bytes", other_fields, kib, 0, kib),
    ("bytes: empty field text", "bytes", b"", kib, 1, None),
    ("bytes: field text holding the delimiter", "bytes", b'a" "b', kib, 1, None),
    # The data added in pieces (PIECES below), as table.c adds them.
    ("pieces: empty", "pieces", fields, "", 0, b""),
    ("pieces: 1 KiB", "pieces", nul_fields, kib, 0, kib),
    ("pieces: 70000 bytes", "pieces", fields, kib * 68 + kib[:368], 0, kib * 68 + kib[:368]),
    ("pieces: empty field text", "pieces", b"", kib, 1, None),
    ("checksum line", "checksum", nul_fields, data_digest, 0, None),
    # All 28 bytes of the data digest line are hashed, a NUL among them too.
    ("checksum line of a line with a NUL byte", "checksum", fields,
     data_digest[:10] + b"\0" + data_digest[11:], 0, None),
    ("checksum line, empty field text", "checksum", b"", data_digest, 1, None),
]

# The reason (objdigest_library.REASONS) and system error of each failure.
reasons = {"a path that cannot be opened": (4, errno.ENOENT), "not an ordinary file": (6, 0),
           "cannot read": (5, errno.EIO)}


# The sizes that a caller cuts the data of a "pieces" case into, over and over: an
# empty piece, a block's tail carried on, a whole block, one past it.
PIECES = (0, 1, 63, 64, 65, 200)


def in_pieces(data):
    at, i = 0, 0
    while at < len(data):
        yield data[at:at + PIECES[i % len(PIECES)]]
        at += PIECES[i % len(PIECES)]
        i += 1


def as_bytes(value):
    return value if isinstance(value, bytes) else os.fsencode(value)


def expected_answer(kind, fields, argument, status, data):
    if status != 0:
        return b""
    if kind == "checksum":
        return sha1_base64(fields + b"SHA1D" + as_bytes(argument))
    return oracle_result(fields, data)


# The program on each case that a command line can carry: a file case with no NUL.
program_answers = {}
result_path = os.path.join(work, "result.txt")
for name, kind, case_fields, argument, status, data in cases:
    if kind != "file" or b"\0" in case_fields:
        continue
    if os.path.exists(result_path):
        os.remove(result_path)
    run = subprocess.run([program, case_fields, argument, result_path], capture_output=True)
    written = b""
    if os.path.exists(result_path):
        with open(result_path, "rb") as f:
            written = f.read()
    program_answers[name] = (run.returncode, written, run.stderr)


def ctypes_answers():
    """The table through the Python example's ctypes wrapper, in this process."""
    lib = objdigest_library.Objdigest(library)
    text, number = lib.version()
    answers = [("version", text, number, None)]
    for _, kind, case_fields, argument, _, _ in cases:
        if kind == "file":
            answers.append(lib.digest_file(case_fields, argument))
        elif kind == "bytes":
            answers.append(lib.digest_bytes(case_fields, as_bytes(argument)))
        elif kind == "pieces":
            hasher = lib.hasher()
            for piece in in_pieces(as_bytes(argument)):
                hasher.update(piece)
            answers.append(hasher.finish(case_fields))
        else:
            checksum = lib.checksum_line(case_fields, as_bytes(argument))
            answers.append((1, b"", "", 0, 0) if checksum is None else (0, checksum, "", 0, 0))
    return answers


def hex_or_dash(value):
    return as_bytes(value).hex() or "-"


def command_answers(command):
    """The table through a caller program, in table.c's format."""
    table = "".join("%s %s %s\n" % (kind, hex_or_dash(case_fields), hex_or_dash(argument))
                    for _, kind, case_fields, argument, _, _ in cases)
    run = subprocess.run(command, shell=True, input=table.encode(), capture_output=True)
    lines = run.stdout.decode().splitlines()
    if run.returncode != 0 or len(lines) != len(cases) + 1:
        fail("%s: exit status %d, %d lines\n%s" % (command, run.returncode, len(lines),
                                                  run.stderr.decode(errors="replace")))
        return None
    _, text, number, header = lines[0].split()
    answers = [("version", text, int(number), int(header))]
    for line in lines[1:]:
        status, result, message, reason, system_error = line.split()
        unhex = (lambda h: b"" if h == "-" else bytes.fromhex(h))
        answers.append((int(status), unhex(result), unhex(message).decode("utf-8"),
                        int(reason), int(system_error)))
    return answers


major, minor, patch = (int(part) for part in version.split("+")[0].split("."))
version_number = major * 10000 + minor * 100 + patch


def check(caller, answers):
    if answers is None:
        return
    _, text, number, header = answers[0]
    if text != version or number != version_number or header not in (None, version_number):
        fail("%s: version %s %s %s, not %s %d" % (caller, text, number, header, version,
                                                  version_number))
    for (name, kind, case_fields, argument, status, data), answer in zip(cases, answers[1:]):
        got_status, got_result, got_message = answer[:3]
        want = expected_answer(kind, case_fields, argument, status, data)
        want_message = data if status == 2 else ""
        if (got_status, got_result, got_message) != (status, want, want_message):
            fail("%s, %s: %r, not %r" % (caller, name, answer, (status, want, want_message)))
        told = tuple(answer[3:]) or (answer.reason, answer.system_error)
        if told != reasons.get(name, (0, 0)):
            fail("%s, %s: reason and system error %r, not %r" % (caller, name, told,
                                                                 reasons.get(name, (0, 0))))
        if name in program_answers:
            exit_status, written, report = program_answers[name]
            from_program = (exit_status, written,
                            report.decode("utf-8").removeprefix("objdigest: ").removesuffix("\n"))
            if from_program != (got_status, got_result, got_message):
                fail("%s, %s: %r, the program %r" % (caller, name, answer, from_program))


def check_example(caller, command):
    expected = ('SHA1D="o46QjJalu89KNFwAwZixOHLJswU="\n'
                'checksum="icnJWg86cYd/5D4cEMtdtR2nbC4="\n')
    run = subprocess.run(command + ' \'Creator="someone@example.com" Size="57"\' "%s"' % example_data,
                         shell=True, capture_output=True, text=True)
    if run.returncode != 0 or run.stdout != expected:
        fail("%s: %d %r %r" % (caller, run.returncode, run.stdout, run.stderr))


check("python ctypes", ctypes_answers())
# The wrapper takes a data digest line of exactly 28 characters.
for wrong in (data_digest[:27], data_digest + b"="):
    if objdigest_library.Objdigest(library).checksum_line(fields, as_bytes(wrong)) is not None:
        fail("python ctypes: a data digest line of %d characters was taken" % len(wrong))
# The wrapper's hasher finishes more than once, and its copy goes on alone.
hasher = objdigest_library.Objdigest(library).hasher().update(kib[:100])
fork = hasher.copy().update(kib[100:])
for name, got, want in [("finished", hasher.finish(fields), oracle_result(fields, kib[:100])),
                        ("finished again", hasher.finish(nul_fields),
                         oracle_result(nul_fields, kib[:100])),
                        ("copied", fork.finish(fields), oracle_result(fields, kib))]:
    if got != (0, want, ""):
        fail("python ctypes hasher, %s: %r, not %r" % (name, got, (0, want, "")))
check_example("example-python", "OBJDIGEST_LIBRARY='%s' %s %s" % (
    library, sys.executable, os.path.join(here, "..", "..", "examples", "library",
                                          "objdigest_library.py")))
for caller, command in callers:
    if caller.startswith("example-"):
        check_example(caller, command)
    else:
        check(caller, command_answers(command))
# Every case of the table was run through the program where a command line carries it.
if len(program_answers) != sum(1 for c in cases if c[1] == "file" and b"\0" not in c[2]):
    fail("the program did not answer every case")
if failures:
    sys.exit("library table: %d failed" % len(failures))
print("library table: as expected")
