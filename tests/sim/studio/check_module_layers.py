#!/usr/bin/env python3
"""Fails when the studio module carries code of the platform layer beyond the part it runs on:
everything that is one per process (the installed buses, device notices, the registry, the
module table) the module reaches through the loading program's layer, so a second copy of it in
the module would be state the program never sees.

check_module_layers.py MODULE ARCHIVE...
  MODULE   the loadable module
  ARCHIVE  the static libraries of the layer whose code must stay out of it
"""
import re
import subprocess
import sys

SYMBOL_LINE = re.compile(r"^[0-9a-fA-F]*\s+([A-Za-z])\s+(\S+)$")


def defined(path):
    result = subprocess.run(["nm", "--defined-only", path], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"nm {path} failed: {result.stderr}")
    return [m.groups() for m in map(SYMBOL_LINE.match, result.stdout.splitlines()) if m]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    module, archives = sys.argv[1], sys.argv[2:]
    # Strong definitions with external linkage are unique to their code; inline and template
    # code (weak) may be shared with the module's own.
    layer = {name for archive in archives for kind, name in defined(archive) if kind in "TDBR"}
    carried = sorted(name for _, name in defined(module) if name in layer)
    for name in carried[:20]:
        print(f"carries: {name}")
    if len(carried) > 20:
        print(f"... and {len(carried) - 20} more")
    if carried:
        sys.exit(1)
    print(f"{module}: none of the {len(layer)} symbols")


if __name__ == "__main__":
    main()
