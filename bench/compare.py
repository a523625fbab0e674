#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Side-by-side measurements of objdigest, printed as ratios.

usage: bench/compare.py [--quick]

Builds what it needs (the `bench` preset, which builds the tool as the `release`
preset does, plus two yardsticks compiled here: bench/floor.c, the cheapest process
that reads a data file and writes 60 bytes, built static; and bench/transcription.cpp,
the tool's design written out plainly, built -O2), then prints:

  - whole-run CPU time on 1 KiB and 32 KiB data files against the floor program;
  - digest throughput on an 8 MiB file against the plain transcription, for the tool
    and for each build of its compression that this processor runs (avx2; sse4.1, the
    build of any x86-64-v2 processor; sse2, of any x86-64; portable, of the rest);
  - a 32 KiB descriptor job against a shell pipeline doing the same job with
    `openssl dgst -sha1 -binary | base64` (twice) and printf, and against `sha1sum`;
  - peak memory on a 64 MiB data file against the file's size.

CPU time is user + system of each process as wait4 reports it, summed over runs
with the programs interleaved run by run; these machines are shared and
noisy, so read the ratios, which are measured side by side, not absolute times.
"""
import os
import shutil
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
quick = "--quick" in sys.argv[1:]
work = tempfile.mkdtemp(prefix="objdigest-bench-")
build = os.path.join(top, "build", "bench")


def run_quietly(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


run_quietly(["cmake", "--preset", "bench"], cwd=top)
run_quietly(["cmake", "--build", "--preset", "bench"], cwd=top)
tool = os.path.join(build, "objdigest")
digest_with = os.path.join(build, "bench", "objdigest_digest_with")
floor = os.path.join(work, "floor")
transcription = os.path.join(work, "transcription")
run_quietly(["cc", "-O2", "-static", os.path.join(top, "bench", "floor.c"), "-o", floor])
run_quietly(["c++", "-O2", "-std=c++20", os.path.join(top, "bench", "transcription.cpp"),
             "-o", transcription])
pipeline = os.path.join(work, "pipeline.sh")
with open(pipeline, "w") as f:
    f.write('d=$(openssl dgst -sha1 -binary "$2" | base64)\n'
            'c=$(printf \'%sSHA1D%s\' "$1" "$d" | openssl dgst -sha1 -binary | base64)\n'
            'printf \'%s\\r\\n%s\\r\\n\' "$d" "$c" > "$3"\n')


def blob(name, size):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        for _ in range(0, size, 1 << 20):
            f.write(os.urandom(min(size, 1 << 20)))
    return path


small, picture, big, huge = (blob("small.bin", 1 << 10), blob("picture.bin", 32 << 10),
                             blob("big.bin", 8 << 20), blob("huge.bin", 64 << 20))
fields = 'Creator="someone@example.com" Size="32768" Type="3" Location="x.tmp" Friendly="AAA="'
result = os.path.join(work, "result.txt")


def usage(command):
    """(CPU seconds, peak resident KiB) of one run, its waited-for children included."""
    pid = os.posix_spawnp(command[0], command, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, ru = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return ru.ru_utime + ru.ru_stime, ru.ru_maxrss


def ratio(a, b, runs):
    """CPU time of a over CPU time of b, summed over runs. The two programs take
    turns run by run, so that a drift in the machine's speed weighs on both alike."""
    usage(a), usage(b)
    total = [0.0, 0.0]
    for _ in range(runs):
        for i, command in enumerate((a, b)):
            total[i] += usage(command)[0]
    return total[0] / total[1]


scale = 1 if not quick else 4
job = lambda data: [tool, fields, data, result]
print("figure                                                      ratio")
print("whole run, 1 KiB data file, against the floor program       %6.2fx" %
      ratio(job(small), [floor, fields, small, result], (20 // scale) * 50))
print("whole run, 32 KiB data file, against the floor program      %6.2fx" %
      ratio(job(picture), [floor, fields, picture, result], (20 // scale) * 25))
speedup = 1 / ratio(job(big), [transcription, big], 10 // scale)
print("digest throughput, the tool, against the plain transcription %6.2fx faster" % speedup)
# avx2: AVX2 and FMA; sse4.1: any x86-64-v2 processor; sse2: any x86-64; portable:
# the word operations as written, the build of every other processor.
for build_name in ("avx2", "sse4.1", "sse2", "portable"):
    probe = subprocess.run([digest_with, build_name, small], stdout=subprocess.DEVNULL)
    if probe.returncode != 0:
        print("digest throughput, %-8s build: not run by this processor" % build_name)
        continue
    print("digest throughput, %-8s build, against the transcription %6.2fx faster" %
          (build_name, 1 / ratio([digest_with, build_name, big], [transcription, big],
                                 10 // scale)))
print("32 KiB descriptor job, against the openssl/base64 pipeline %6.2fx" %
      ratio(job(picture), ["sh", pipeline, fields, picture, result], (10 // scale) * 10))
if shutil.which("sha1sum"):
    print("32 KiB descriptor job, against sha1sum of the file          %6.2fx" %
          ratio(job(picture), ["sha1sum", picture], (10 // scale) * 10))
# Peak memory through fork and exec: a child spawned with vfork would report this
# process's own peak if it were higher.
pid = os.spawnv(os.P_NOWAIT, tool, job(huge))
_, _, ru = os.wait4(pid, 0)
peak = ru.ru_maxrss
size_kib = os.path.getsize(huge) / 1024
print("peak memory, 64 MiB data file: %.0f MiB, file + %.1f MiB (%.2fx the file)" %
      (peak / 1024, (peak - size_kib) / 1024, peak / size_kib))
shutil.rmtree(work)
