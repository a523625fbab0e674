"""Checks `releases/record.sh check`, which rebuilds a recorded release and compares it
with its record, over a table of made-up records of a made-up release, and the
records that `write` makes, or leaves unmade where it stops: a repository
whose preset dist writes a small package and source archive from a file of the
commit, so that each case rebuilds in moments. The record's packages are real
Debian packages, at their installed versions or at versions that no system has.

usage: release_record_test.py SOURCE-DIR WORK-DIR
"""
import os
import shutil
import subprocess
import sys

SOURCE_DIR, WORK_DIR = sys.argv[1:3]
ENV = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL=os.devnull,
           GIT_AUTHOR_NAME="Some One", GIT_AUTHOR_EMAIL="some.one@example.org",
           GIT_COMMITTER_NAME="Some One", GIT_COMMITTER_EMAIL="some.one@example.org", LC_ALL="C")

PRESETS = """{
  "version": 6,
  "configurePresets": [{"name": "dist", "generator": "Ninja",
                        "binaryDir": "${sourceDir}/build/dist-work"}],
  "buildPresets": [{"name": "dist", "configurePreset": "dist"}],
  "workflowPresets": [{"name": "dist", "steps": [{"type": "configure", "name": "dist"},
                                                 {"type": "build", "name": "dist"}]}]
}
"""
LISTS = """cmake_minimum_required(VERSION 3.25)
project(objdigest VERSION 1.0.0 LANGUAGES NONE)
add_custom_target(dist ALL COMMAND sh ${CMAKE_SOURCE_DIR}/dist.sh WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
"""
DIST = """set -e
mkdir -p build/dist && cd build/dist
printf 'package of %s' "$(cat ../../payload)" >made-up_1.0.0_amd64.deb
printf 'sources of %s' "$(cat ../../payload)" >made-up-1.0.0.tar.gz
if [ -f ../../extra ]; then echo extra >made-up-extra.zip; fi
sha256sum * >SHA256SUMS
"""


# doc/releasing.md's table of the packages that build a release, as record.sh reads it.
RELEASING = """# made up

## Reproducing a release

| package |
|---|
| `dpkg`, `git` |

## After
"""


def git(directory, *args):
    return subprocess.run(["git", "-C", directory] + list(args), env=ENV, check=True,
                          stdout=subprocess.PIPE, text=True).stdout.strip()


def installed(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                          stdout=subprocess.PIPE, text=True).stdout


def sha256(text):
    import hashlib
    return hashlib.sha256(text.encode()).hexdigest()


def make_repository(path, extra=False):
    """The release commit and, after it, the commit that holds the records; returns the
    release commit's hash."""
    os.makedirs(os.path.join(path, "releases"))
    git(path, "init", "-q", "-b", "main")
    for name, text in (("CMakePresets.json", PRESETS), ("CMakeLists.txt", LISTS),
                       ("dist.sh", DIST), ("payload", "the release\n")):
        with open(os.path.join(path, name), "w") as f:
            f.write(text)
    if extra:
        open(os.path.join(path, "extra"), "w").close()
    shutil.copy(os.path.join(SOURCE_DIR, "releases", "record.sh"), os.path.join(path, "releases"))
    os.makedirs(os.path.join(path, "doc"))
    with open(os.path.join(path, "doc", "releasing.md"), "w") as f:
        f.write(RELEASING)
    git(path, "add", "-A")
    git(path, "commit", "-q", "-m", "release")
    return git(path, "rev-parse", "HEAD")


def record(path, version, commit, packages, sums, named=None):
    lines = ["# made up", "version " + (named or version), "commit " + commit]
    lines += ["package %s %s" % item for item in packages]
    lines += ["sha256 %s  %s" % (digest, name) for name, digest in sums]
    with open(os.path.join(path, "releases", version + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


DPKG = installed("dpkg")
GIT = installed("git")
GOOD_SUMS = [("made-up-1.0.0.tar.gz", sha256("sources of the release")),
             ("made-up_1.0.0_amd64.deb", sha256("package of the release"))]
WRONG = sha256("something else")

# Each case: (name, how the repository is made and recorded, whether the check passes,
# the text its output must hold). The builder gets the repository's directory and the
# release commit, and returns the arguments of `check`.
def matching(path, commit):
    record(path, "1.0.0", commit, [("dpkg", DPKG), ("git", GIT)], GOOD_SUMS)
    return []


def package_differs(path, commit):
    record(path, "1.0.0", commit, [("dpkg", DPKG), ("git", "0:0.0-made-up")],
           [GOOD_SUMS[0], (GOOD_SUMS[1][0], WRONG)])
    return []


def not_installed(path, commit):
    record(path, "1.0.0", commit, [("objdigest-made-up-tool", "1.0")], GOOD_SUMS)
    return []


def artifact_differs(path, commit):
    record(path, "1.0.0", commit, [("dpkg", DPKG)], [GOOD_SUMS[0], (GOOD_SUMS[1][0], WRONG)])
    return []


def archive_differs(path, commit):
    record(path, "1.0.0", commit, [("git", "0:0.0-made-up")],
           [(GOOD_SUMS[0][0], WRONG), GOOD_SUMS[1]])
    return []


def file_missing_from_record(path, commit):
    record(path, "1.0.0", commit, [("dpkg", DPKG)], GOOD_SUMS)
    return []


def newest_by_version(path, commit):
    record(path, "1.9.0", commit, [("dpkg", DPKG)], [(name, WRONG) for name, _ in GOOD_SUMS])
    record(path, "1.10.0", commit, [("dpkg", DPKG)], GOOD_SUMS)
    return []


def named_release(path, commit):
    record(path, "1.9.0", commit, [("dpkg", DPKG)], GOOD_SUMS)
    record(path, "1.10.0", commit, [("dpkg", DPKG)], [(name, WRONG) for name, _ in GOOD_SUMS])
    return ["1.9.0"]


def named_otherwise(path, commit):
    record(path, "1.0.0", commit, [("dpkg", DPKG)], GOOD_SUMS, named="1.1.0")
    return []


def unknown_commit(path, commit):
    record(path, "1.0.0", "0" * 40, [("dpkg", DPKG)], GOOD_SUMS)
    return []


def abbreviated_commit(path, commit):
    record(path, "1.0.0", commit[:12], [("dpkg", DPKG)], GOOD_SUMS)
    return []


CASES = [
    ("every artifact as recorded", matching, {}, True,
     "every artifact as releases/1.0.0.txt records it"),
    ("a package at another version, and the package built with it differs",
     package_differs, {}, True, "git: recorded 0:0.0-made-up, installed " + GIT),
    ("a recorded package that is not installed", not_installed, {}, True,
     "objdigest-made-up-tool: recorded 1.0, installed nothing"),
    ("an artifact differs, the packages as recorded", artifact_differs, {}, False,
     "does not match releases/1.0.0.txt"),
    ("a package at another version, and the source archive differs", archive_differs, {},
     False, "the source archive of 1.0.0"),
    ("the rebuild makes a file that the record lacks", file_missing_from_record,
     {"extra": True}, False, "made other files than its record lists"),
    ("the newest record is the newest version, not the last name", newest_by_version, {},
     True, "every artifact as releases/1.10.0.txt records it"),
    ("a release named by its version", named_release, {}, True,
     "every artifact as releases/1.9.0.txt records it"),
    ("a record whose version line is not its file's name", named_otherwise, {}, False,
     "releases/1.0.0.txt records version '1.1.0'"),
    ("a record of a commit that the repository lacks", unknown_commit, {}, False,
     "which this repository does not hold"),
    ("a record that names its commit by an abbreviated hash", abbreviated_commit, {},
     False, "not its full hash"),
    ("a shallow clone", matching, {"shallow": True}, False, "is a shallow clone"),
]


def check_written(failures):
    """A record that `write` makes is one that `check` passes, and names the commit, the
    table's packages at their versions and the sums; a second `write` is refused."""
    path = os.path.join(WORK_DIR, "written")
    commit = make_repository(path)
    script = os.path.join(path, "releases", "record.sh")
    # From another directory, whose path the artifacts' directory is relative to.
    run = lambda *args: subprocess.run(["bash", script] + list(args), env=ENV, cwd=WORK_DIR,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       text=True)
    written = run("write", commit, "published-1.0.0")
    if written.returncode != 0:
        failures.append("write: failed:\n" + written.stdout)
        return
    with open(os.path.join(path, "releases", "1.0.0.txt")) as f:
        fields = [line for line in f.read().split("\n") if line and not line.startswith("#")]
    expected = ["version 1.0.0", "commit " + commit, "package dpkg " + DPKG, "package git " + GIT]
    expected += ["sha256 %s  %s" % (digest, name) for name, digest in GOOD_SUMS]
    if fields != expected:
        failures.append("write: the record is %s, not %s" % (fields, expected))
    copy = os.path.join(WORK_DIR, "published-1.0.0")
    published = sorted(os.listdir(copy)) if os.path.isdir(copy) else []
    if published != sorted(["SHA256SUMS"] + [name for name, _ in GOOD_SUMS]):
        failures.append("write: published %s" % published)
    git(path, "add", "releases")
    git(path, "commit", "-q", "-m", "record")
    checked = run("check")
    if checked.returncode != 0 or "every artifact as releases/1.0.0.txt" not in checked.stdout:
        failures.append("write: check does not pass the record that write made:\n"
                        + checked.stdout)
    if run("write", commit).returncode == 0:
        failures.append("write: a second record of 1.0.0 was written")


def check_write_stops(failures):
    """A write that stops midway, at a package of doc/releasing.md's table that is not
    installed, leaves no record, whole or in part, so that the write that follows,
    with the table mended, makes the record."""
    path = os.path.join(WORK_DIR, "write-stops")
    commit = make_repository(path)
    run = lambda: subprocess.run(["bash", os.path.join(path, "releases", "record.sh"), "write",
                                  commit], env=ENV, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
    releasing = os.path.join(path, "doc", "releasing.md")
    with open(releasing, "w") as f:
        f.write(RELEASING.replace("`git` |", "`git`, `objdigest-made-up-tool` |"))
    stopped = run()
    left = sorted(os.listdir(os.path.join(path, "releases")))
    if stopped.returncode == 0 or "objdigest-made-up-tool, which doc/releasing.md's table names, " \
            "is not installed" not in stopped.stdout:
        failures.append("write stops: a table package that is not installed gave %d:\n%s"
                        % (stopped.returncode, stopped.stdout))
    elif left != ["record.sh"]:
        failures.append("write stops: it left %s in releases/" % left)
    with open(releasing, "w") as f:
        f.write(RELEASING)
    written = run()
    if written.returncode != 0:
        failures.append("write stops: the write after it failed:\n" + written.stdout)
        return
    written = os.path.join(path, "releases", "1.0.0.txt")
    with open(written) as f:
        fields = [line for line in f.read().split("\n") if line and not line.startswith("#")]
    if fields[:4] != ["version 1.0.0", "commit " + commit, "package dpkg " + DPKG,
                      "package git " + GIT] or len(fields) != 6:
        failures.append("write stops: the write after it made %s" % fields)
    # A file of the work tree, with the mode that the caller's umask gives, as any
    # other written there.
    umask = os.umask(0)
    os.umask(umask)
    mode = os.stat(written).st_mode & 0o777
    if mode != 0o666 & ~umask:
        failures.append("write stops: the record has mode %o under umask %03o" % (mode, umask))


def check_write_without_table(failures):
    """A write where doc/releasing.md has no table of packages, or is missing, stops
    before it builds anything, and leaves no record."""
    path = os.path.join(WORK_DIR, "write-without-table")
    commit = make_repository(path)
    releasing = os.path.join(path, "doc", "releasing.md")
    for name, text in (("a section without the table", "# made up\n\n## Reproducing a release\n\n"
                        "None.\n\n## After\n\n| package |\n|---|\n| `dpkg` |\n"),
                       ("no doc/releasing.md", None)):
        if text is None:
            os.remove(releasing)
        else:
            with open(releasing, "w") as f:
                f.write(text)
        stopped = subprocess.run(["bash", os.path.join(path, "releases", "record.sh"), "write",
                                  commit], env=ENV, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        left = sorted(os.listdir(os.path.join(path, "releases")))
        if stopped.returncode == 0 or "doc/releasing.md names no package" not in stopped.stdout:
            failures.append("write without table: %s gave %d:\n%s"
                            % (name, stopped.returncode, stopped.stdout))
        elif left != ["record.sh"]:
            failures.append("write without table: %s left %s in releases/" % (name, left))


CHECKS = [check_written, check_write_stops, check_write_without_table]


def main():
    shutil.rmtree(WORK_DIR, ignore_errors=True)
    os.makedirs(WORK_DIR)
    failures = []
    for check in CHECKS:
        check(failures)
    for number, (name, build, options, passes, said) in enumerate(CASES):
        path = os.path.join(WORK_DIR, "case-%d" % number)
        commit = make_repository(path, options.get("extra", False))
        arguments = build(path, commit)
        git(path, "add", "-A")
        git(path, "commit", "-q", "-m", "record")
        if options.get("shallow"):
            clone = path + "-shallow"
            subprocess.run(["git", "clone", "-q", "--depth", "1", "file://" + path, clone],
                           env=ENV, check=True)
            path = clone
        result = subprocess.run(["bash", os.path.join(path, "releases", "record.sh"), "check"]
                                + arguments, env=ENV, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        if (result.returncode == 0) != passes:
            failures.append("%s: the check %s:\n%s" % (name, "failed" if passes else "passed",
                                                       result.stdout))
        elif said not in result.stdout:
            failures.append("%s: the output does not say '%s':\n%s" % (name, said, result.stdout))
        if git(path, "worktree", "list").count("\n") != 0:
            failures.append("%s: the check left a worktree behind" % name)
    for failure in failures:
        print("FAILED: " + failure)
    failed = len({f.split(":")[0] for f in failures})
    print("release record: %d passed, %d failed" % (len(CASES) + len(CHECKS) - failed, failed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
