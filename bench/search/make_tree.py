#!/usr/bin/env python3
"""A reproducible folder tree for the search benchmark: FILES files in about
FOLDERS folders, with hidden files, dot folders and ___itemdata___ folders;
with NOTES, that many of the files get a note (most with a storage location)
in their folder's ___itemdata___ folder."""
import os
import random
import sys

root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
notes = int(sys.argv[4]) if len(sys.argv) > 4 else 0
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
made = []
for i in range(files):
    folder = paths[i % len(paths)]
    name = "%s %s %d%s" % (rng.choice(words), rng.choice(words), i,
                           rng.choice([".pdf", ".jpg", ".txt", ".png", ""]))
    if rng.random() < 0.03:
        name = "." + name
    with open(os.path.join(folder, name), "w"):
        pass
    if "___itemdata___" not in folder and "/." not in folder[len(root):]:
        made.append((folder, name))

# The notes come from a generator of their own, so that the files stay those of a tree without notes.
note_rng = random.Random(20261215)
note_words = ["winter", "clothes", "spare", "key", "broken", "hinge", "cable", "charger", "manual",
              "receipt", "warranty", "box", "blue", "red", "left", "shelf", "top", "drawer"]
locations = ["Garage", "Shed", "Kitchen", "Bedroom", "Attic"]
for folder, name in note_rng.sample(made, min(notes, len(made))):
    base = name[:name.rfind(".")] if "." in name else name
    data = os.path.join(folder, "___itemdata___")
    os.makedirs(data, exist_ok=True)
    lines = [" ".join(note_rng.choice(note_words) for _ in range(note_rng.randint(2, 8)))
             for _ in range(note_rng.randint(1, 4))]
    if note_rng.random() < 0.8:
        lines.append("Loc:" + note_rng.choice(locations))
    with open(os.path.join(data, base + ".txt"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
