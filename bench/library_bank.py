#!/usr/bin/env python3
"""Writes a bank of N distinct programs for the library's benchmark: the
dump given (the example F2) with its delay and its chorus level varied, the
i-th program (from FIRST) with a delay of i mod 25,600 milliseconds.

Usage: library_bank.py <tev> <dump> <N> <FIRST> <out>"""
import json, subprocess, sys
tev, dump, n, first, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
doc = json.loads(subprocess.run([tev, "--json", "-n", dump], check=True, capture_output=True).stdout)
offsets = {}
for m in doc["programs"][0]["modules"]:
    for p in m["parameters"]:
        offsets[(m["shortName"], p["title"])] = p["offset"]
delay, level = offsets[("Dly2", "Delay")], offsets[("4PCho", "Level")]
base = bytearray(open(dump, "rb").read())
def word(v):
    return bytes([(v >> 7) & 1, v & 0x7F])
with open(out, "wb") as f:
    for i in range(first, first + n):
        b = bytearray(base)
        ms, lv = i % 25600, (i // 25600) % 101
        b[delay:delay + 4] = word(ms // 100) + word(ms % 100)
        b[level:level + 2] = word(lv)
        f.write(b)
