#!/usr/bin/env python3
"""Validates the documents of `tev --json` against doc/tev-program.schema.json.

Usage: json_schema_test.py <tev binary> <source directory>

Converts the bundled examples and the golden listings' rich inputs (with and
without side files, under -n) in a scratch directory, checks the schema
against the draft 2020-12 meta-schema and every document against the schema,
and makes sure the schema refuses documents that break it.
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


def convert(tev, source, files, args):
    with tempfile.TemporaryDirectory() as work:
        for f in files:
            shutil.copy(os.path.join(source, f), work)
        run = subprocess.run([tev, "--json"] + args, cwd=work, capture_output=True, check=False)
    if run.returncode != 0 or run.stderr:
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
    for files, args in CASES:
        document = convert(tev, source, files, args)
        documents.append(document)
        for error in validator.iter_errors(document):
            failures += 1
            print(f"{' '.join(args)}: {list(error.absolute_path)}: {error.message}")

    # The schema must bite: an unknown key, a wrong type and a missing key.
    broken = []
    for change in (lambda p: p.update(extra=1),
                   lambda p: p["modules"][0]["parameters"][0].update(words="1"),
                   lambda p: p["modules"][0].pop("chip")):
        document = copy.deepcopy(documents[0])
        change(document["programs"][0])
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
