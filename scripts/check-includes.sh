#!/usr/bin/env python3
# Fails on an #include "dir/..." that points up the layering, or closes a
# cycle between the platform's own directories; one line per offending
# include. Run from anywhere: ./scripts/check-includes.sh
import os
import re
import sys

# Lowest first: a directory may include only itself and those before it.
LAYERS = ["platform", "text", "screen", "prompt", "files", "services", "input", "commands", "startup"]

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit(path):
    # The platform's directories are units of their own within its layer.
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def rank(path):
    top = path.split("/")[0]
    return LAYERS.index(top) if top in LAYERS else None


edges = {}  # (from unit, to unit) -> [(file, line number, included)]
for layer in LAYERS:
    for folder, _, names in os.walk(os.path.join(root, layer)):
        for name in sorted(names):
            if not name.endswith((".h", ".cc")):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    m = include.match(text)
                    if m and rank(m.group(1)) is not None and unit(path) != unit(m.group(1)):
                        edges.setdefault((unit(path), unit(m.group(1))), []).append(
                            (path, number, m.group(1)))

faults = []
for (source, target), places in edges.items():
    upward = rank(target) > rank(source)
    # Between units of one layer (the platform's): an edge whose reverse
    # is reachable closes a cycle.
    cycle = False
    if rank(target) == rank(source):
        seen, todo = set(), [target]
        while todo:
            u = todo.pop()
            if u == source:
                cycle = True
                break
            if u not in seen:
                seen.add(u)
                todo += [b for (a, b) in edges if a == u and rank(b) == rank(u)]
    if not (upward or cycle):
        continue
    for path, number, included in places:
        why = "points up" if upward else "closes a cycle"
        faults.append(f"{path}:{number}: includes {included}: {why} ({source} -> {target})")

for line in sorted(faults):
    print(line)
sys.exit(1 if faults else 0)
