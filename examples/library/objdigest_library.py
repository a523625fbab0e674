"""objdigest's library from Python, through ctypes."""
import ctypes
import os
import sys

WRITTEN, QUIET, FAILED = 0, 1, 2
RESULT_SIZE = 61
LINE_SIZE = 29
HASHER_SIZE = 256
# The reasons of a FAILED status (objdigest.h's OBJDIGEST_REASON_*), by number.
REASONS = {0: "none", 1: "invalid argument", 2: "path not UTF-8", 3: "cannot search",
           4: "cannot open", 5: "cannot read", 6: "not an ordinary file", 7: "became shorter",
           8: "changed while read", 9: "out of memory", 10: "other"}


class Outcome(ctypes.Structure):
    """objdigest_outcome: what an _ex call tells beside its status."""
    _fields_ = [("size", ctypes.c_size_t), ("status", ctypes.c_int), ("reason", ctypes.c_int),
                ("system_error", ctypes.c_long)]

    def __init__(self):
        super().__init__(ctypes.sizeof(Outcome))


class Answer(tuple):
    """(status, result, message), and beside them the failure's reason (a number of
    REASONS, 0 unless the status is FAILED) and system_error (errno's value, or on
    Windows GetLastError()'s; 0 where the system reported none)."""

    def __new__(cls, status, result, message, outcome):
        answer = super().__new__(cls, (status, result, message))
        answer.reason, answer.system_error = outcome.reason, outcome.system_error
        return answer


class Objdigest:
    """The shared library, loaded from `path` or as the system's loader finds it."""

    def __init__(self, path=None):
        if os.name == "nt":
            # __stdcall on 32-bit Windows, which WinDLL calls; the same as CDLL on 64-bit.
            self._lib = ctypes.WinDLL(path or "objdigest.dll")
        else:
            self._lib = ctypes.CDLL(path or "libobjdigest.so.1")
        size_t, buffer = ctypes.c_size_t, ctypes.c_char_p
        lengths = ctypes.POINTER(size_t)
        outcome = ctypes.POINTER(Outcome)
        self._lib.objdigest_digest_bytes_ex.argtypes = [
            buffer, size_t, ctypes.c_void_p, size_t, buffer, buffer, size_t, lengths, outcome]
        self._lib.objdigest_checksum_line.argtypes = [buffer, size_t, buffer, buffer]
        hasher = ctypes.c_void_p
        self._lib.objdigest_hasher_init.argtypes = [hasher]
        self._lib.objdigest_hasher_update.argtypes = [hasher, ctypes.c_void_p, size_t]
        self._lib.objdigest_hasher_finish_ex.argtypes = [
            hasher, buffer, size_t, buffer, buffer, size_t, lengths, outcome]
        self._lib.objdigest_version_text.restype = ctypes.c_char_p
        self._lib.objdigest_version_number.restype = ctypes.c_ulong
        if os.name == "nt":
            # Paths as the wide variant takes them, whatever the code page.
            self._digest_file = self._lib.objdigest_digest_file_w_ex
            self._digest_file.argtypes = [buffer, size_t, ctypes.c_wchar_p, buffer,
                                          ctypes.c_wchar_p, size_t, lengths, outcome]
            self._message = ctypes.create_unicode_buffer
        else:
            self._digest_file = self._lib.objdigest_digest_file_ex
            self._digest_file.argtypes = [buffer, size_t, buffer, buffer, buffer, size_t, lengths,
                                          outcome]
            self._message = ctypes.create_string_buffer

    def digest_file(self, fields, data_path):
        """An Answer, (status, result, message), for the field text (bytes) and a data
        file: the result's 60 bytes, or b"" and the report when the status is not
        WRITTEN; its reason and system_error tell a failure's kind."""
        path = os.fspath(data_path)
        if os.name != "nt":
            path = os.fsencode(path)
        result = ctypes.create_string_buffer(RESULT_SIZE)
        length = ctypes.c_size_t(0)
        message = self._message(1024)
        outcome = Outcome()
        status = self._digest_file(fields, len(fields), path, result, message, 1024,
                                   ctypes.byref(length), ctypes.byref(outcome))
        if length.value >= 1024:  # a report longer than the buffer: ask again with room
            message = self._message(length.value + 1)
            status = self._digest_file(fields, len(fields), path, result, message,
                                       length.value + 1, None, ctypes.byref(outcome))
        return Answer(status, result.raw[:RESULT_SIZE - 1] if status == WRITTEN else b"",
                      message.value if os.name == "nt" else message.value.decode("utf-8"),
                      outcome)

    def digest_bytes(self, fields, data):
        """An Answer for the field text and data in memory."""
        result = ctypes.create_string_buffer(RESULT_SIZE)
        message = ctypes.create_string_buffer(256)
        outcome = Outcome()
        status = self._lib.objdigest_digest_bytes_ex(fields, len(fields), data, len(data),
                                                     result, message, 256, None,
                                                     ctypes.byref(outcome))
        return Answer(status, result.raw[:RESULT_SIZE - 1] if status == WRITTEN else b"",
                      message.value.decode("utf-8"), outcome)

    def hasher(self):
        """A Hasher: the data digest of data that arrives in pieces."""
        return Hasher(self._lib)

    def checksum_line(self, fields, data_digest):
        """The checksum line for the field text and a 28-character data digest line
        (bytes), or None when the field text is not usable."""
        checksum = ctypes.create_string_buffer(LINE_SIZE)
        if len(data_digest) != LINE_SIZE - 1 or self._lib.objdigest_checksum_line(
                fields, len(fields), data_digest, checksum) != WRITTEN:
            return None
        return checksum.value

    def version(self):
        """The library's version text and number."""
        return (self._lib.objdigest_version_text().decode("ascii"),
                self._lib.objdigest_version_number())


class Hasher:
    """The data digest of data that arrives in pieces (objdigest_hasher): update()
    adds bytes; finish() gives an Answer, (status, result, message), for a field text and the
    bytes added so far, as digest_bytes gives it for their concatenation, and may be
    called again; copy() forks the digest."""

    def __init__(self, lib, state=None):
        self._lib = lib
        # 8-byte units, for the state's alignment.
        self._state = (ctypes.c_uint64 * (HASHER_SIZE // 8))()
        if state is None:
            lib.objdigest_hasher_init(self._state)
        else:
            ctypes.memmove(self._state, state, HASHER_SIZE)

    def update(self, data):
        """Adds the bytes of data (bytes, bytearray or memoryview)."""
        data = bytes(data)
        self._lib.objdigest_hasher_update(self._state, data, len(data))
        return self

    def finish(self, fields):
        """An Answer for the field text (bytes)."""
        result = ctypes.create_string_buffer(RESULT_SIZE)
        message = ctypes.create_string_buffer(256)
        outcome = Outcome()
        status = self._lib.objdigest_hasher_finish_ex(self._state, fields, len(fields), result,
                                                      message, 256, None,
                                                      ctypes.byref(outcome))
        return Answer(status, result.raw[:RESULT_SIZE - 1] if status == WRITTEN else b"",
                      message.value.decode("utf-8"), outcome)

    def copy(self):
        """A Hasher that goes on from this one's point on its own."""
        return Hasher(self._lib, self._state)


if __name__ == "__main__":
    # usage: objdigest_library.py FIELDS DATA-FILE   (the library from $OBJDIGEST_LIBRARY
    # or the system's loader)
    library = Objdigest(os.environ.get("OBJDIGEST_LIBRARY"))
    # The field's bytes as the program hashes its argument: on Windows, in the ANSI
    # code page.
    fields = sys.argv[1].encode("mbcs", "replace") if os.name == "nt" else os.fsencode(sys.argv[1])
    outcome = library.digest_file(fields, sys.argv[2])
    status, result, message = outcome
    if status == QUIET:
        sys.exit("no digest: a usable field text and an existing data file are needed")
    if status != WRITTEN:
        sys.exit("objdigest: %s (%s, system error %d)" % (
            message, REASONS.get(outcome.reason, "reason %d" % outcome.reason), outcome.system_error))
    data_digest, checksum, _ = result.decode("ascii").split("\r\n")
    print('SHA1D="%s"\nchecksum="%s"' % (data_digest, checksum))
