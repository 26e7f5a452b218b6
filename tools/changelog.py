#!/usr/bin/env python3
"""Turns CHANGELOG.md into the Debian package's changelog or AppStream <releases>.

    python3 tools/changelog.py debian    CHANGELOG.md VERSION PACKAGE MAINTAINER OUT
    python3 tools/changelog.py appstream CHANGELOG.md VERSION TEMPLATE OUT

CHANGELOG.md holds `## [X.Y.Z] - YYYY-MM-DD [HH:MM]` sections (UTC; the time tells two releases
of one day apart) (and an optional `## [Unreleased]` one,
left out of both outputs), each a list of `- ` items whose lines may continue indented. VERSION
(the project's) must be the newest release: the package would otherwise carry a version its
changelog does not know. `appstream` replaces the line `@RELEASES@` of TEMPLATE.
"""
import datetime
import re
import sys
import textwrap
from xml.sax.saxutils import escape

HEADING = re.compile(r"^## \[(?P<version>[^\]]+)\](?: - (?P<date>\d{4}-\d{2}-\d{2})(?: (?P<time>\d{2}:\d{2}))?)?\s*$")
VERSION = re.compile(r"^\d+(\.\d+)*$")


class ChangelogError(Exception):
    pass


def parse(text):
    """Releases newest first: (version, UTC datetime, [item text]); Unreleased skipped."""
    releases = []
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        m = HEADING.match(line)
        if m:
            version, date, time = m.group("version"), m.group("date"), m.group("time") or "00:00"
            if version.lower() == "unreleased":
                current = None
                continue
            if not VERSION.match(version) or not date:
                raise ChangelogError("line %d: a release heading is '## [X.Y.Z] - YYYY-MM-DD [HH:MM]', got '%s'" % (number, line))
            try:
                day = datetime.datetime.fromisoformat(date + "T" + time).replace(tzinfo=datetime.timezone.utc)
            except ValueError:
                raise ChangelogError("line %d: '%s %s' is not a date and time" % (number, date, time)) from None
            if any(r[0] == version for r in releases):
                raise ChangelogError("line %d: release %s is listed twice" % (number, version))
            current = (version, day, [])
            releases.append(current)
        elif line.startswith("## "):
            raise ChangelogError("line %d: a release heading is '## [X.Y.Z] - YYYY-MM-DD [HH:MM]', got '%s'" % (number, line))
        elif current is None:
            continue
        elif line.startswith("- "):
            current[2].append(line[2:].strip())
        elif line.startswith("  ") and line.strip() and current[2]:
            current[2][-1] += " " + line.strip()
        elif line.strip():
            raise ChangelogError("line %d: release notes are '- ' items, got '%s'" % (number, line))
    for version, _, items in releases:
        if not items:
            raise ChangelogError("release %s has no items" % version)
    keys = [tuple(int(p) for p in r[0].split(".")) for r in releases]
    if keys != sorted(keys, reverse=True):
        raise ChangelogError("releases are not listed newest first")
    # Debian orders builds by the changelog's times: a newer release needs a later one.
    for newer, older in zip(releases, releases[1:]):
        if newer[1] <= older[1]:
            raise ChangelogError("release %s is not dated after %s" % (newer[0], older[0]))
    return releases


def check_version(releases, version):
    if not releases or releases[0][0] != version:
        newest = releases[0][0] if releases else "none"
        raise ChangelogError("the project's version is %s but the newest release in CHANGELOG.md is %s" % (version, newest))


def plain(item):
    return item.replace("`", "")


def debian(releases, package, maintainer):
    out = []
    for version, day, items in releases:
        out.append("%s (%s) unstable; urgency=medium" % (package, version))
        out.append("")
        for item in items:
            out.extend(textwrap.wrap(plain(item), width=78, initial_indent="  * ", subsequent_indent="    "))
        out.append("")
        out.append(" -- %s  %s" % (maintainer, day.strftime("%a, %d %b %Y %H:%M:%S +0000")))
        out.append("")
    return "\n".join(out)


def appstream(releases, template):
    lines = ["  <releases>"]
    for version, day, items in releases:
        lines.append('    <release version="%s" date="%s">' % (version, day.date().isoformat()))
        lines.append("      <description>")
        lines.append("        <ul>")
        lines.extend("          <li>%s</li>" % escape(plain(item)) for item in items)
        lines.append("        </ul>")
        lines.append("      </description>")
        lines.append("    </release>")
    lines.append("  </releases>")
    if template.count("@RELEASES@\n") != 1:
        raise ChangelogError("the metainfo template needs one line '@RELEASES@'")
    return template.replace("@RELEASES@\n", "\n".join(lines) + "\n")


def main(argv):
    if len(argv) < 2 or argv[1] not in ("debian", "appstream"):
        sys.exit(__doc__)
    mode = argv[1]
    if len(argv) != (7 if mode == "debian" else 6):
        sys.exit(__doc__)
    try:
        with open(argv[2], encoding="utf-8") as f:
            releases = parse(f.read())
        check_version(releases, argv[3])
        if mode == "debian":
            text = debian(releases, argv[4], argv[5])
        else:
            with open(argv[4], encoding="utf-8") as f:
                text = appstream(releases, f.read())
    except (ChangelogError, OSError) as e:
        sys.exit("changelog: %s: %s" % (argv[2], e))
    with open(argv[-1], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
