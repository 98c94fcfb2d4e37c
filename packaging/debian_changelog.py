#!/usr/bin/env python3
"""Writes NEWS.md as a Debian changelog, the form a native package's
/usr/share/doc/PACKAGE/changelog.gz must take:
   debian_changelog.py NEWS.md PACKAGE "NAME <ADDRESS>" > changelog"""
import datetime
import re
import sys

news, package, maintainer = sys.argv[1], sys.argv[2], sys.argv[3]
entries = []
for line in open(news, encoding="utf-8"):
    line = line.rstrip("\n")
    heading = re.match(r"^## (\S+) \((\d{4})-(\d{2})-(\d{2})\)$", line)
    if heading:
        version, *date = heading.groups()
        entries.append((version, datetime.date(*map(int, date)), []))
    elif entries and line.startswith("- "):
        entries[-1][2].append(line[2:])
    elif entries and line.startswith("  ") and entries[-1][2]:
        entries[-1][2][-1] += " " + line.strip()

out = []
for index, (version, date, items) in enumerate(entries):
    # Releases of one day follow each other an hour apart, the newest last.
    hour = sum(1 for older in entries[index + 1:] if older[1] == date)
    out.append(f"{package} ({version}) unstable; urgency=medium\n")
    for item in items:
        words, text = item.replace("`", "").split(), "  *"
        for word in words:  # wrapped at 80 columns
            if len(text) + 1 + len(word) > 79:
                out.append(text)
                text = "   "
            text += " " + word
        out.append(text)
    stamp = date.strftime("%a, %d %b %Y") + f" {hour:02d}:00:00 +0000"
    out.append(f"\n -- {maintainer}  {stamp}\n")
sys.stdout.write("\n".join(out))
