# SPDX-License-Identifier: MIT
"""objdigest's library from Python: the two digest lines of an object descriptor,
computed in the calling process, byte for byte as the objdigest program writes them.

    import objdigest
    result = objdigest.digest_file('Creator="someone@example.com" Size="57"', path)
    print(result.data_digest, result.checksum)

Field texts are bytes (any bytes-like object), or str, which is hashed as its UTF-8
bytes; paths are str, bytes or os.PathLike. Each call gives a Result, or raises
Quiet where the program would return quietly (status 1: an empty or unusable field
text, or no data file found) and Failure where it would fail (status 2).

The library is libobjdigest.so.1, found by the system's loader (objdigest.dll on
Windows), or the file that the environment variable OBJDIGEST_LIBRARY names, read
once when the module is imported; Library(path) loads another.
"""
import ctypes
import os
from typing import NamedTuple

__all__ = ["Failure", "Hasher", "Library", "Quiet", "Result", "checksum_line",
           "digest_bytes", "digest_file", "version", "__version__"]

WRITTEN, QUIET, FAILED = 0, 1, 2
RESULT_SIZE = 61
LINE_SIZE = 29
HASHER_SIZE = 256
# The report's room at the first call: a longer one is asked for again.
MESSAGE_SIZE = 1024


class Result(NamedTuple):
    """The two lines of a result, each its 28 characters without the line end."""

    data_digest: str
    checksum: str

    @property
    def text(self):
        """The result file's 60 bytes: each line ended by CR LF."""
        return (self.data_digest + "\r\n" + self.checksum + "\r\n").encode("ascii")

    def __bytes__(self):
        return self.text


class Quiet(Exception):
    """Status 1: the program would return quietly, having nothing to digest: the
    field text is empty or holds '" "', or the search for the data file found no
    regular file."""


class Failure(OSError):
    """Status 2: the program would fail. str() is its report, without the
    "objdigest: " prefix ("cannot open 'd.bin': Permission denied"), also in
    message. reason is the library's code for the kind of failure and
    system_error the system's error number (errno; GetLastError()'s value on
    Windows), each None where the library gives none. Where there is a system
    error, errno and strerror are set as OSError sets them (on Windows winerror is
    system_error, and errno its C library equivalent); filename is the path of the
    call that failed, or None."""

    def __init__(self, message, reason=None, system_error=None, filename=None):
        if system_error:
            if os.name == "nt":
                super().__init__(None, message, filename, system_error)
            else:
                super().__init__(system_error, os.strerror(system_error), filename)
        else:
            super().__init__(message)
            self.filename = filename
        self.message = message
        self.reason = reason
        self.system_error = system_error or None

    def __str__(self):
        return self.message


def _field_bytes(fields):
    """The field text's bytes: a str's UTF-8, or a bytes-like object's own."""
    if isinstance(fields, str):
        return fields.encode("utf-8")
    if isinstance(fields, bytes):
        return fields
    return memoryview(fields).tobytes()


def _data_bytes(data):
    if isinstance(data, bytes):
        return data
    if isinstance(data, str):
        raise TypeError("the data are bytes, not str")
    return memoryview(data).tobytes()


class _Outcome(ctypes.Structure):
    """objdigest_outcome: its own size first, so that it can grow."""

    _fields_ = [("size", ctypes.c_size_t), ("status", ctypes.c_int), ("reason", ctypes.c_int),
                ("system_error", ctypes.c_long)]


class Library:
    """The shared library, loaded from path or as the system's loader finds it.
    Its methods are the module's functions, over this library."""

    def __init__(self, path=None):
        if os.name == "nt":
            # __stdcall on 32-bit Windows, which WinDLL calls; the same as CDLL on 64-bit.
            lib = ctypes.WinDLL(path or "objdigest.dll")
        else:
            lib = ctypes.CDLL(path or "libobjdigest.so.1")
        self._lib = lib
        size_t, buffer, pointer = ctypes.c_size_t, ctypes.c_char_p, ctypes.c_void_p
        lengths = ctypes.POINTER(size_t)
        outcome = ctypes.POINTER(_Outcome)
        # The reasons' functions, where the library has them: the same arguments and
        # the outcome after them.
        self._ex = all(hasattr(lib, name) for name in (
            "objdigest_digest_file_ex", "objdigest_digest_bytes_ex", "objdigest_hasher_finish_ex"))
        wide = os.name == "nt"
        path_type, message_type = (ctypes.c_wchar_p, ctypes.c_wchar_p) if wide else (buffer, buffer)
        file_name = "objdigest_digest_file_w" if wide else "objdigest_digest_file"
        self._file_ex = self._ex and hasattr(lib, file_name + "_ex")
        extra = [outcome] if self._file_ex else []
        self._digest_file = getattr(lib, file_name + ("_ex" if self._file_ex else ""))
        self._digest_file.argtypes = [buffer, size_t, path_type, buffer, message_type, size_t,
                                      lengths] + extra
        extra = [outcome] if self._ex else []
        suffix = "_ex" if self._ex else ""
        self._digest_bytes = getattr(lib, "objdigest_digest_bytes" + suffix)
        self._digest_bytes.argtypes = [buffer, size_t, pointer, size_t, buffer, buffer, size_t,
                                       lengths] + extra
        self._hasher_finish = getattr(lib, "objdigest_hasher_finish" + suffix)
        self._hasher_finish.argtypes = [pointer, buffer, size_t, buffer, buffer, size_t,
                                        lengths] + extra
        lib.objdigest_checksum_line.argtypes = [buffer, size_t, buffer, buffer]
        lib.objdigest_hasher_init.argtypes = [pointer]
        lib.objdigest_hasher_update.argtypes = [pointer, pointer, size_t]
        lib.objdigest_version_text.restype = ctypes.c_char_p
        lib.objdigest_version_number.restype = ctypes.c_ulong

    def _call(self, function, arguments, ex, wide=False, filename=None):
        """Calls a function that gives a result and a report, and gives the Result
        or raises for its status."""
        result = ctypes.create_string_buffer(RESULT_SIZE)
        outcome = _Outcome(ctypes.sizeof(_Outcome)) if ex else None
        extra = [ctypes.byref(outcome)] if ex else []
        make = ctypes.create_unicode_buffer if wide else ctypes.create_string_buffer
        length = ctypes.c_size_t(0)
        message = make(MESSAGE_SIZE)
        status = function(*arguments, result, message, MESSAGE_SIZE, ctypes.byref(length), *extra)
        if status == FAILED and length.value >= MESSAGE_SIZE:
            # A report longer than the buffer: again, with room for it.
            message = make(length.value + 1)
            status = function(*arguments, result, message, length.value + 1, None, *extra)
        if status == WRITTEN:
            data_digest, checksum, _ = result.raw[:RESULT_SIZE - 1].decode("ascii").split("\r\n")
            return Result(data_digest, checksum)
        if status == QUIET:
            raise Quiet()
        text = message.value if wide else message.value.decode("utf-8", "replace")
        if ex:
            raise Failure(text, outcome.reason, outcome.system_error, filename)
        raise Failure(text, filename=filename)

    def digest_file(self, fields, path):
        """The Result for the field text and the data file at path, with the
        program's search and checks."""
        fields = _field_bytes(fields)
        path = os.fspath(path)
        given = path
        if os.name == "nt":
            path = os.fsdecode(path)  # to the wide function, whatever the code page
        else:
            path = os.fsencode(path)
        if (b"\0" if isinstance(path, bytes) else "\0") in path:
            raise ValueError("embedded null character in path")
        return self._call(self._digest_file, (fields, len(fields), path), self._file_ex,
                          wide=os.name == "nt", filename=given)

    def digest_bytes(self, fields, data):
        """The Result for the field text and data (bytes-like) in memory."""
        fields = _field_bytes(fields)
        data = _data_bytes(data)
        return self._call(self._digest_bytes, (fields, len(fields), data, len(data)), self._ex)

    def checksum_line(self, fields, data_digest):
        """The checksum line (str) for the field text and a data digest line of 28
        characters (str or bytes), without line ends."""
        fields = _field_bytes(fields)
        if isinstance(data_digest, str):
            data_digest = data_digest.encode("ascii")
        if len(data_digest) != LINE_SIZE - 1:
            raise ValueError("a data digest line has 28 characters")
        checksum = ctypes.create_string_buffer(LINE_SIZE)
        status = self._lib.objdigest_checksum_line(fields, len(fields), data_digest, checksum)
        if status == QUIET:
            raise Quiet()
        if status != WRITTEN:
            raise Failure("cannot compute the checksum line")
        return checksum.value.decode("ascii")

    def hasher(self, data=b""):
        """A Hasher over this library."""
        return Hasher(data, library=self)

    def version(self):
        """The library's version text, as "1.3.0"."""
        return self._lib.objdigest_version_text().decode("ascii")

    def version_number(self):
        """The library's version as major * 10000 + minor * 100 + patch."""
        return self._lib.objdigest_version_number()


class Hasher:
    """The data digest of data that arrives in pieces: update() adds bytes, in any
    number of calls of any sizes; finish(fields) gives the Result for a field text
    and the bytes added so far, as digest_bytes gives it for their concatenation,
    and leaves the hasher as it was, to be finished again or given more bytes;
    copy() forks the digest. A hasher is used by one thread at a time."""

    def __init__(self, data=b"", library=None, _state=None):
        self._library = library or _default()
        self._state = (ctypes.c_uint64 * (HASHER_SIZE // 8))()  # 8-byte units, aligned
        if _state is None:
            if self._library._lib.objdigest_hasher_init(self._state) != WRITTEN:
                raise Failure("invalid argument")
        else:
            ctypes.memmove(self._state, _state, HASHER_SIZE)
        if data:
            self.update(data)

    def update(self, data):
        """Adds the bytes of data (bytes-like); gives the hasher itself."""
        data = _data_bytes(data)
        if self._library._lib.objdigest_hasher_update(self._state, data, len(data)) != WRITTEN:
            raise Failure("invalid argument")
        return self

    def finish(self, fields):
        """The Result for the field text and the bytes added so far."""
        fields = _field_bytes(fields)
        library = self._library
        return library._call(library._hasher_finish, (self._state, fields, len(fields)),
                             library._ex)

    def copy(self):
        """A Hasher that goes on from this one's point on its own."""
        return Hasher(library=self._library, _state=self._state)


_library = None


def _default():
    global _library
    if _library is None:
        _library = Library(os.environ.get("OBJDIGEST_LIBRARY") or None)
    return _library


def digest_file(fields, path):
    """The Result for the field text and the data file at path."""
    return _default().digest_file(fields, path)


def digest_bytes(fields, data):
    """The Result for the field text and data in memory."""
    return _default().digest_bytes(fields, data)


def checksum_line(fields, data_digest):
    """The checksum line for the field text and a 28-character data digest line."""
    return _default().checksum_line(fields, data_digest)


def version():
    """The library's version text."""
    return _default().version()


__version__ = version()
