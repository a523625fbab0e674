"""Checks the Debian changelog that cmake/packaging/DebianChangelog.cmake makes from a
CHANGELOG.md: the real one and a table of made-up ones.

For each, the changelog must hold one entry per "## [x.y.z] - YYYY-MM-DD" heading, in
the same order, in the form of Debian policy 4.4 (and as dpkg-parsechangelog reads
it, where that is installed), dated 00:00 UTC of the heading's day, signed by the
contact, with lines of at most 80 columns, and holding the words of the section's
headings and bullets in their order and nothing else. Input that cannot make such a
changelog must make the generator fail.

usage: debian_changelog_test.py CMAKE SOURCE-DIR WORK-DIR
"""
import datetime
import os
import re
import shutil
import subprocess
import sys

CMAKE, SOURCE_DIR, WORK_DIR = sys.argv[1:4]
CONTACT = "Some One <some.one@example.org>"
RELEASE = re.compile(r"^## \[(\d+\.\d+\.\d+)\] - (\d{4})-(\d\d)-(\d\d)$")
HEADER = re.compile(r"^objdigest \((\S+)\) unstable; urgency=medium$")
TRAILER = re.compile(r"^ -- (.+ <[^>]+>)  (\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4})$")

PREAMBLE = "# Changelog\n\nSome text; with [brackets] and a back\\slash.\n\n"
GOOD = {
    "tricky text": PREAMBLE + """## [Unreleased]

### Added
- A bullet that waits for the next release and stays out.

## [2.0.0] - 2027-03-01

### Changed
- Semicolons; [brackets] and a back\\slash, `code`, "quotes" and a word
  longer than a line: https://example.org/a/very/long/address/that/cannot/be/broken/anywhere/at/all
  and then more words after it, enough of them to need a second and a third line.
- A second bullet.

### Fixed
- Two releases of one day are fine.

## [1.0.1] - 2027-03-01

- A bullet under no heading.

## [0.9.0] - 2026-02-28
### Added
- The day before a leap day that is not one.

[Unreleased]: https://example.org/compare/v2.0.0...HEAD
[2.0.0]: https://example.org/compare/v1.0.1...v2.0.0
""",
    "one release": "## [1.0.0] - 2000-02-29\n\n### Added\n- A leap day.\n",
}
BAD = {
    "versions out of order": "## [1.0.0] - 2026-01-02\n- a\n\n## [1.1.0] - 2026-01-01\n- b\n",
    "the same version twice": "## [1.0.0] - 2026-01-02\n- a\n\n## [1.0.0] - 2026-01-01\n- b\n",
    "dates out of order": "## [1.1.0] - 2026-01-01\n- a\n\n## [1.0.0] - 2026-01-02\n- b\n",
    "a release without a bullet": "## [1.1.0] - 2026-01-02\n\n## [1.0.0] - 2026-01-01\n- b\n",
    "a line that is no bullet": "## [1.0.0] - 2026-01-01\n- a\n\nA paragraph.\n",
    "a continuation without a bullet": "## [1.0.0] - 2026-01-01\n### Added\n  text\n",
    "no release at all": "# Changelog\n\n## [Unreleased]\n- a\n",
}


def generate(markdown_path, output):
    return subprocess.run(
        [CMAKE, "-DINPUT=" + markdown_path, "-DOUTPUT=" + output, "-DCONTACT=" + CONTACT,
         "-P", os.path.join(SOURCE_DIR, "cmake", "packaging", "DebianChangelog.cmake")],
        capture_output=True, text=True)


def expected_entries(markdown):
    """[(version, Debian date, words)] of the markdown's release sections."""
    entries = []
    words = None
    for line in markdown.split("\n"):
        match = RELEASE.match(line)
        if match:
            day = datetime.datetime(*map(int, match.group(2, 3, 4)), tzinfo=datetime.timezone.utc)
            words = []
            entries.append((match.group(1), day.strftime("%a, %d %b %Y %H:%M:%S +0000"), words))
        elif line.startswith("## ") or re.match(r"^\[[^]]*\]: ", line):
            words = None
        elif words is not None:
            words.extend(re.sub(r"^(### |- )", "", line).split())
    return entries


def parsed_entries(text, problems):
    """[(version, date, words)] of a Debian changelog, read by policy 4.4's rules."""
    entries = []
    lines = text.split("\n")
    if lines[-1] != "":
        problems.append("the changelog does not end in a line feed")
    lines = lines[:-1]
    at = 0
    while at < len(lines):
        header = HEADER.match(lines[at])
        if not header or at + 1 >= len(lines) or lines[at + 1] != "":
            problems.append("line %d is not an entry's first line: %r" % (at + 1, lines[at]))
            return entries
        at += 2
        words = []
        while at < len(lines) and lines[at].startswith("  "):
            # A heading's line ends in ':', which its markdown heading lacks.
            heading = re.match(r"^  \* (.+):$", lines[at])
            line = heading.group(1) if heading else lines[at]
            words.extend(word for word in line.split() if word not in ("*", "-"))
            at += 1
        if at + 1 >= len(lines) or lines[at] != "" or not TRAILER.match(lines[at + 1]):
            problems.append("the entry of %s has no blank line and trailer" % header.group(1))
            return entries
        trailer = TRAILER.match(lines[at + 1])
        if trailer.group(1) != CONTACT:
            problems.append("the entry of %s is signed %r" % (header.group(1), trailer.group(1)))
        at += 2
        if at < len(lines):
            if lines[at] != "":
                problems.append("no blank line after the entry of %s" % header.group(1))
            at += 1
        entries.append((header.group(1), trailer.group(2), words))
    return entries


def check(name, markdown, failures):
    path = os.path.join(WORK_DIR, name.replace(" ", "-"))
    with open(path + ".md", "w", encoding="utf-8") as f:
        f.write(markdown)
    run = generate(path + ".md", path + ".changelog")
    if run.returncode != 0:
        failures.append("%s: the generator failed: %s" % (name, run.stderr.strip()))
        return
    with open(path + ".changelog", encoding="utf-8") as f:
        text = f.read()
    problems = []
    got = parsed_entries(text, problems)
    want = expected_entries(markdown)
    if [e[:2] for e in got] != [e[:2] for e in want]:
        problems.append("entries %s, not %s" % ([e[:2] for e in got], [e[:2] for e in want]))
    for (version, _, got_words), (_, _, want_words) in zip(got, want):
        if got_words != want_words:
            problems.append("the words of %s differ:\n    %s\n    %s" % (version, got_words, want_words))
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("  ") and len(line) > 80 and " " in line.strip():
            problems.append("line %d is longer than 80 columns" % number)
    if shutil.which("dpkg-parsechangelog"):
        parse = subprocess.run(["dpkg-parsechangelog", "-l", path + ".changelog", "--format",
                                "rfc822", "--all"], capture_output=True, text=True)
        versions = re.findall(r"^Version: (\S+)$", parse.stdout, re.M)
        if parse.returncode != 0 or parse.stderr or versions != [e[0] for e in want]:
            problems.append("dpkg-parsechangelog: %s %s" % (versions, parse.stderr.strip()))
    for problem in problems:
        failures.append("%s: %s" % (name, problem))


def main():
    os.makedirs(WORK_DIR, exist_ok=True)
    failures = []
    with open(os.path.join(SOURCE_DIR, "CHANGELOG.md"), encoding="utf-8") as f:
        check("CHANGELOG.md", f.read(), failures)
    for name, markdown in GOOD.items():
        check(name, markdown, failures)
    for name, markdown in BAD.items():
        path = os.path.join(WORK_DIR, "bad-" + name.replace(" ", "-"))
        with open(path + ".md", "w", encoding="utf-8") as f:
            f.write(markdown)
        if generate(path + ".md", path + ".changelog").returncode == 0:
            failures.append("%s: the generator accepted it" % name)
    if not shutil.which("dpkg-parsechangelog"):
        print("note: dpkg-parsechangelog is not installed; the changelogs were read by the "
              "policy's rules alone")
    cases = 1 + len(GOOD) + len(BAD)
    for failure in failures:
        print("FAILED: " + failure)
    failed = len({f.split(":")[0] for f in failures})
    print("debian changelog: %d passed, %d failed" % (cases - failed, failed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
