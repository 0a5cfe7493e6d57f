#!/usr/bin/python3
"""Validates model files against the model schema with Debian's python3-jsonschema (draft 2020-12),
as a second validator beside the editor's language service.

Usage: schema_errors.py SCHEMA MODEL... ; prints {MODEL: [{"path": [...], "message": "..."}]} as JSON,
the path of each error being where in the model it stands (keys and list indexes). Exit 2 when the
schema itself is not a valid draft 2020-12 schema."""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.Draft202012Validator
    try:
        validator_class.check_schema(schema)
    except jsonschema.exceptions.SchemaError as e:
        print(f"the schema is not valid: {e.message}", file=sys.stderr)
        return 2
    validator = validator_class(schema)
    out = {}
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            model = json.load(f)
        out[path] = [{"path": list(e.absolute_path), "message": e.message}
                     for e in sorted(validator.iter_errors(model), key=lambda e: list(map(str, e.absolute_path)))]
    json.dump(out, sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
