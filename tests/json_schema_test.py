#!/usr/bin/env python3
"""Validates the documents of `tev --json` against doc/tev-program.schema.json.

Usage: json_schema_test.py <tev binary> <source directory>

Converts the bundled examples and the golden listings' rich inputs (with and
without side files, under -n) in a scratch directory, and a bank of the
examples with `--all --json` (with and without the link table, so that one
program cannot be converted); checks the schema against the draft 2020-12
meta-schema and every document against the schema, and makes sure the schema
refuses documents that break it.
"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

CASES = [
    # (files copied from the source tree, arguments)
    (["examples/f2_lead.syx", "examples/f2_lead.aut", "examples/f2_lead.txt",
      "examples/f2_lead.rig", "examples/f2_lead.use"], ["f2_lead.syx"]),
    (["examples/f2_lead.syx"], ["-n", "f2_lead.syx"]),
    (["examples/f33_dual.syx"], ["f33_dual.syx"]),
    (["examples/u5_chorus_echo.syx", "examples/u5_chorus_echo.lnk"],
     ["u5_chorus_echo.syx", "u5_chorus_echo.lnk"]),
    (["tests/golden/inputs/data_error.syx"], ["data_error.syx"]),
    (["tests/golden/inputs/markup_name.syx"], ["markup_name.syx"]),
    (["tests/golden/inputs/zarnel_controllers.syx"], ["zarnel_controllers.syx"]),
    (["tests/golden/inputs/user_dual.syx", "tests/golden/inputs/user_dual.lnk"],
     ["-a", "user_dual.syx", "user_dual.lnk"]),
]


# A backup as a capture tool saves it: the examples with short messages and
# the link table between them, the F2 twice, and last the F33 without its
# closing 0xF7 (a truncated message).
REQUEST = bytes([0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7])
BANK_PIECES = [REQUEST, "examples/f2_lead.syx", "examples/u5_chorus_echo.lnk",
               "examples/u5_chorus_echo.syx", REQUEST, "examples/f2_lead.syx",
               "examples/f33_dual.syx"]
BANK_CASES = [
    # (arguments after --all, status)
    (["bank.syx", "u5_chorus_echo.lnk"], 0),
    (["-n", "bank.syx"], 1),
]


def write_bank(source, work):
    data = b""
    for piece in BANK_PIECES:
        if isinstance(piece, bytes):
            data += piece
        else:
            with open(os.path.join(source, piece), "rb") as f:
                data += f.read()
    assert data.endswith(b"\xf7")
    with open(os.path.join(work, "bank.syx"), "wb") as f:
        f.write(data[:-1])


def convert(tev, source, files, args, status=0, bank=False):
    with tempfile.TemporaryDirectory() as work:
        for f in files:
            shutil.copy(os.path.join(source, f), work)
        if bank:
            write_bank(source, work)
        run = subprocess.run([tev, "--json"] + args, cwd=work, capture_output=True, check=False)
    if run.returncode != status or (status == 0 and run.stderr):
        raise SystemExit(f"tev --json {' '.join(args)}: status {run.returncode}, {run.stderr!r}")
    return json.loads(run.stdout.decode("utf-8"))


def main():
    tev, source = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, "doc", "tev-program.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)

    failures = 0
    documents = []
    runs = [(files, args, 0, False) for files, args in CASES]
    runs += [(["examples/u5_chorus_echo.lnk"], ["--all"] + args, status, True)
             for args, status in BANK_CASES]
    for files, args, status, bank in runs:
        document = convert(tev, source, files, args, status, bank)
        documents.append(document)
        for error in validator.iter_errors(document):
            failures += 1
            print(f"{' '.join(args)}: {list(error.absolute_path)}: {error.message}")

    # The bank's programs in file order, marked; without the link table the
    # U5 program is there with its messages.
    marks = [(p["position"], p["name"], p["truncated"], p["sameAs"], "messages" in p)
             for p in documents[len(CASES) + 1]["programs"]]
    expected = [(1, "Shimmer Lead", False, None, False), (2, "Chorus Echo", False, None, True),
                (3, "Shimmer Lead", False, 1, False), (4, "Wide Stereo Echo", True, None, False)]
    if marks != expected:
        failures += 1
        print(f"bank programs {marks}")

    # The schema must bite: an unknown key, a wrong type and a missing key.
    broken = []
    for change in (lambda p: p.update(extra=1),
                   lambda p: p["modules"][0]["parameters"][0].update(words="1"),
                   lambda p: p["modules"][0].pop("chip"),
                   lambda p: p.pop("position"),
                   lambda p: p.update(sameAs=0),
                   lambda p: p.update(messages=[])):
        document = copy.deepcopy(documents[0])
        change(document["programs"][0])
        broken.append(document)
    # A program that could not be converted has no modules, and says why.
    for change in (lambda p: p.update(modules=[]),
                   lambda p: p.update(messages=[]),
                   lambda p: p["messages"][0].update(kind="other")):
        document = copy.deepcopy(documents[-1])
        change(document["programs"][1])
        broken.append(document)
    for document in broken:
        if validator.is_valid(document):
            failures += 1
            print("the schema accepts a broken document")

    if failures:
        print(f"{failures} failures")
        return 1
    print(f"{len(documents)} documents valid")
    return 0


if __name__ == "__main__":
    sys.exit(main())
