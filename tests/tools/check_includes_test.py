"""tools/check_includes.py: cycles and upward includes are reported with their lines."""
import os
import sys
import tempfile
import unittest

SOURCE = os.environ.get("JP_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools"))
import check_includes  # noqa: E402

# The smallest tree that is right: each layer and folder includes only what is below it.
CLEAN = {
    "engine/core/math.hpp": "#pragma once\n#include <cmath>\n",
    "engine/scene/scene.hpp": '#include "engine/core/math.hpp"\n',
    "engine/app/app.cpp": '#include "engine/scene/scene.hpp"\n',
    "engine/scene/scene.cpp": '#include "engine/app/app.hpp"\n',
    "game/core/game.hpp": '#include "engine/scene/scene.hpp"\n',
    "game/stacks/sort_slot.hpp": '#include "game/core/game.hpp"\n',
    "sim/autopilot.cpp": '#include "game/stacks/sort_slot.hpp"\n',
    "client/main.cpp": '#include "sim/autopilot.hpp"\n#include "engine/app/app.hpp"\n',
    "headless/main.cpp": '#include "sim/autopilot.hpp"\n',
}

# Each case adds files to the clean tree; None: the tree still passes, else the heading expected
# and the include line it must name.
CASES = [
    ("engine folders may reach each other", {"engine/app/app.hpp": '#include "engine/ui/canvas.hpp"\n',
                                             "engine/ui/canvas.cpp": '#include "engine/app/app.hpp"\n'}, None),
    ("a comment or system header is no include", {"game/core/x.cpp": '// #include "client/a.hpp"\n#include <sim/x.hpp>\n'}, None),
    ("cycle of two game folders", {"game/meta/quest.cpp": '#include "game/stacks/sort_slot.hpp"\n',
                                   "game/stacks/sort_slot.cpp": '\n#include "game/meta/quest.hpp"\n'},
     ("cycle between game/meta, game/stacks", "game/stacks/sort_slot.cpp:2 includes game/meta/quest.hpp")),
    ("cycle through three game folders", {
        "game/meta/a.cpp": '#include "game/ui/b.hpp"\n', "game/ui/b.cpp": '#include "game/stacks/c.hpp"\n',
        "game/stacks/c.cpp": '#include "game/meta/a.hpp"\n'},
     ("cycle between game/meta, game/stacks, game/ui", "game/stacks/c.cpp:1 includes game/meta/a.hpp")),
    ("engine includes game", {"engine/nav/nav.cpp": '#include "game/core/game.hpp"\n'},
     ("layer: engine includes game", "engine/nav/nav.cpp:1 includes game/core/game.hpp")),
    ("game includes sim", {"game/ui/hud.cpp": '#include "sim/autopilot.hpp"\n'},
     ("layer: game includes sim", "game/ui/hud.cpp:1 includes sim/autopilot.hpp")),
    ("sim includes client", {"sim/report.cpp": '  #  include "client/renderer.hpp"\n'},
     ("layer: sim includes client", "sim/report.cpp:1 includes client/renderer.hpp")),
    ("headless includes client", {"headless/main.cpp": '#include "client/runner.hpp"\n'},
     ("layer: headless includes client", "headless/main.cpp:1 includes client/runner.hpp")),
    ("engine core includes another engine folder", {"engine/core/rect.hpp": '#include "engine/reflect/fields.hpp"\n'},
     ("bottom: engine/core includes engine/reflect", "engine/core/rect.hpp:1 includes engine/reflect/fields.hpp")),
    ("game core includes a folder nothing includes back", {"game/core/game.cpp": '#include "game/ui/hud.hpp"\n'},
     ("bottom: game/core includes game/ui", "game/core/game.cpp:1 includes game/ui/hud.hpp")),
]


def write_tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self):
        for name, extra, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**CLEAN, **extra})
                problems = check_includes.check(root)
                if expected is None:
                    self.assertEqual(problems, [])
                    continue
                heading, line = expected
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(heading + ":"), problems[0])
                self.assertIn("    " + line, problems[0].splitlines())

    def test_the_repository_passes(self):
        self.assertEqual(check_includes.check(SOURCE), [])


if __name__ == "__main__":
    unittest.main()
