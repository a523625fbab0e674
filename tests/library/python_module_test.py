#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds the Python module (python/objdigest) against the oracle, hashlib's SHA-1 and
base64 (OpenSSL's libcrypto beneath), through the library that OBJDIGEST_LIBRARY
names.

usage: python_module_test.py LIBRARY VERSION WORK
Prints "python module: N passed, 0 failed" when every test passed and none was
skipped.
"""
import base64
import errno
import hashlib
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

library, version, work = sys.argv[1:4]
os.environ["OBJDIGEST_LIBRARY"] = library
here = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "python"))
import objdigest  # noqa: E402


def sha1_base64(data):
    return base64.b64encode(hashlib.sha1(data).digest())


def oracle(fields, data):
    """The two lines, as str, for the field text's bytes and the data."""
    data_digest = sha1_base64(data)
    return data_digest.decode(), sha1_base64(fields + b"SHA1D" + data_digest).decode()


fields = 'Creator="someone@example.com" Size="57"'
# Not ASCII: its UTF-8 bytes are hashed, not its Latin-1 or its code points.
accented = 'Name="Zoë ☃" Size="3"'
kib = bytes(i % 251 for i in range(1024))

shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "directory"))
os.makedirs(os.path.join(work, "w"))
for name, content in (("kib.bin", kib), ("w/ab", b"found by a*")):
    with open(os.path.join(work, name), "wb") as f:
        f.write(content)
# The search for w/a* finds w/ab, and the path itself is then opened: a FIFO.
os.mkfifo(os.path.join(work, "w", "a*"))


def at(name):
    return os.path.join(work, name)


class Digests(unittest.TestCase):
    def test_fields_as_str_are_utf8_and_bytes_like_as_they_are(self):
        for given, hashed in ((fields, fields.encode()), (accented, accented.encode("utf-8")),
                              (accented.encode("utf-8"), accented.encode("utf-8")),
                              (bytearray(b'A="\0\xff"'), b'A="\0\xff"'),
                              (memoryview(b'B="1"'), b'B="1"')):
            with self.subTest(fields=given):
                self.assertEqual(objdigest.digest_bytes(given, kib), oracle(hashed, kib))
                self.assertEqual(objdigest.digest_file(given, at("kib.bin")), oracle(hashed, kib))

    def test_paths_as_str_bytes_and_path_like(self):
        for path in (at("kib.bin"), os.fsencode(at("kib.bin")), pathlib.Path(work) / "kib.bin"):
            with self.subTest(path=path):
                self.assertEqual(objdigest.digest_file(fields, path), oracle(fields.encode(), kib))

    def test_the_result_holds_the_two_lines_and_the_file_text(self):
        result = objdigest.digest_bytes(fields, b"abc")
        data_digest, checksum = oracle(fields.encode(), b"abc")
        self.assertEqual((result.data_digest, result.checksum), (data_digest, checksum))
        self.assertEqual(result.text, (data_digest + "\r\n" + checksum + "\r\n").encode())
        self.assertEqual(bytes(result), result.text)
        self.assertEqual(len(result.text), 60)
        self.assertEqual(objdigest.checksum_line(fields, data_digest), checksum)
        self.assertEqual(objdigest.checksum_line(accented, data_digest.encode()),
                         oracle(accented.encode(), b"abc")[1])

    def test_the_hasher_in_pieces_forked_and_finished_twice(self):
        data = bytes(range(256)) * 300
        for cut in (0, 1, 63, 64, 65, 4096, len(data)):
            with self.subTest(cut=cut):
                hasher = objdigest.Hasher(data[:cut])
                fork = hasher.copy()
                hasher.update(memoryview(data)[cut:]).update(b"")
                self.assertEqual(hasher.finish(fields), oracle(fields.encode(), data))
                # Finished again with another field text, over the same bytes.
                self.assertEqual(hasher.finish(accented), oracle(accented.encode(), data))
                # The fork goes on from the cut on its own.
                self.assertEqual(fork.finish(fields), oracle(fields.encode(), data[:cut]))
                fork.update(b"tail")
                self.assertEqual(fork.finish(fields), oracle(fields.encode(), data[:cut] + b"tail"))
                self.assertEqual(hasher.finish(fields), oracle(fields.encode(), data))

    def test_the_version_is_the_library_s(self):
        self.assertEqual(objdigest.__version__, version)
        self.assertEqual(objdigest.version(), version)


class Outcomes(unittest.TestCase):
    def test_status_1_is_quiet(self):
        calls = [("empty field text, file", lambda: objdigest.digest_file("", at("kib.bin"))),
                 ("delimiter, bytes", lambda: objdigest.digest_bytes('a" "b', kib)),
                 ("empty field text, hasher", lambda: objdigest.Hasher(kib).finish(b"")),
                 ("empty field text, checksum line",
                  lambda: objdigest.checksum_line("", "o46QjJalu89KNFwAwZixOHLJswU=")),
                 ("missing file", lambda: objdigest.digest_file(fields, at("missing.bin"))),
                 ("no match", lambda: objdigest.digest_file(fields, at("nothing*"))),
                 ("a directory", lambda: objdigest.digest_file(fields, at("directory"))),
                 ("empty path", lambda: objdigest.digest_file(fields, ""))]
        for name, call in calls:
            with self.subTest(name):
                with self.assertRaises(objdigest.Quiet) as caught:
                    call()
                self.assertNotIsInstance(caught.exception, objdigest.Failure)
                self.assertNotIsInstance(caught.exception, OSError)

    def test_status_2_without_a_system_error(self):
        with self.assertRaises(objdigest.Failure) as caught:
            objdigest.digest_file(fields, at("w/a*"))
        failure = caught.exception
        self.assertIsInstance(failure, OSError)
        self.assertEqual(str(failure), "cannot read '%s': not an ordinary file" % at("w/a*"))
        self.assertEqual(failure.message, str(failure))
        self.assertEqual(failure.filename, at("w/a*"))
        self.assertIsNone(failure.errno)
        self.assertIsNone(failure.system_error)
        if objdigest._default()._file_ex:
            self.assertIsNotNone(failure.reason)
        else:
            self.assertIsNone(failure.reason)

    def check_system_error(self, number, reason, system_error, strerror, code):
        if objdigest._default()._file_ex:
            # The library tells the reason and the system's error number.
            self.assertEqual((number, system_error), (code, code))
            self.assertEqual(strerror, os.strerror(code))
            self.assertIsNotNone(reason)
        else:
            # A library without them: neither is invented from the report.
            self.assertEqual((number, reason, system_error), (None, None, None))

    def test_status_2_with_the_system_error_of_a_missing_file(self):
        # The search for k* finds kib.bin, and the path itself is then opened.
        with self.assertRaises(objdigest.Failure) as caught:
            objdigest.digest_file(fields, os.fsencode(at("k*")))
        failure = caught.exception
        self.assertEqual(str(failure), "cannot open '%s': No such file or directory" % at("k*"))
        self.assertEqual(failure.filename, os.fsencode(at("k*")))
        self.check_system_error(failure.errno, failure.reason, failure.system_error,
                                failure.strerror, errno.ENOENT)

    def test_a_report_longer_than_the_first_buffer_comes_whole(self):
        deep = os.path.join(work, *["d" * 200] * 8)
        os.makedirs(deep, exist_ok=True)
        with open(os.path.join(deep, "kib.bin"), "wb") as f:
            f.write(kib)
        pattern = os.path.join(deep, "k*")
        with self.assertRaises(objdigest.Failure) as caught:
            objdigest.digest_file(fields, pattern)
        self.assertGreater(len(str(caught.exception)), objdigest.MESSAGE_SIZE)
        self.assertEqual(str(caught.exception),
                         "cannot open '%s': No such file or directory" % pattern)

    def test_status_2_with_the_system_error(self):
        # A file that the caller may not read: as nobody where the tests run as root.
        directory = tempfile.mkdtemp()
        try:
            os.chmod(directory, 0o755)
            secret = os.path.join(directory, "secret.bin")
            with open(secret, "wb") as f:
                f.write(b"secret")
            os.chmod(secret, 0)
            read, write = os.pipe()
            child = os.fork()
            if child == 0:
                os.close(read)
                code = 3
                try:
                    if os.geteuid() == 0:
                        os.setgroups([])
                        os.setgid(65534)
                        os.setuid(65534)
                    objdigest.digest_file(fields, pathlib.Path(secret))
                except objdigest.Failure as failure:
                    os.write(write, repr((isinstance(failure, OSError), str(failure),
                                          failure.errno, failure.strerror, failure.filename,
                                          failure.reason, failure.system_error)).encode())
                    code = 0
                except BaseException as other:
                    os.write(write, repr(other).encode())
                os._exit(code)
            os.close(write)
            with os.fdopen(read, "rb") as pipe:
                told = pipe.read().decode()
            _, status = os.waitpid(child, 0)
            self.assertEqual(os.waitstatus_to_exitcode(status), 0, told)
            is_os_error, text, number, strerror, filename, reason, system_error = eval(told)
            self.assertTrue(is_os_error)
            self.assertEqual(text, "cannot open '%s': Permission denied" % secret)
            self.assertEqual(filename, secret)
            self.check_system_error(number, reason, system_error, strerror, errno.EACCES)
        finally:
            shutil.rmtree(directory)

    def test_arguments_that_no_call_takes(self):
        for call in (lambda: objdigest.digest_file(fields, at("kib.bin") + "\0x"),
                     lambda: objdigest.checksum_line(fields, "short")):
            with self.assertRaises(ValueError):
                call()
        for call in (lambda: objdigest.digest_bytes(fields, "text"),
                     lambda: objdigest.Hasher().update("text"),
                     lambda: objdigest.digest_file(fields, 5)):
            with self.assertRaises(TypeError):
                call()


if __name__ == "__main__":
    outcome = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    run = outcome.testsRun
    # A test counts once, however many of its subtests failed.
    bad = len({getattr(test, "test_case", test).id()
               for test, _ in outcome.failures + outcome.errors}) + \
        len(outcome.unexpectedSuccesses)
    if outcome.skipped:
        print("python module: %d skipped, which must run" % len(outcome.skipped))
        sys.exit(1)
    print("python module: %d passed, %d failed" % (run - bad, bad))
    sys.exit(1 if bad else 0)
