#!/usr/bin/env python3
"""Fails when includes run against the layers or in a cycle between folders.

Layers, lowest first: engine, game, sim, client. A layer includes only itself and those below
it. Inside a layer, folders (engine/nav, game/stacks, ...) must include each other one way: any
cycle between two or more folders is reported with the include lines that close it.
"""
import os
import re
import sys
from collections import defaultdict

LAYERS = ["engine", "game", "sim", "client"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def scan(root):
    edges = defaultdict(set)
    where = {}
    for layer in LAYERS:
        for dirpath, _, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".hpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(1).split("/")[0] not in LAYERS:
                            continue
                        src, dst = folder_of(path), folder_of(m.group(1))
                        if src != dst:
                            edges[src].add(dst)
                            where.setdefault((src, dst), f"{path}:{lineno} includes {m.group(1)}")
    return edges, where


def strongly_connected(edges):
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]
    nodes = sorted(set(edges) | {d for ds in edges.values() for d in ds})

    def visit(v):
        # Iterative Tarjan: the folder graph is small, but recursion limits are not ours to tune.
        work = [(v, iter(sorted(edges.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(edges.get(w, ())))))
                    advanced = True
                    break
                if w in on:
                    low[node] = min(low[node], index[w])
            if advanced:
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

    for n in nodes:
        if n not in index:
            visit(n)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    edges, where = scan(root)
    problems = []
    for (src, dst), line in sorted(where.items()):
        if LAYERS.index(dst.split("/")[0]) > LAYERS.index(src.split("/")[0]):
            problems.append(f"layer: {line}")
    for comp in strongly_connected(edges):
        members = set(comp)
        lines = [where[(s, d)] for (s, d) in sorted(where) if s in members and d in members]
        problems.append("cycle between " + ", ".join(comp) + ":\n    " + "\n    ".join(lines))
    for p in problems:
        print(p)
    if problems:
        print(f"check_includes: {len(problems)} problem(s)")
        return 1
    print("check_includes: layers and folders include one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
