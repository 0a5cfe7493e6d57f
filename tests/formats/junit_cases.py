#!/usr/bin/python3
"""Reads JUnit XML files with Debian's python3-junitparser, as a CI server's test dashboard would.

Usage: junit_cases.py FILE... ; prints {FILE: {"tests": N, "failures": N, "errors": N, "skipped": N,
"suites": [{"name", "tests", "failures", "skipped", "properties": {...}, "cases": [{"name", "classname",
"time", "result": "pass" | "failure" | "skipped" | "error", "type", "message", "text"}]}]}} as JSON.
Exit 1 when a file does not parse."""
import json
import sys

from junitparser import Error, Failure, JUnitXml, Skipped


def outcome(case):
    for r in case.result:
        kind = ("failure" if isinstance(r, Failure) else "error" if isinstance(r, Error)
                else "skipped" if isinstance(r, Skipped) else "other")
        return kind, r.type, r.message, r.text
    return "pass", None, None, None


def main():
    out = {}
    for path in sys.argv[1:]:
        try:
            xml = JUnitXml.fromfile(path)
        except Exception as e:  # the parser's own error: the file is not JUnit XML
            print(f"{path}: {e}", file=sys.stderr)
            return 1
        suites = []
        for suite in xml:
            cases = []
            for case in suite:
                result, kind, message, text = outcome(case)
                cases.append({"name": case.name, "classname": case.classname, "time": case.time,
                              "result": result, "type": kind, "message": message, "text": text})
            props = {p.name: p.value for p in suite.properties()}
            suites.append({"name": suite.name, "tests": suite.tests, "failures": suite.failures,
                           "errors": suite.errors, "skipped": suite.skipped, "properties": props,
                           "cases": cases})
        out[path] = {"tests": xml.tests, "failures": xml.failures, "errors": xml.errors,
                     "skipped": xml.skipped, "suites": suites}
    json.dump(out, sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
