#!/usr/bin/env python3
"""Writes the distinct path data ("d") of the library's files into a folder, one a file:
the seed corpus of the path-data fuzz harness.

    extract_paths.py OUT_DIR LIBRARY_FILE...
"""
import hashlib
import json
import os
import sys


def paths(value):
    if isinstance(value, dict):
        for key, item in value.items():
            if key == "d" and isinstance(item, str):
                yield item
            else:
                yield from paths(item)
    elif isinstance(value, list):
        for item in value:
            yield from paths(item)


def main():
    out, files = sys.argv[1], sys.argv[2:]
    os.makedirs(out, exist_ok=True)
    seen = set()
    for name in files:
        with open(name, encoding="utf-8") as f:
            for d in paths(json.load(f)):
                if d in seen:
                    continue
                seen.add(d)
                digest = hashlib.sha1(d.encode()).hexdigest()[:16]
                with open(os.path.join(out, digest), "w", encoding="utf-8") as o:
                    o.write(d)
    print(f"{len(seen)} paths written to {out}")


main()
