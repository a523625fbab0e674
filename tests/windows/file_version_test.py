"""Checks the fixed part of the version resource (VS_FIXEDFILEINFO) of the built
objdigest.exe and objdigest.dll against the version's name: a release X.Y.Z is
X,Y,Z,0 with no flag, a build X.Y.Z+gitN.gHASH7 past it X,Y,Z,N with VS_FF_PRERELEASE
(X,Y,Z,1 where the distance is not known: X.Y.Z+git.gHASH7, X.Y.Z+unknown), so that
installers, which compare the numbers, take it as newer than the release.
The PE file is read here, its resource directory walked to RT_VERSION.

usage: file_version_test.py FULL-VERSION PE-FILE...
"""
import re
import struct
import sys

RT_VERSION = 16
VS_FF_PRERELEASE = 0x2
SIGNATURE = 0xFEEF04BD


def version_info(path):
    """The VS_FIXEDFILEINFO of a PE file's first RT_VERSION resource, as 13 numbers."""
    with open(path, "rb") as f:
        image = f.read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from("<I", image, directories + 2 * 8)[0]
    table = optional + optional_size
    for number in range(sections):
        size, rva, _, offset = struct.unpack_from("<4I", image, table + 40 * number + 8)
        if rva <= resource_rva < rva + size:
            break
    else:
        raise ValueError("no section holds the resources")

    def at(address):
        return address - rva + offset

    root = at(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", image, directory)
        for number in range(named + numbered):
            name, target = struct.unpack_from("<II", image, directory + 16 + 8 * number)
            yield name, target

    def first(directory, wanted=None):
        for name, target in entries(directory):
            if wanted is None or name == wanted:
                return target
        raise ValueError("no resource %s" % wanted)

    names = root + (first(root, RT_VERSION) & 0x7FFFFFFF)
    languages = root + (first(names) & 0x7FFFFFFF)
    data_rva, _ = struct.unpack_from("<II", image, root + first(languages))
    data = at(data_rva)
    # VS_VERSIONINFO: three WORDs, the key "VS_VERSION_INFO" and its NUL in UTF-16,
    # padding to a DWORD, then the fixed part.
    key = "VS_VERSION_INFO\0".encode("utf-16-le")
    if image[data + 6:data + 6 + len(key)] != key:
        raise ValueError("the version resource has no VS_VERSION_INFO")
    fixed = (data + 6 + len(key) + 3) & ~3
    return struct.unpack_from("<13I", image, fixed)


def main():
    name, paths = sys.argv[1], sys.argv[2:]
    match = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)(\+(?:git(\d*)\.g[0-9a-f]+|unknown))?", name)
    passed, failures = 0, []
    if not match or not paths:
        failures.append("'%s' is not a release or a build past one" % name)
        paths = []
    else:
        major, minor, patch = (int(match.group(n)) for n in (1, 2, 3))
        distance = min(int(match.group(5)), 65535) if match.group(5) else 1 if match.group(4) else 0
        expected = (major << 16 | minor, patch << 16 | distance)
        flags = VS_FF_PRERELEASE if match.group(4) else 0
    for path in paths:
        try:
            info = version_info(path)
        except (ValueError, struct.error) as error:
            failures.append("%s: %s" % (path, error))
            continue
        (signature, _, file_ms, file_ls, product_ms, product_ls, mask, file_flags) = info[:8]
        shown = "%d,%d,%d,%d" % (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)
        for what, ok in (("the signature", signature == SIGNATURE),
                         ("FILEVERSION %s for %s" % (shown, name), (file_ms, file_ls) == expected),
                         ("PRODUCTVERSION as FILEVERSION", (product_ms, product_ls) == expected),
                         ("FILEFLAGS 0x%x for %s" % (file_flags, name),
                          file_flags == flags and file_flags & ~mask == 0)):
            if ok:
                passed += 1
            else:
                failures.append("%s: %s" % (path, what))
    for failure in failures:
        print("FAILED: " + failure)
    print("file versions: %d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
