#!/usr/bin/env python3
"""Fails when includes run against the layers or in a cycle between folders.

Layers, lowest first: engine, game, sim, then client and headless (two programs side by side). A
layer includes only itself and those below it. Inside a layer, folders (game/stacks, sim, ...)
must include each other one way, and the layer's bottom folder (engine/core, game/core) includes
no other folder of its layer. Any offence is printed with the include lines that make it.

The engine is the one allowance: its folders are checked as one layer, because the app owns every
service and the services reach the running app. Only its bottom rule holds inside it.
"""
import os
import re
import sys
from collections import defaultdict

RANK = {"engine": 0, "game": 1, "sim": 2, "client": 3, "headless": 3}
BOTTOM = {"engine": "engine/core", "game": "game/core"}
ONE_NODE = {"engine"}
SOURCES = (".cpp", ".hpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def layer_of(folder):
    return folder.split("/")[0]


def scan(root):
    """Every include between two folders: (from folder, to folder) -> ["file:line includes x"]."""
    lines = defaultdict(list)
    for layer in sorted(RANK):
        for dirpath, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(1).split("/")[0] not in RANK:
                            continue
                        src, dst = folder_of(path), folder_of(m.group(1))
                        if src != dst:
                            lines[(src, dst)].append(f"{path}:{lineno} includes {m.group(1)}")
    return lines


def strongly_connected(edges):
    """Groups of two or more nodes that reach each other (iterative Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    nodes = sorted(set(edges) | {d for ds in edges.values() for d in ds})

    def enter(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        return (v, iter(sorted(edges.get(v, ()))))

    for start in nodes:
        if start in index:
            continue
        work = [enter(start)]
        while work:
            node, it = work[-1]
            child = next((w for w in it if w not in index or w in on), None)
            if child is not None:
                if child in index:
                    low[node] = min(low[node], index[child])
                else:
                    work.append(enter(child))
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))
    return sorted(out)


def check(root):
    """The problems of the tree at root, each a heading followed by its include lines."""
    lines = scan(root)
    problems = []
    for (src, dst), where in sorted(lines.items()):
        ls, ld = layer_of(src), layer_of(dst)
        if ls != ld and RANK[ld] >= RANK[ls]:
            problems.append(f"layer: {ls} includes {ld}:\n    " + "\n    ".join(where))
        elif ls == ld and BOTTOM.get(ls) == src:
            problems.append(f"bottom: {src} includes {dst}:\n    " + "\n    ".join(where))

    def node(folder):
        return layer_of(folder) if layer_of(folder) in ONE_NODE else folder

    # Between layers the rank decides; cycles are looked for inside each layer.
    edges = defaultdict(set)
    for src, dst in lines:
        if layer_of(src) == layer_of(dst) and node(src) != node(dst):
            edges[node(src)].add(node(dst))
    for comp in strongly_connected(edges):
        members = set(comp)
        closing = [w for (s, d), ws in sorted(lines.items())
                   if layer_of(s) == layer_of(d) and node(s) in members and node(d) in members for w in ws]
        problems.append("cycle between " + ", ".join(comp) + ":\n    " + "\n    ".join(closing))
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_includes: {len(problems)} problem(s)")
        return 1
    print("check_includes: layers and folders include one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
