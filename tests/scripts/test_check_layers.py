"""The layer guard (scripts/check_layers.py) on small fixture trees: each case
adds one file to a clean tree and says whether the guard must refuse it; the
real tree must pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("KORAL_SOURCE") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GUARD = os.path.join(SOURCE, "scripts", "check_layers.py")

# A clean tree: every include legal.
CLEAN = {
    "src/platform/files.h": "#pragma once\n",
    "src/kit/kit.h": '#include "platform/files.h"\n',
    "src/kit/ndx/ndx.h": '#include "kit/kit.h"\n',
    "src/util/fatal.h": '#include "platform/files.h"\n',
    "src/screen/window.h": '#include "util/fatal.h"\n#include <vector>\n',
    "src/records/recfile.h": '#include "kit/kit.h"\n#include "screen/window.h"\n',
    "src/records/CMakeLists.txt": "target_link_libraries(records PUBLIC kit screen util platform)\n",
    "src/kit/CMakeLists.txt": "target_link_libraries(kit PUBLIC platform kit_ndx)\n",
    "src/dict/CMakeLists.txt": "target_link_libraries(koral PRIVATE dict)\n",
    "tests/util/child.h": "#pragma once\n",
    "tests/unprivileged.h": "#pragma once\n",
    "tests/records/recfile_test.cpp": '#include "child.h"\n#include "../unprivileged.h"\n#include "records/recfile.h"\n',
    "tools/dbfkit/main.cpp": '#include "kit/kit.h"\n#include "records/recfile.h"\n#include "local.h"\n',
    "tools/dbfkit/local.h": "#pragma once\n",
}

# (name, path, text, the start of the fault's line (file, line of the include)
# or None when the file is legal)
CASES = [
    ("util reaches the screen", "src/util/chain.cpp", '#include "screen/window.h"\n', "src/util/chain.cpp:1: layer util includes"),
    ("util includes the kit", "src/util/x.cpp", '#include "kit/kit.h"\n', "src/util/x.cpp:1: layer util includes"),
    ("kit includes util", "src/kit/x.cpp", '#include "util/fatal.h"\n', "src/kit/x.cpp:1: layer kit includes"),
    ("subfolder of a layer", "src/kit/ndx/x.cpp", '#include "records/recfile.h"\n', "src/kit/ndx/x.cpp:1: layer kit includes"),
    ("upward include in a header", "src/screen/x.h", '  #  include "records/recfile.h"\n', "src/screen/x.h:1: layer screen includes"),
    ("bare include in src", "src/screen/x.cpp", '#include "window.h"\n', "src/screen/x.cpp:1: does not name its folder"),
    ("relative include in src", "src/screen/x.cpp", '#include "../util/fatal.h"\n', "src/screen/x.cpp:1: does not name its folder"),
    ("unknown folder", "src/screen/x.cpp", '#include "widgets/x.h"\n', "src/screen/x.cpp:1: does not name its folder"),
    ("test of a lower layer reaches up", "tests/util/x_test.cpp", '#include "screen/window.h"\n', "tests/util/x_test.cpp:1: layer util includes"),
    ("test fixture that does not exist", "tests/util/x_test.cpp", '#include "nosuch.h"\n', "tests/util/x_test.cpp:1: does not name its folder"),
    ("upward link", "src/records/CMakeLists.txt",
     "target_link_libraries(records PUBLIC kit)\ntarget_link_libraries(util PUBLIC records screen)\n",
     "src/records/CMakeLists.txt: util (layer util) links records"),
    ("kit links util", "src/kit/CMakeLists.txt", "target_link_libraries(kit PUBLIC platform util)\n",
     "src/kit/CMakeLists.txt: kit (layer kit) links util"),
    ("folder that is no layer", "src/widgets/x.cpp", '#include "platform/files.h"\n', "src/widgets: not a layer"),
    ("tool with a bare header that is not beside it", "tools/dbfkit/y.cpp", '#include "kit.h"\n', "tools/dbfkit/y.cpp:1: does not name its folder"),
    # Legal ones: the guard must not refuse them.
    ("same layer", "src/screen/x.cpp", '#include "screen/window.h"\n', None),
    ("program on top", "src/report/x.cpp", '#include "dict/x.h"\n#include "print/x.h"\n#include "kit/kit.h"\n', None),
    ("comment mentions an upward header", "src/util/x.cpp", '// not #include "screen/window.h" here\n', None),
    ("system header", "src/util/x.cpp", "#include <ncurses.h>\n", None),
    ("link down from a program", "src/report/CMakeLists.txt", "target_link_libraries(kor_lst PRIVATE report dict)\n", None),
]


def run_guard(root):
    return subprocess.run([sys.executable, GUARD, root], capture_output=True, text=True)


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class LayerGuard(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN)
            r = run_guard(root)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertEqual(r.stdout, "")

    def test_cases(self):
        for name, rel, text, fault in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, dict(CLEAN, **{rel: text}))
                r = run_guard(root)
                if fault is None:
                    self.assertEqual(r.returncode, 0, r.stdout)
                else:
                    self.assertEqual(r.returncode, 1, r.stdout)
                    self.assertIn(fault, r.stdout)

    def test_real_tree_passes(self):
        r = run_guard(SOURCE)
        self.assertEqual(r.returncode, 0, r.stdout)


if __name__ == "__main__":
    unittest.main()
