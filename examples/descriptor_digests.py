# SPDX-License-Identifier: MIT
"""Runs objdigest for one descriptor and returns its two digest values."""
import os
import subprocess
import sys
import tempfile


def descriptor_digests(fields, data_path, objdigest="objdigest"):
    """(data digest, checksum), or None when objdigest returned quietly (status 1)."""
    with tempfile.TemporaryDirectory() as work:
        result = os.path.join(work, "result.txt")
        # An argument list, not a shell command: the fields go through unchanged.
        run = subprocess.run([objdigest, fields, data_path, result], capture_output=True)
        if run.returncode == 1:
            return None
        if run.returncode != 0:
            raise RuntimeError(run.stderr.decode(errors="replace").strip())
        with open(result, "rb") as f:
            data_digest, checksum, _ = f.read().decode("ascii").split("\r\n")
        return data_digest, checksum


if __name__ == "__main__":
    digests = descriptor_digests(sys.argv[1], sys.argv[2], os.environ.get("OBJDIGEST", "objdigest"))
    if digests is None:
        sys.exit("no digest: three non-empty arguments and an existing data file are needed")
    print('SHA1D="%s"\nchecksum="%s"' % digests)
