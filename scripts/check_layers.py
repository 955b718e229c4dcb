#!/usr/bin/env python3
"""Layer guard: fails when a file includes a header of a layer above its own,
when an include does not name its folder from the include root src/, or when
a library's CMake links a library above it.

The layers, lowest first (README.md, "Layers"):

    platform  <-  kit, util  <-  catalog  <-  screen  <-  records  <-  help  <-  print  <-  dict  <-  report, dbfkit

kit and util share a rank: both stand on platform alone and include nothing of
each other. catalog (the dictionary read without screens, the comparison and
the cross-reference) sits under screen, so it can never include one. report
(kor_lst) and dbfkit, the programs on top, share the last rank.

What is checked:
  src/<layer>/...     includes of its own layer and lower ones only, each
                      written "<folder>/<header>"; links of the layer's
                      libraries to lower ones only.
  tests/<layer>/...   the same rule as the layer it tests; besides, a bare
                      "name.h" (or "../name.h") is allowed when it names a
                      test-local fixture header under tests/.
  tools/ bench/ fuzz/ programs on top of every layer: any layer, but every
                      include names its folder (or a header beside the file).

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository holding this
script). Prints one line per fault and exits 1 when there is any, else 0.
"""
import os
import re
import sys

ORDER = [("platform",), ("kit", "util"), ("catalog",), ("screen",), ("records",), ("help",),
         ("print",), ("dict",), ("report", "dbfkit")]
RANK = {name: rank for rank, names in enumerate(ORDER) for name in names}
# CMake targets of each layer besides the one named after it.
TARGET_LAYER = dict({name: name for name in RANK}, kit_ndx="kit", helpsys="help", koral="dict", kor_lst="report")

SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)


def may_include(own, other):
    """May a file of layer `own` include a header of layer `other`?"""
    if own == other:
        return True
    return RANK[other] < RANK[own]


def sources(top):
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames[:] = sorted(d for d in dirnames if not d.startswith("build"))
        for f in sorted(filenames):
            if f.endswith(SOURCE_ENDINGS):
                yield os.path.join(dirpath, f)


def check_file(root, path, layer, test_headers, faults):
    """layer: the layer whose rule holds, or None for a program on top."""
    rel = os.path.relpath(path, root)
    here = os.path.dirname(path)
    with open(path, encoding="utf-8", errors="replace") as f:
        for lineno, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(1)
            where = f"{rel}:{lineno}"
            folder = name.split("/", 1)[0] if "/" in name else None
            if folder in RANK:
                if layer is not None and not may_include(layer, folder):
                    faults.append(f'{where}: layer {layer} includes "{name}" of layer {folder} above it')
                continue
            if not rel.startswith("src" + os.sep):
                # Outside src/: a header beside the file (or, in tests, a
                # fixture header elsewhere under tests/ by its bare name; in
                # tests and benches, one elsewhere in their own tree).
                target = os.path.realpath(os.path.join(here, name))
                tests = os.path.realpath(os.path.join(root, "tests")) + os.sep
                benches = os.path.realpath(os.path.join(root, "bench")) + os.sep
                own = target.startswith(tests) or (rel.startswith("bench" + os.sep) and target.startswith(benches))
                beside = os.path.exists(target) and (folder is None or own)
                if beside or (folder is None and rel.startswith("tests" + os.sep) and name in test_headers):
                    continue
            faults.append(f'{where}: does not name its folder from src/: "{name}"')


def check_links(root, layer, cmake, faults):
    rel = os.path.relpath(cmake, root)
    with open(cmake, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    for m in LINK.finditer(text):
        words = m.group(1).split()
        if not words:
            continue
        target_layer = TARGET_LAYER.get(words[0], layer)
        for lib in words[1:]:
            other = TARGET_LAYER.get(lib)
            if other is not None and not may_include(target_layer, other):
                faults.append(f"{rel}: {words[0]} (layer {target_layer}) links {lib} of layer {other} above it")


def check(root):
    faults = []
    test_headers = {os.path.basename(p) for p in sources(os.path.join(root, "tests")) if p.endswith(".h")}
    for layer in RANK:
        for top in ("src", "tests"):
            base = os.path.join(root, top, layer)
            if not os.path.isdir(base):
                continue
            for path in sources(base):
                check_file(root, path, layer, test_headers, faults)
            if top == "src":
                for dirpath, _, filenames in os.walk(base):
                    if "CMakeLists.txt" in filenames:
                        check_links(root, layer, os.path.join(dirpath, "CMakeLists.txt"), faults)
    for top in ("tools", "bench", "fuzz"):
        base = os.path.join(root, top)
        if os.path.isdir(base):
            for path in sources(base):
                check_file(root, path, None, test_headers, faults)
    # A folder under src/ that is no layer would escape every rule above.
    src = os.path.join(root, "src")
    if os.path.isdir(src):
        for d in sorted(os.listdir(src)):
            if os.path.isdir(os.path.join(src, d)) and d not in RANK:
                faults.append(f"src/{d}: not a layer; add it to the order in README.md and this script")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"layer guard: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
