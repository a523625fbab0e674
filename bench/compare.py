#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Side-by-side measurements of objdigest, printed as ratios.

usage: bench/compare.py [--quick] [--against COMMIT]

Builds what it needs (the `bench` preset, which builds the tool as the `release`
preset does, plus yardsticks compiled here: bench/floor.c, the cheapest process
that reads a data file and writes 60 bytes, built static; bench/transcription.cpp,
the tool's design written out plainly, built -O2; and bench/peak.c, a small static
program that starts the tool and reports its peak memory), then prints:

  - whole-run CPU time on 1 KiB and 32 KiB data files against the floor program, and
    on 1 KiB, 32 KiB and 1 MiB data files against the tool of an earlier commit (by
    default the newest release recorded in releases/), built by this script from a
    git worktree of it with the `release` preset and measured in the same batches;
  - the library's call (objdigest_digest_file) against the tool's whole run, on
    0-byte, 1 KiB and 32 KiB data files (bench/LibraryCall.cpp), and the incremental
    digest, 1 MiB added in 64-byte pieces, against one objdigest_digest_bytes call on
    the same bytes (bench/HasherPieces.cpp);
  - digest throughput on an 8 MiB file against the plain transcription, for the tool
    and for each build of its compression that this processor runs (avx2; sse4.1, the
    build of any x86-64-v2 processor; sse2, of any x86-64; portable, of the rest);
  - the digest time of each build, compiled with clang++-14 (the `bench-clang`
    preset), against the same build compiled with g++;
  - a 32 KiB descriptor job against a shell pipeline doing the same job with
    `openssl dgst -sha1 -binary | base64` (twice) and printf, and against `sha1sum`;
  - the tool's own peak memory on a 512 MiB sparse data file and on a 1-byte one;
  - where mingw-w64 and wine are installed, the 32-bit Windows program's lane builds
    against its portable build under wine, timed inside one process
    (bench/BuildSpeed.cpp), since starting a process under wine costs more than a
    digest.

This process and every program it starts are pinned to one processor core. CPU time
is user + system of each process as wait4 reports it. Each ratio is measured in
batches, the programs taking turns run by run within a batch, so that a drift in
the machine's speed weighs on both alike; it is printed as the minimum, median and
maximum over the batches. These machines are shared and noisy: read the medians,
which are measured side by side, not absolute times.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))


def newest_release():
    """The version and commit of the newest release recorded in releases/."""
    records = {}
    folder = os.path.join(top, "releases")
    for name in os.listdir(folder):
        if name.endswith(".txt"):
            with open(os.path.join(folder, name)) as f:
                fields = dict(line.split(" ", 1) for line in f.read().splitlines()
                              if line and not line.startswith("#"))
            version = fields["version"].strip()
            records[tuple(int(part) for part in version.split("."))] = (
                version, fields["commit"].strip())
    return records[max(records)]


# The newest release is the default reference of the whole-run figures.
release_name, release_commit = newest_release()
options = argparse.ArgumentParser(description="Side-by-side measurements of objdigest.")
options.add_argument("--quick", action="store_true", help="fewer runs, for a first look")
options.add_argument("--against", metavar="COMMIT",
                     help="the commit whose tool the whole runs are held against "
                          "(default: the release %s)" % release_name)
arguments = options.parse_args()
quick = arguments.quick
work = tempfile.mkdtemp(prefix="objdigest-bench-")
build = os.path.join(top, "build", "bench")
# One core for everything from here on: the programs inherit it.
os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})


def run_quietly(command, **kwargs):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, **kwargs)


def copied(program, name):
    """A copy of program in the work directory, which is what is measured: a program
    file as the linker wrote it starts measurably slower than a plain copy of it (about
    8% of a whole run on a 1 KiB file here), so that every program measured is a copy."""
    path = os.path.join(work, name)
    shutil.copy(program, path)
    return path


run_quietly(["cmake", "--preset", "bench"], cwd=top)
run_quietly(["cmake", "--build", "--preset", "bench"], cwd=top)
tool = copied(os.path.join(build, "objdigest"), "objdigest")
digest_with = copied(os.path.join(build, "bench", "objdigest_digest_with"), "digest_with")
# The same builds compiled with clang, where it is installed.
clang_digest_with = None
if shutil.which("clang++-14"):
    run_quietly(["cmake", "--preset", "bench-clang"], cwd=top)
    run_quietly(["cmake", "--build", "--preset", "bench-clang"], cwd=top)
    clang_digest_with = copied(
        os.path.join(top, "build", "bench-clang", "bench", "objdigest_digest_with"),
        "clang_digest_with")


def build_reference(commit):
    """The tool of commit, built with its own `release` preset in a git worktree that
    is removed again; None where this tree is no git checkout and no commit was named."""
    inside = subprocess.run(["git", "-C", top, "rev-parse", "--is-inside-work-tree"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if inside.returncode != 0 and arguments.against is None:
        return None
    tree = os.path.join(work, "reference")
    run_quietly(["git", "-C", top, "worktree", "add", "--detach", tree, commit],
                stderr=subprocess.DEVNULL)
    try:
        run_quietly(["cmake", "--preset", "release"], cwd=tree)
        run_quietly(["cmake", "--build", "--preset", "release"], cwd=tree)
        built = os.path.join(tree, "build", "release", "objdigest")
        program = copied(built, "reference-objdigest")
    finally:
        subprocess.run(["git", "-C", top, "worktree", "remove", "--force", tree], check=True)
    return program


if arguments.against is None:
    reference_commit, reference_name = release_commit, release_name
else:
    reference_commit = arguments.against
    reference_name = subprocess.run(["git", "-C", top, "rev-parse", "--short", arguments.against],
                                    stdout=subprocess.PIPE, check=True, text=True).stdout.strip()
reference = build_reference(reference_commit)
linked = os.path.join(work, "linked")
run_quietly(["cc", "-O2", "-static", os.path.join(top, "bench", "floor.c"), "-o", linked])
floor = copied(linked, "floor")
run_quietly(["c++", "-O2", "-std=c++20", os.path.join(top, "bench", "transcription.cpp"),
             "-o", linked])
transcription = copied(linked, "transcription")
run_quietly(["cc", "-O2", "-static", os.path.join(top, "bench", "peak.c"), "-o", linked])
peak = copied(linked, "peak")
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


def sparse(name, size):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.truncate(size)
    return path


small, picture = blob("small.bin", 1 << 10), blob("picture.bin", 32 << 10)
medium, big = blob("medium.bin", 1 << 20), blob("big.bin", 8 << 20)
fields = 'Creator="someone@example.com" Size="32768" Type="3" Location="x.tmp" Friendly="AAA="'
result = os.path.join(work, "result.txt")


def cpu(command):
    """CPU seconds of one run, its waited-for children included."""
    pid = os.posix_spawnp(command[0], command, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, ru = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(command))
    return ru.ru_utime + ru.ru_stime


batches = 7 if not quick else 5


def batch_times(commands, runs):
    """The CPU time of each command in each batch of `runs` runs of each, the commands
    taking turns run by run."""
    for command in commands:
        cpu(command)
    found = []
    for _ in range(batches):
        total = [0.0] * len(commands)
        for _ in range(runs):
            for i, command in enumerate(commands):
                total[i] += cpu(command)
        found.append(total)
    return found


def ratios(a, b, runs):
    """CPU time of a over CPU time of b, one ratio per batch of `runs` runs of each."""
    return [times[0] / times[1] for times in batch_times([a, b], runs)]


def show(figure, values, invert=False, unit="x"):
    values = sorted(1 / v for v in values) if invert else sorted(values)
    print("%-62s %7.2f%s %7.2f%s %7.2f%s" %
          (figure, values[0], unit, statistics.median(values), unit, values[-1], unit))


scale = 1 if not quick else 4
job = lambda data: [tool, fields, data, result]
floor_job = lambda data: [floor, fields, data, result]
print("%-62s %8s %8s %8s" % ("figure (min, median, max)", "min", "median", "max"))
# The tool, the reference's tool and the floor program take turns in one set of
# batches, so that the reference's figure is measured beside the tool's.
for size_name, data, runs in (("1 KiB", small, 140), ("32 KiB", picture, 70)):
    if reference is None:
        show("whole run, %s data file, against the floor program" % size_name,
             ratios(job(data), floor_job(data), runs // scale))
        continue
    times = batch_times([job(data), [reference, fields, data, result], floor_job(data)],
                        runs // scale)
    show("whole run, %s data file, against the floor program" % size_name,
         [t[0] / t[2] for t in times])
    show("whole run, %s data file, %s against the floor program" % (size_name, reference_name),
         [t[1] / t[2] for t in times])
    show("whole run, %s data file, against %s" % (size_name, reference_name),
         [t[0] / t[1] for t in times])
if reference is None:
    print("whole run against %s: not measured (not a git checkout)" % reference_name)
else:
    show("whole run, 1 MiB data file, against %s" % reference_name,
         ratios(job(medium), [reference, fields, medium, result], 12 // scale))
# The library's call against the tool's whole run on the same pieces
# (bench/LibraryCall.cpp), in CPU and in elapsed time.
library_call = os.path.join(build, "bench", "objdigest_library_call")
empty = blob("empty.bin", 0)
sys.stdout.flush()
subprocess.run([library_call, tool, fields, result, empty, small, picture], check=True)
# The incremental digest, 1 MiB in 64-byte pieces, against one call on the same bytes
# (bench/HasherPieces.cpp).
subprocess.run([os.path.join(build, "bench", "objdigest_hasher_pieces")], check=True)
show("digest throughput, the tool, against the transcription (faster)",
     ratios(job(big), [transcription, big], 2), invert=True)
# avx2: AVX2 and FMA; sse4.1: any x86-64-v2 processor; sse2: any x86-64; portable:
# the word operations as written, the build of every other processor.
for build_name in ("avx2", "sse4.1", "sse2", "portable"):
    probe = subprocess.run([digest_with, build_name, small], stdout=subprocess.DEVNULL)
    if probe.returncode != 0:
        print("digest throughput, %-8s build: not run by this processor" % build_name)
        continue
    show("digest throughput, %s build, against the transcription (faster)" % build_name,
         ratios([digest_with, build_name, big], [transcription, big], 2), invert=True)
    if clang_digest_with is not None:
        show("digest time, %s build, clang++-14 against g++" % build_name,
             ratios([clang_digest_with, build_name, big], [digest_with, build_name, big], 2))
if clang_digest_with is None:
    print("digest time, clang++-14 against g++: not measured (needs clang++-14)")
show("32 KiB descriptor job, against the openssl/base64 pipeline",
     ratios(job(picture), ["sh", pipeline, fields, picture, result], 28 // scale))
if shutil.which("sha1sum"):
    show("32 KiB descriptor job, against sha1sum of the file",
         ratios(job(picture), ["sha1sum", picture], 28 // scale))


def peak_kib(data):
    """The tool's own peak resident memory in KiB, started by bench/peak.c."""
    done = subprocess.run([peak] + job(data), stdout=subprocess.PIPE, check=True, text=True)
    return int(done.stdout)


one_byte, huge = blob("one.bin", 1), sparse("huge.bin", 512 << 20)
small_peak, huge_peak = peak_kib(one_byte), peak_kib(huge)
print("peak memory, the tool's own: 512 MiB sparse file %.2f MiB, 1-byte file %.2f MiB, "
      "difference %.2f MiB" % (huge_peak / 1024, small_peak / 1024, (huge_peak - small_peak) / 1024))

# 32-bit Windows, under wine: the builds timed inside one process.
if shutil.which("i686-w64-mingw32-g++-posix") and shutil.which("wine"):
    run_quietly(["cmake", "--preset", "bench-windows-i686"], cwd=top)
    run_quietly(["cmake", "--build", "--preset", "bench-windows-i686"], cwd=top)
    windows = os.path.join(top, "build", "bench-windows-i686")
    environment = dict(os.environ, WINEPREFIX=os.path.join(windows, "wineprefix"))
    if not os.path.isdir(environment["WINEPREFIX"]):
        subprocess.run(["wineboot", "-i"], env=environment, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    speed = subprocess.run(
        ["sh", os.path.join(top, "cmake", "toolchains", "wine-run.sh"),
         os.path.join(windows, "bench", "objdigest_build_speed.exe"), str(8 // scale), str(batches)],
        env=environment, stdout=subprocess.PIPE, check=True, text=True)
    for line in speed.stdout.splitlines():
        print("32-bit Windows under wine, in one process: " + line)
else:
    print("32-bit Windows under wine: not measured (needs i686-w64-mingw32-g++-posix and wine)")
shutil.rmtree(work)
