#!/usr/bin/env python3
"""Zips a folder so that the same files give the same bytes: names sorted,
times from SOURCE_DATE_EPOCH (else 1980-01-01), no owners, mode 0644.
   deterministic_zip.py OUTPUT.zip FOLDER [NAME_IN_ZIP]"""
import os
import sys
import time
import zipfile

output, folder = sys.argv[1], sys.argv[2]
top = sys.argv[3] if len(sys.argv) > 3 else os.path.basename(os.path.normpath(folder))
epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
stamp = time.gmtime(max(epoch, 315532800))[:6]
names = sorted(
    os.path.relpath(os.path.join(root, name), folder)
    for root, _, files in os.walk(folder)
    for name in files
)
os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in names:
        entry = zipfile.ZipInfo(top + "/" + name.replace(os.sep, "/"), stamp)
        entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(folder, name), "rb") as source:
            archive.writestr(entry, source.read(), compresslevel=9)
