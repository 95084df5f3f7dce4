#!/usr/bin/env python3
"""Writes content/art/thumbs.tsv: for each page, the pictures a reader sees a few seconds
into its most telling part, with their places on a 2048 x 1536 screen, from a headless
read's display tree. The content generator composes the page-map thumbnails from it.

    tools/thumblayout/thumb_layout.py build/app/orbelune > content/art/thumbs.tsv
"""
import json
import re
import subprocess
import sys

app = sys.argv[1]
# The part whose view stands for the page (1 unless named here).
parts = {"1": 2, "4": 3, "13": 4, "17": 3, "20": 1}
# How long into the part (the title page is left soon after it shows).
after = {"title": 1300}
trace = subprocess.run([app, "--headless", "--autoplay", "--seed", "1", "--until", "380000", "--trace", "-"],
                       capture_output=True, text=True).stdout
times = {}
seen = set()
for line in trace.splitlines():
    if '"ev":"part"' not in line:
        continue
    e = json.loads(line)
    key = (e["page"], e["n"])
    if key in seen:
        break
    seen.add(key)
    want = parts.get(e["page"], 1)
    if e["n"] == want:
        times[e["page"]] = int(e["t"]) + after.get(e["page"], 2500)
pages = [p for p in ["title"] + [str(i) for i in range(1, 21)] if p in times]
script = "".join(f"{times[p]} dump-tree\n" for p in pages)
with open("/tmp/thumb_layout.script", "w") as f:
    f.write(script)
out = subprocess.run([app, "--headless", "--autoplay", "--seed", "1", "--script", "/tmp/thumb_layout.script"],
                     capture_output=True, text=True).stdout
dumps = [json.loads(l) for l in out.splitlines() if l.startswith("{")]

print("# Page-map thumbnails: the pictures of each page as a reader sees them, back to front, on a")
print("# 2048 x 1536 screen: page, picture, centre x, centre y, width, height (negative: mirrored), alpha.")
print("# Written by tools/thumblayout/thumb_layout.py from a headless read.")


def walk(n, m, alpha, page, rows):
    # m = (a, b, c, d, tx, ty): x' = a x + c y + tx, y' = b x + d y + ty (no rotation kept)
    if not n.get("visible", True):
        return
    a = alpha * n.get("alpha", 1)
    if a <= 0.02:
        return
    sx, sy = n.get("xScale", 1), n.get("yScale", 1)
    x, y = n.get("x", 0), n.get("y", 0)
    # A group scales its children about its own point; children keep their parent's coordinates.
    cx = m[0] * x + m[4]
    cy = m[3] * y + m[5]
    if n.get("kind") == "image" and "file" in n:
        f = re.sub(r".*/assets/", "", n["file"])
        f = re.sub(r"(@2)?\.png$", "", f)
        if f.startswith("images/") and not f.startswith(("images/gui/", "images/com/smoke", "images/com/leaf")):
            rows.append((page, f, cx, cy, n["width"] * m[0] * sx, n["height"] * m[3] * sy, a))
    mm = (m[0] * sx, 0, 0, m[3] * sy, cx - m[0] * sx * x, cy - m[3] * sy * y)
    for c in n.get("children", []):
        walk(c, mm, a, page, rows)


for d, p in zip(dumps, pages):
    rows = []
    walk(d, (1, 0, 0, 1, 0, 0), 1, p, rows)
    for r in rows:
        print(f"{r[0]}\t{r[1]}\t{r[2]:.0f}\t{r[3]:.0f}\t{r[4]:.0f}\t{r[5]:.0f}\t{r[6]:.2f}")
