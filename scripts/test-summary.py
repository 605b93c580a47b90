#!/usr/bin/env python3
"""Sums the GoogleTest XML reports of one test run into a closing line: 'LABEL: N passed, N failed'."""
import glob
import sys
import xml.etree.ElementTree as ET

label, folder = sys.argv[1], sys.argv[2]
passed = failed = skipped = 0
for path in sorted(glob.glob(f"{folder}/*.xml")):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError:
        print(f"{path}: unreadable report (the program did not finish)")
        failed += 1
        continue
    for case in root.iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1
line = f"{label}: {passed} passed, {failed} failed"
if skipped:
    line += f", {skipped} skipped"
print(line)
