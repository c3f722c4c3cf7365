#!/usr/bin/env python3
"""Fails when libtethrixsdk.so carries code of the simulators or fixture generators, or needs
the studio module to load: the studio is a module of its own that the library loads by name.

check_no_simulator.py LIBRARY ARCHIVE...
  LIBRARY  the shared library
  ARCHIVE  the static libraries of the simulators and generators
"""
import re
import subprocess
import sys

SYMBOL_LINE = re.compile(r"^[0-9a-fA-F]*\s+([A-Za-z])\s+(\S+)$")


def nm(*arguments):
    result = subprocess.run(["nm", *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"nm {' '.join(arguments)} failed: {result.stderr}")
    return [m.groups() for m in map(SYMBOL_LINE.match, result.stdout.splitlines()) if m]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    library, archives = sys.argv[1], sys.argv[2:]
    # Strong definitions with external linkage are unique to their code; inline and template
    # code (weak) may be shared with the library's own.
    simulator = {name for archive in archives for kind, name in nm("--defined-only", archive) if kind in "TDBR"}
    carried = sorted(name for _, name in nm("--defined-only", library) if name in simulator)

    dynamic = subprocess.run(["readelf", "-d", library], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    studio = [name for name in needed if "TethrixStudio" in name]

    for name in carried[:20]:
        print(f"carries simulator code: {name}")
    if len(carried) > 20:
        print(f"... and {len(carried) - 20} more")
    for name in studio:
        print(f"needs the studio module: {name}")
    if carried or studio:
        sys.exit(1)
    print(f"{library}: none of the {len(simulator)} simulator and generator symbols, no studio module needed")


if __name__ == "__main__":
    main()
