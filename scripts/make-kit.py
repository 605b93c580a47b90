#!/usr/bin/env python3
"""Writes the authors' kit: a zip whose bytes depend only on the files put in it.

Usage: make-kit.py OUTPUT.zip FOLDER NAME=PATH...

Each PATH goes into the zip as FOLDER/NAME, together with FOLDER/SHA256SUMS over all of them. The
entries are in sorted order, dated SOURCE_DATE_EPOCH (the commit's time), with fixed permissions
(0755 for programs and scripts, 0644 otherwise) and one compression level, so that the same files
give the same zip on any machine and at any time.
"""
import hashlib
import os
import sys
import time
import zipfile

# The earliest date that a zip entry can carry.
ZIP_EPOCH = 315532800  # 1980-01-01T00:00:00Z


def entry(name, stamp, executable):
    info = zipfile.ZipInfo(name, date_time=time.gmtime(stamp)[:6])
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3  # Unix, so that the permissions below are what unzip applies
    mode = 0o755 if executable else 0o644
    info.external_attr = (0o100000 | mode) << 16
    return info


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    output, folder = sys.argv[1], sys.argv[2]
    files = {}
    for pair in sys.argv[3:]:
        name, sep, path = pair.partition("=")
        if not sep or not name or name in files:
            sys.exit(f"make-kit: bad or repeated entry '{pair}'")
        with open(path, "rb") as f:
            files[name] = f.read()
    if "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit("make-kit: SOURCE_DATE_EPOCH is not set (the commit's time: git log -1 --format=%ct)")
    stamp = max(int(os.environ["SOURCE_DATE_EPOCH"]), ZIP_EPOCH)

    sums = "".join(f"{hashlib.sha256(files[n]).hexdigest()}  {n}\n" for n in sorted(files))
    files["SHA256SUMS"] = sums.encode()
    with zipfile.ZipFile(output, "w") as kit:
        for name in sorted(files):
            data = files[name]
            executable = name.endswith(".exe") or data.startswith(b"\x7fELF") or data.startswith(b"#!")
            kit.writestr(entry(f"{folder}/{name}", stamp, executable), data, compresslevel=9)


if __name__ == "__main__":
    main()
