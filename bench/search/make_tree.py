#!/usr/bin/env python3
"""A reproducible folder tree for the search benchmark: FILES files in about
FOLDERS folders, with hidden files, dot folders and ___itemdata___ folders."""
import os
import random
import sys

root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(20240601)
words = ["ab", "invoice", "ebay", "photo", "scan", "report", "Abacus", "tab", "notes",
         "receipt", "amazon", "ali trip", "draft", "final", "copy", "backup", "x", "y"]
paths = [root]
while len(paths) < folders:
    parent = rng.choice(paths)
    kind = rng.random()
    name = (".cache%d" % len(paths)) if kind < 0.02 else \
           ("___itemdata___" if kind < 0.07 else "folder %d %s" % (len(paths), rng.choice(words)))
    path = os.path.join(parent, name)
    if path in paths:
        continue
    os.makedirs(path, exist_ok=True)
    paths.append(path)
for i in range(files):
    folder = paths[i % len(paths)]
    name = "%s %s %d%s" % (rng.choice(words), rng.choice(words), i,
                           rng.choice([".pdf", ".jpg", ".txt", ".png", ""]))
    if rng.random() < 0.03:
        name = "." + name
    with open(os.path.join(folder, name), "w"):
        pass
