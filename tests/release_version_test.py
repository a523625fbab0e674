"""Checks the version's name that cmake/release/ReleaseVersion.cmake gives, and what the
preset dist says of it, over a table of made-up histories in temporary git repositories:
releases, the commits after them, records that follow, are missing or are not
records, merges, shallow clones, source archives and copies without history; and the
trees that dist itself refuses to build.

Each case builds its history with git and names the commits it expects; the name is
checked against the distance and commit the case states, never against git's count.
The numbers and flags of the Windows version resources go with each name: a release's
have no flag and end in 0, a later build's have VS_FF_PRERELEASE and sort after them;
and a table of names holds them to their numbers.

usage: release_version_test.py CMAKE SOURCE-DIR WORK-DIR
"""
import os
import shutil
import subprocess
import sys
import tarfile
import io
import re

CMAKE, SOURCE_DIR, WORK_DIR = sys.argv[1:4]
SCRIPT = os.path.join(SOURCE_DIR, "cmake", "release", "ReleaseVersion.cmake")
ENV = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL=os.devnull,
           GIT_AUTHOR_NAME="Some One", GIT_AUTHOR_EMAIL="some.one@example.org",
           GIT_COMMITTER_NAME="Some One", GIT_COMMITTER_EMAIL="some.one@example.org", LC_ALL="C")


def git(directory, *args):
    return subprocess.run(["git", "-C", directory] + list(args), env=ENV, check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True).stdout.strip()


class Repo:
    """A made-up objdigest history: each commit writes CMakeLists.txt's project() line,
    CHANGELOG.md and the records it is given."""

    def __init__(self, path):
        self.path = path
        os.makedirs(os.path.join(path, "cmake", "release"))
        os.makedirs(os.path.join(path, "releases"))
        git(path, "init", "-q", "-b", "main")
        git(path, "config", "commit.gpgsign", "false")
        shutil.copy(os.path.join(SOURCE_DIR, ".gitattributes"), path)
        self.write("cmake/release/source-commit", "$Format:%H$\n")
        self.description = "Digest lines"
        self.serial = 0

    def write(self, name, text):
        with open(os.path.join(self.path, name), "w", encoding="utf-8") as f:
            f.write(text)

    def files(self, version, unreleased="", top=None, dated=" - 2027-01-02"):
        self.write("CMakeLists.txt", 'cmake_minimum_required(VERSION 3.25)\n'
                   'project(objdigest VERSION %s DESCRIPTION "%s" LANGUAGES CXX)\n'
                   % (version, self.description))
        self.write("CHANGELOG.md", "# Changelog\n\n## [Unreleased]\n%s\n## [%s]%s\n\n"
                   "- A change.\n\n## [0.1.0] - 2027-01-01\n\n- The first.\n"
                   % (unreleased, top or version, dated))

    def record(self, version, commit, named=None):
        self.write("releases/%s.txt" % version,
                   "# a record\nversion %s\ncommit %s\npackage git 1\nsha256 %s  a.deb\n"
                   % (named or version, commit, "0" * 64))

    def commit(self, version, unreleased="", top=None, records=None, dated=" - 2027-01-02"):
        self.files(version, unreleased, top, dated)
        for recorded, commit in (records or {}).items():
            self.record(recorded, commit)
        self.serial += 1
        self.write("serial", "%d\n" % self.serial)
        git(self.path, "add", "-A")
        git(self.path, "commit", "-q", "-m", "commit %d" % self.serial)
        return git(self.path, "rev-parse", "HEAD")


def released(base):
    """A history with 1.0.0 released and recorded, then 1.1.0 set: (repo, commits)."""
    repo = Repo(base)
    c = {}
    c["1.0.0"] = repo.commit("1.0.0")
    c["record 1.0.0"] = repo.commit("1.0.0", records={"1.0.0": c["1.0.0"]})
    c["after 1.0.0"] = repo.commit("1.0.0", unreleased="- Something new.\n")
    c["1.1.0"] = repo.commit("1.1.0")
    return repo, c


def recorded(base):
    repo, c = released(base)
    c["record 1.1.0"] = repo.commit("1.1.0", records={"1.1.0": c["1.1.0"]})
    return repo, c


# Each case: (name, builder, expectation). The builder makes the history in a directory
# and returns the directory to read and the commits by name; the expectation is
# (name, kind, dist) with "{commit}" standing for the short hash of the commit it
# names, and dist either "builds" or a piece of the refusal; or ("error", a piece of
# the message) for a tree that must stop the build.
def case_release(base):
    repo, c = released(base)
    return repo.path, c


def case_root(base):
    repo = Repo(base)
    return repo.path, {"head": repo.commit("0.1.0")}


def case_record_follows(base):
    repo, c = recorded(base)
    return repo.path, c


def case_past_merge(base):
    repo, c = recorded(base)
    git(repo.path, "checkout", "-q", "-b", "topic", c["record 1.1.0"])
    for _ in range(3):
        repo.commit("1.1.0", unreleased="- On a branch.\n", records={"1.1.0": c["1.1.0"]})
    git(repo.path, "checkout", "-q", "main")
    git(repo.path, "merge", "-q", "--no-ff", "-m", "merge", "topic")
    c["head"] = repo.commit("1.1.0", unreleased="- More.\n", records={"1.1.0": c["1.1.0"]})
    return repo.path, c


def case_ten_past(base):
    repo, c = recorded(base)
    for _ in range(9):
        c["head"] = repo.commit("1.1.0", unreleased="- More.\n")
    return repo.path, c


def case_description(base):
    repo, c = recorded(base)
    repo.description = "Another description"
    c["head"] = repo.commit("1.1.0")
    return repo.path, c


def case_unreleased_not_empty(base):
    repo, c = released(base)
    c["head"] = repo.commit("1.2.0", unreleased="- Left behind.\n")
    return repo.path, c


def case_section_not_below(base):
    repo, c = released(base)
    c["head"] = repo.commit("1.2.0", top="1.1.0")
    return repo.path, c


def undated(dated):
    def build(base):
        repo, c = released(base)
        c["head"] = repo.commit("1.2.0", dated=dated)
        return repo.path, c
    return build


def case_ten_after_nine(base):
    # Versions compare by their numbers, not as text: 1.10.0 follows 1.9.0.
    repo = Repo(base)
    c = {}
    c["1.9.0"] = repo.commit("1.9.0")
    repo.commit("1.9.0", records={"1.9.0": c["1.9.0"]})
    c["1.10.0"] = repo.commit("1.10.0")
    return repo.path, c


def case_set_on_branch(base):
    # The version set on a branch that is then merged: on the first-parent line it is
    # the merge that sets it, and so the merge is the release.
    repo = Repo(base)
    c = {}
    c["1.0.0"] = repo.commit("1.0.0")
    repo.commit("1.0.0", records={"1.0.0": c["1.0.0"]})
    git(repo.path, "checkout", "-q", "-b", "topic")
    c["set on the branch"] = repo.commit("1.1.0")
    git(repo.path, "checkout", "-q", "main")
    git(repo.path, "merge", "-q", "--no-ff", "-m", "merge", "topic")
    c["merge"] = git(repo.path, "rev-parse", "HEAD")
    return repo.path, c


def case_unrecorded(base):
    repo, c = released(base)
    repo.commit("1.1.0", unreleased="- After the release.\n")
    c["head"] = repo.commit("1.1.0", unreleased="- After the release.\n")
    return repo.path, c


def case_record_names_later_commit(base):
    # As 1.1.0 was: the version set, two more commits, the last of them the release
    # that the record names.
    repo, c = released(base)
    repo.commit("1.1.0")
    c["release"] = repo.commit("1.1.0")
    c["head"] = repo.commit("1.1.0", records={"1.1.0": c["release"]})
    return repo.path, c


def case_record_names_head(base):
    repo, c = released(base)
    repo.commit("1.1.0")
    c["head"] = repo.commit("1.1.0")
    repo.record("1.1.0", c["head"])
    return repo.path, c


def case_record_of_other_version_names_head(base):
    repo, c = released(base)
    repo.record("1.0.0", c["1.1.0"])
    return repo.path, c


def case_lower_version(base):
    repo, c = recorded(base)
    c["head"] = repo.commit("1.0.5")
    return repo.path, c


def case_abbreviated_record(base):
    repo, c = released(base)
    c["head"] = repo.commit("1.1.0", records={"1.1.0": c["1.1.0"][:12]})
    return repo.path, c


def case_record_named_otherwise(base):
    repo, c = released(base)
    repo.record("1.1.0", c["1.1.0"], named="1.0.0")
    c["head"] = repo.commit("1.1.0")
    return repo.path, c


def case_record_off_history(base):
    repo, c = released(base)
    git(repo.path, "checkout", "-q", "-b", "elsewhere", c["1.0.0"])
    other = repo.commit("1.0.0")
    git(repo.path, "checkout", "-q", "main")
    c["head"] = repo.commit("1.1.0", records={"1.1.0": other})
    return repo.path, c


def shallow(depth, at):
    def build(base):
        repo, c = (recorded if at == "record 1.1.0" else released)(base + "-full")
        if at == "after set":
            c[at] = repo.commit("1.1.0", unreleased="- After.\n")
        clone = base
        subprocess.run(["git", "clone", "-q", "--depth", str(depth), "-b", "main",
                        "file://" + repo.path, clone], env=ENV, check=True)
        return clone, c
    return build


def case_uncommitted_version(base):
    repo, c = recorded(base)
    repo.files("1.2.0")
    return repo.path, c


def archive(with_version_file):
    def build(base):
        repo, c = recorded(base + "-repository")
        data = subprocess.run(["git", "-C", repo.path, "archive", "--format=tar",
                               "--prefix=objdigest/", "HEAD"], env=ENV, check=True,
                              stdout=subprocess.PIPE).stdout
        os.makedirs(base)
        with tarfile.open(fileobj=io.BytesIO(data)) as tar:
            tar.extractall(base)
        path = os.path.join(base, "objdigest")
        if with_version_file:
            with open(os.path.join(path, "version.txt"), "w") as f:
                f.write(with_version_file + "\n")
        return path, c
    return build


def case_copy(base):
    repo, c = recorded(base + "-repository")
    shutil.copytree(repo.path, base, ignore=shutil.ignore_patterns(".git"))
    return base, c


def case_vendored(base):
    parent = Repo(base)
    parent.commit("9.9.9")
    repo, c = recorded(base + "-repository")
    path = os.path.join(base, "third_party", "objdigest")
    shutil.copytree(repo.path, path, ignore=shutil.ignore_patterns(".git"))
    git(base, "add", "-A")
    git(base, "commit", "-q", "-m", "vendored")
    return path, c


CASES = [
    ("the commit that sets the version is its release", case_release,
     ("1.1.0", "release", "builds")),
    ("a root commit is the release of its version", case_root,
     ("0.1.0", "release", "builds")),
    ("the record follows in the next commit, which is past the release", case_record_follows,
     ("1.1.0+git1.g{record 1.1.0}", "past", "builds")),
    ("a merged branch counts once on the first-parent line", case_past_merge,
     ("1.1.0+git3.g{head}", "past", "builds")),
    ("ten commits past the release", case_ten_past,
     ("1.1.0+git10.g{head}", "past", "builds")),
    ("a new description is not a new version", case_description,
     ("1.1.0+git2.g{head}", "past", "builds")),
    ("a release with its [Unreleased] section not empty", case_unreleased_not_empty,
     ("1.2.0", "release", "[Unreleased] section is not empty")),
    ("a release whose section is not below [Unreleased]", case_section_not_below,
     ("1.2.0", "release", "is not the dated section of 1.2.0")),
    ("a release whose section has no date", undated(""),
     ("1.2.0", "release", "is not the dated section of 1.2.0")),
    ("a release whose section has a word for its date", undated(" - soon"),
     ("1.2.0", "release", "is not the dated section of 1.2.0")),
    ("a release of 1.10.0 after the record of 1.9.0", case_ten_after_nine,
     ("1.10.0", "release", "builds")),
    ("the version set on a merged branch: the merge is the release", case_set_on_branch,
     ("1.1.0", "release", "builds")),
    ("commits after a release whose record is missing", case_unrecorded,
     ("1.1.0+git2.g{head}", "unrecorded", "commit releases/1.1.0.txt")),
    ("a record that names a later commit than the one that set the version",
     case_record_names_later_commit, ("1.1.0+git1.g{head}", "past", "builds")),
    ("a commit that a record names is that release", case_record_names_head,
     ("1.1.0", "release", "builds")),
    ("a record of another version that names this commit", case_record_of_other_version_names_head,
     ("error", "but CMakeLists.txt says 1.1.0")),
    ("a record that names its commit by an abbreviated hash", case_abbreviated_record,
     ("error", "is not a full hash")),
    ("a record whose version line is not its file's name", case_record_named_otherwise,
     ("error", "is not a release record")),
    ("a release below a recorded one", case_lower_version,
     ("1.0.5", "release", "after release 1.1.0")),
    ("a record whose commit is not in the history", case_record_off_history,
     ("1.1.0+git.g{head}", "unplaced", "cannot be placed")),
    ("a shallow clone of a release commit is never that release", shallow(1, "1.1.0"),
     ("1.1.0+git.g{1.1.0}", "unplaced", "cannot be placed")),
    ("a shallow clone without the record's commit", shallow(1, "record 1.1.0"),
     ("1.1.0+git.g{record 1.1.0}", "unplaced", "cannot be placed")),
    ("a shallow clone that stops at the commit that set the version", shallow(2, "after set"),
     ("1.1.0+git.g{after set}", "unplaced", "cannot be placed")),
    ("a shallow clone that holds the commit that set the version", shallow(3, "after set"),
     ("1.1.0+git1.g{after set}", "unrecorded", "commit releases/1.1.0.txt")),
    ("a version that no commit sets yet", case_uncommitted_version,
     ("1.2.0+git.g{record 1.1.0}", "unplaced", "cannot be placed")),
    ("an archive that git archive made", archive(None),
     ("1.1.0+git.g{record 1.1.0}", "archive-commit", "own git work tree")),
    ("the source archive that dist made", archive("1.1.0+git7.gabcdef0"),
     ("1.1.0+git7.gabcdef0", "archive", "own git work tree")),
    ("a source archive whose version.txt names another version", archive("1.2.0"),
     ("error", "names '1.2.0', which is not version 1.1.0")),
] + [("a source archive whose version.txt is '%s'" % text, archive(text),
       ("error", "names '%s', which is not version 1.1.0" % text))
      for text in ["1.1.0+unknown", "1.1.0+git7", "1.1.0+git.gabcdef0", "1.1.0+git7.gxyz",
                   "1.1.0+git7.gabcdef0 more", "x1.1.0", "1x1x0"]] + [
    ("a copy without its history", case_copy,
     ("1.1.0+unknown", "copy", "own git work tree")),
    ("a copy inside another project's git work tree", case_vendored,
     ("1.1.0+unknown", "copy", "own git work tree")),
]


# Names that the cases above give, in the order in which dpkg must sort them.
ORDER = ["the commit that sets the version is its release",
         "the record follows in the next commit, which is past the release",
         "a new description is not a new version",
         "a merged branch counts once on the first-parent line",
         "ten commits past the release",
         "a release with its [Unreleased] section not empty"]


def run_case(name, build, expected, base, failures, names):
    path, commits = build(base)
    result = subprocess.run([CMAKE, "-DSOURCE_DIR=" + path, "-DDIST_CHECK=ON", "-P", SCRIPT],
                            env=ENV, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if expected[0] == "error":
        if result.returncode == 0:
            failures.append("%s: accepted, as %s" % (name, result.stdout.strip()))
        elif expected[1] not in " ".join(result.stdout.split()):
            failures.append("%s: stopped, but without '%s': %s"
                            % (name, expected[1], result.stdout.strip()))
        return
    if result.returncode != 0:
        failures.append("%s: failed: %s" % (name, result.stdout.strip()))
        return
    version, kind, dist = expected
    for label, commit in commits.items():
        version = version.replace("{%s}" % label, commit[:7])
    lines = result.stdout.strip().split("\n")
    numbers = re.fullmatch(r"file version (\d+),(\d+),(\d+),(\d+) (\S+)", lines[1]) \
        if len(lines) > 1 else None
    if not numbers:
        failures.append("%s: no resource numbers in %s" % (name, lines))
        return
    names[name] = (lines[0].split(" ")[1], tuple(int(n) for n in numbers.groups()[:4]))
    if lines[0] != "version %s %s" % (version, kind):
        failures.append("%s: '%s', not 'version %s %s'" % (name, lines[0], version, kind))
    release = kind == "release"
    if (numbers.group(5) == "0") != release or (numbers.group(4) == "0") != release \
            or numbers.group(5) not in ("0", "VS_FF_PRERELEASE"):
        failures.append("%s: '%s' for a version of kind %s" % (name, lines[1], kind))
    said = lines[-1] if len(lines) > 1 else ""
    if dist == "builds":
        if said != "dist builds it":
            failures.append("%s: '%s', where dist builds it" % (name, said))
    elif not said.startswith("dist refuses: ") or dist not in said:
        failures.append("%s: '%s', where dist refuses with '%s'" % (name, said, dist))


def check_changelog_links(failures):
    """CHANGELOG.md's links name commits, as the records do: each recorded release's
    link ends at its record's commit, [Unreleased] starts at the newest, and no link
    names a tag."""
    with open(os.path.join(SOURCE_DIR, "CHANGELOG.md"), encoding="utf-8") as f:
        links = dict(re.findall(r"^\[([^\]]+)\]: (\S+)$", f.read(), re.M))
    records = {}
    directory = os.path.join(SOURCE_DIR, "releases")
    for name in os.listdir(directory):
        if name.endswith(".txt"):
            with open(os.path.join(directory, name), encoding="utf-8") as f:
                records[name[:-4]] = re.search(r"^commit (\S+)$", f.read(), re.M).group(1)
    if not records:
        failures.append("changelog links: no release record in releases/")
        return
    for version, commit in records.items():
        if not re.search(r"[./]%s$" % commit, links.get(version, "")):
            failures.append("changelog links: [%s] is '%s', which does not end at %s"
                            % (version, links.get(version), commit))
    newest = max(records, key=lambda v: tuple(int(n) for n in v.split(".")))
    if not links.get("Unreleased", "").endswith("/compare/%s...HEAD" % records[newest]):
        failures.append("changelog links: [Unreleased] is '%s', not from %s"
                        % (links.get("Unreleased"), records[newest]))
    # Every revision that a link names, at either end of a comparison, is a commit's
    # full hash (or HEAD): a tag, with or without its "v", names nothing here.
    for name, link in links.items():
        revisions = re.search(r"/(?:compare|tree|commit)/([^/]+)$", link)
        if not revisions or not all(re.fullmatch(r"[0-9a-f]{40}|HEAD", revision)
                                    for revision in revisions.group(1).split("...")):
            failures.append("changelog links: [%s] names something other than commits: %s"
                            % (name, link))


# Names and the numbers and flags of their version resources.
FILE_VERSIONS = [
    ("1.2.0", "1,2,0,0 0"),
    ("10.20.30", "10,20,30,0 0"),
    ("1.2.0+git4.g996f17c", "1,2,0,4 VS_FF_PRERELEASE"),
    ("1.2.0+git1.gabcdef0", "1,2,0,1 VS_FF_PRERELEASE"),
    ("1.2.0+git65535.gabcdef0", "1,2,0,65535 VS_FF_PRERELEASE"),
    ("1.2.0+git65536.gabcdef0", "1,2,0,65535 VS_FF_PRERELEASE"),
    ("1.2.0+git.gabcdef0", "1,2,0,1 VS_FF_PRERELEASE"),
    ("1.2.0+unknown", "1,2,0,1 VS_FF_PRERELEASE"),
]


def check_file_versions(failures):
    """The version resources' numbers and flags of each name of FILE_VERSIONS; a name
    that is not a version's stops the build."""
    for name, expected in FILE_VERSIONS + [("1.2", "error"), ("1.2.0-rc1", "error")]:
        result = subprocess.run([CMAKE, "-DFILE_VERSION_OF=" + name, "-P", SCRIPT], env=ENV,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if expected == "error":
            if result.returncode == 0:
                failures.append("file versions: %s accepted, as %s"
                                % (name, result.stdout.strip()))
        elif result.returncode != 0 or result.stdout.strip() != "file version " + expected:
            failures.append("file versions: %s gives '%s', not '%s'"
                            % (name, result.stdout.strip(), expected))


def changed(base):
    repo, c = released(base)
    repo.write("serial", "changed\n")
    return repo.path, c


def untracked(base):
    repo, c = released(base)
    os.makedirs(os.path.join(repo.path, "notes"))
    repo.write("notes/draft", "not committed\n")
    return repo.path, c


def holds_version_file(base):
    repo, c = recorded(base)
    repo.write("version.txt", "1.1.0\n")
    repo.commit("1.1.0")
    return repo.path, c


def dist_refuses(what, build, version, said):
    """dist itself, not only the verdict of ReleaseVersion.cmake: on a tree that it must
    not build it stops with the reason, before it builds anything."""
    def check(failures):
        base = os.path.join(WORK_DIR, "dist-refuses-%s" % build.__name__)
        path, _ = build(base)
        work = base + "-build"
        os.makedirs(work)
        result = subprocess.run([CMAKE, "-DSOURCE_DIR=" + path, "-DWORK_DIR=" + work,
                                 "-DVERSION=" + version, "-P",
                                 os.path.join(SOURCE_DIR, "cmake", "release", "Dist.cmake")],
                                env=ENV, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        if result.returncode == 0 or "dist: " not in result.stdout or said not in result.stdout:
            failures.append("dist refuses %s: it gave %d, not '%s': %s"
                            % (what, result.returncode, said, result.stdout.strip()[-300:]))
        elif os.listdir(work):
            failures.append("dist refuses %s: it built %s before it refused"
                            % (what, os.listdir(work)))
    return check


CHECKS = [check_changelog_links, check_file_versions] + [dist_refuses(*refusal) for refusal in [
    ("a release with [Unreleased] not empty", case_unreleased_not_empty, "1.2.0",
     "[Unreleased] section is not empty"),
    ("a changed file", changed, "1.1.0", "has uncommitted changes or untracked files"),
    ("an untracked file", untracked, "1.1.0", "has uncommitted changes or untracked files"),
    ("a commit that holds version.txt", holds_version_file, "1.1.0",
     "the commit must not hold one")]]


def main():
    shutil.rmtree(WORK_DIR, ignore_errors=True)
    os.makedirs(WORK_DIR)
    failures = []
    names = {}
    for number, (name, build, expected) in enumerate(CASES):
        run_case(name, build, expected, os.path.join(WORK_DIR, "case-%d" % number), failures,
                 names)
    for check in CHECKS:
        check(failures)
    # A package of each name must upgrade the one before it, and an installer that
    # compares the version resources' numbers must take each build as the newer.
    for older, newer in zip(ORDER, ORDER[1:]):
        if older not in names or newer not in names:
            continue
        (old_name, old_numbers), (new_name, new_numbers) = names[older], names[newer]
        if subprocess.run(["dpkg", "--compare-versions", old_name, "lt", new_name]).returncode:
            failures.append("dpkg order: %s does not sort before %s" % (old_name, new_name))
        if not old_numbers < new_numbers:
            failures.append("resource order: %s's numbers %s do not sort before %s's %s"
                            % (old_name, old_numbers, new_name, new_numbers))
    for failure in failures:
        print("FAILED: " + failure)
    failed = len({f.split(":")[0] for f in failures})
    # The cases, the checks, the dpkg order and the resources' order.
    print("release version: %d passed, %d failed" % (len(CASES) + len(CHECKS) + 2 - failed,
                                                      failed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
