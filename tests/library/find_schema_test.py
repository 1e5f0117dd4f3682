#!/usr/bin/env python3
"""Validates the documents of `tev --find --json` against
doc/tev-library-find.schema.json.

Usage: find_schema_test.py <tev binary> <source directory>

Imports the bundled examples (and a copy and a renamed copy) into a library
in a scratch directory, checks the schema against the draft 2020-12
meta-schema and the documents of a few searches against the schema, and
makes sure the schema refuses documents that break it.
"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

from jsonschema import Draft202012Validator

SEARCHES = [["name~"], ["copies>1"], ["algorithm=U5"], ["name=nothing like it"]]


def main():
    tev, source = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, "doc", "tev-library-find.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    failures = 0
    documents = []
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "programs")
        os.mkdir(folder)
        for name in ["f2_lead.syx", "f33_dual.syx", "u5_chorus_echo.syx", "u5_chorus_echo.lnk"]:
            shutil.copy(os.path.join(source, "examples", name), folder)
        shutil.copy(os.path.join(source, "examples", "f2_lead.syx"), os.path.join(folder, "copy.syx"))
        library = ["--library", os.path.join(work, "library.sqlite")]
        subprocess.run([tev] + library + ["--import", folder], check=True, capture_output=True)
        for terms in SEARCHES:
            args = [tev, "--json"] + library
            for term in terms:
                args += ["--find", term]
            run = subprocess.run(args, capture_output=True, check=False)
            if run.returncode != 0 or run.stderr:
                raise SystemExit(f"{' '.join(args)}: status {run.returncode}, {run.stderr!r}")
            document = json.loads(run.stdout.decode("utf-8"))
            documents.append(document)
            for error in validator.iter_errors(document):
                failures += 1
                print(f"{terms}: {list(error.absolute_path)}: {error.message}")
    if len(documents[0]["programs"]) != 3 or len(documents[1]["programs"]) != 1:
        failures += 1
        print(f"unexpected programs: {documents[0]['programs']}")

    broken = []
    for change in (lambda p: p.update(extra=1),
                   lambda p: p.update(number="1"),
                   lambda p: p.pop("sound"),
                   lambda p: p.update(sources=[]),
                   lambda p: p["sources"][0].update(position=0),
                   lambda p: p.update(algorithm="X9")):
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
