"""tools/changelog.py: CHANGELOG.md to the Debian changelog and AppStream release notes."""
import os
import sys
import unittest
import xml.dom.minidom

SOURCE = os.environ.get("JP_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools"))
import changelog  # noqa: E402

SAMPLE = """# Changelog

Intro text is not a release.

## [Unreleased]

- not shipped yet

## [1.1.0] - 2026-12-23 06:12

- Faster `sim` & <safer> saves, with a long line that the Debian changelog wraps at
  seventy-eight columns so that it continues on a second line.
- Second item

## [1.0.0] - 2026-12-23 02:55

- First release
"""


class ChangelogTest(unittest.TestCase):
    def test_debian_entries_newest_first_wrapped_and_dated(self):
        text = changelog.debian(changelog.parse(SAMPLE), "jackpot-park", "A B <a@b.example>")
        self.assertNotIn("\n\n\n", text)  # one blank line between entries, as dpkg-parsechangelog reads them
        lines = text.splitlines()
        self.assertEqual(lines[0], "jackpot-park (1.1.0) unstable; urgency=medium")
        self.assertIn("  * Faster sim & <safer> saves, with a long line that the Debian changelog", lines)
        self.assertTrue(all(len(l) <= 80 for l in lines))
        self.assertIn(" -- A B <a@b.example>  Wed, 23 Dec 2026 06:12:00 +0000", lines)
        self.assertIn("jackpot-park (1.0.0) unstable; urgency=medium", lines)
        self.assertNotIn("not shipped yet", text)

    def test_appstream_releases_are_escaped_xml(self):
        out = changelog.appstream(changelog.parse(SAMPLE), "<component>\n@RELEASES@\n</component>\n")
        doc = xml.dom.minidom.parseString(out)
        releases = doc.getElementsByTagName("release")
        self.assertEqual([r.getAttribute("version") for r in releases], ["1.1.0", "1.0.0"])
        self.assertEqual(releases[0].getAttribute("date"), "2026-12-23")
        first = releases[0].getElementsByTagName("li")[0].firstChild.data
        self.assertTrue(first.startswith("Faster sim & <safer> saves"))

    def test_refuses_what_would_make_a_wrong_package(self):
        cases = {
            "bad heading": "## Version 2\n- x\n",
            "no date": "## [1.0.0]\n- x\n",
            "bad date": "## [1.0.0] - 2026-13-01\n- x\n",
            "empty release": "## [1.0.0] - 2026-01-01\n",
            "twice": "## [1.0.0] - 2026-01-02\n- x\n## [1.0.0] - 2026-01-01\n- y\n",
            "oldest first": "## [1.0.0] - 2026-01-01\n- x\n## [1.1.0] - 2026-01-02\n- y\n",
            "same moment": "## [1.1.0] - 2026-01-01\n- x\n## [1.0.0] - 2026-01-01\n- y\n",
            "stray text": "## [1.0.0] - 2026-01-01\nloose words\n",
        }
        for name, text in cases.items():
            with self.subTest(name), self.assertRaises(changelog.ChangelogError):
                changelog.parse(text)
        with self.assertRaises(changelog.ChangelogError):
            changelog.check_version(changelog.parse(SAMPLE), "1.0.0")
        with self.assertRaises(changelog.ChangelogError):
            changelog.appstream(changelog.parse(SAMPLE), "<component/>\n")

    def test_the_projects_changelog_names_the_projects_version(self):
        version = os.environ.get("JP_PROJECT_VERSION")
        if not version:
            self.skipTest("run by ctest, which passes the project's version")
        with open(os.path.join(SOURCE, "CHANGELOG.md"), encoding="utf-8") as f:
            changelog.check_version(changelog.parse(f.read()), version)


if __name__ == "__main__":
    unittest.main()
