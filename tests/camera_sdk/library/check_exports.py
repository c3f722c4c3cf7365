#!/usr/bin/env python3
"""Compares the dynamic symbols of libtethrixsdk.so with the names it must export.

check_exports.py LIBRARY CORE NAMES
  LIBRARY  the shared library
  CORE     the static core archive it wraps
  NAMES    the exported C names, one a line
"""
import re
import subprocess
import sys

SYMBOL_LINE = re.compile(r"^([0-9a-fA-F]+) ([TtDdBbRrVvWwuU]) (\S+)$")
CLASS_PATTERN = re.compile(r"^_(ZN|ZNK|ZTV|ZTI|ZTS)(10ProTethrix|13CindraTethrix)")
DIRECTORY_FUNCTIONS = {"DCGetDirEntries", "DCGetWorkingDir", "DCSetWorkingDir"}
VERSION_TEXT = b"RVK_SDKversion 02.01.02. 01.028"
ABSTRACT_CLASSES = {"ProTethrix"}

# Every member of the two classes that clients call: constructors, destructors, assignment,
# the commands and the class-wide camera list.
CLASS_MEMBERS = {
    "ProTethrix": ["C1E", "D1E", "aSE", "CountCameras", "GetCamera", "Inquiry", "Open", "Read",
                   "Write", "Close", "Get", "Set", "Execute", "ExecuteAsync", "CloseManager",
                   "Delay", "CreateCamera", "RemoveCamera", "GetFirstCamera",
                   "FindCameraByDriverID", "GetUnsolicitedStatus", "ValidateCameraHandle"],
    "CindraTethrix": ["C1E", "D1E", "aSE", "LookForCameraEvents", "Initialize", "CloseManager",
                      "DetermineOS", "InitializeInterface", "CreateConnectionWindow",
                      "FindDrivers", "MapDrivers", "HandleDeviceAdded", "HandleDeviceRemoved"],
}


def defined_symbols(path, dynamic):
    """(address, type, name) of every defined text or data symbol."""
    flags = ["-D", "--defined-only"] if dynamic else ["--defined-only"]
    result = subprocess.run(["nm", *flags, path], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"nm failed on {path}")
    symbols = []
    for line in result.stdout.splitlines():
        match = SYMBOL_LINE.match(line)
        if match:
            symbols.append(match.groups())
    return symbols


def printable_runs(data):
    """The runs of printable characters in a binary, as `strings` would list them."""
    return set(re.findall(rb"[\x20-\x7e]{4,}", data))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    library, core_archive, names_file = sys.argv[1:]
    dynamic = defined_symbols(library, True)
    exported = {name for _, _, name in dynamic}
    core = {name for _, _, name in defined_symbols(core_archive, False)}
    with open(names_file, encoding="utf-8") as f:
        wanted = [line.strip() for line in f if re.fullmatch(r"DC[A-Za-z0-9]+", line.strip())]
    wanted_set = set(wanted)
    failures = []

    unexpected = sorted(n for n in exported if n not in wanted_set and not CLASS_PATTERN.match(n))
    hidden = [n for n in wanted if n not in exported and n in core]
    pending = [n for n in wanted if n not in exported and n not in core]

    for cls in CLASS_MEMBERS:
        tag = f"{len(cls)}{cls}"
        if any(tag in n for n in exported):
            continue
        if any(n.startswith(f"_ZN{tag}") for n in core):
            hidden.append(f"class {cls}")
        else:
            pending.append(f"class {cls}")

    # The C names are 81 functions: the three old directory functions share one body.
    c_functions = [(addr, name) for addr, kind, name in dynamic
                   if kind in "TtWw" and re.fullmatch(r"DC[A-Za-z0-9]+", name)]
    addresses = {addr for addr, _ in c_functions}
    directory_addresses = {addr for addr, name in c_functions if name in DIRECTORY_FUNCTIONS}
    print(f"-- {len(addresses)} functions")
    if len(directory_addresses) != 1:
        failures.append(f"DCGetDirEntries, DCGetWorkingDir and DCSetWorkingDir are "
                        f"{len(directory_addresses)} functions, not one")
    if len(c_functions) != 83 or len(addresses) != 81:
        failures.append(f"the library exports {len(c_functions)} C names in {len(addresses)} "
                        f"functions, not 83 in 81")

    # The version text travels in the library's data.
    with open(library, "rb") as f:
        if VERSION_TEXT not in printable_runs(f.read()):
            failures.append("the library carries no version text")

    exported_text = " ".join(sorted(exported))
    missing_members = []
    for cls, members in CLASS_MEMBERS.items():
        if f"class {cls}" in pending:
            continue
        tag = f"{len(cls)}{cls}"
        for member in members:
            if member in ("C1E", "D1E", "aSE"):
                fragments = [f"{tag}{member}"]
                if member == "C1E" and cls in ABSTRACT_CLASSES:
                    # An abstract class is never a complete object: callers construct it as a
                    # base (C2), and clang emits no complete-object constructor for it at all.
                    fragments.append(f"{tag}C2E")
            else:
                fragments = [f"{tag}{len(member)}{member}E"]
            if not any(fragment in exported_text for fragment in fragments):
                missing_members.append(f"{cls}::{member}")
        for table in ("ZTV", "ZTI"):
            if f"_{table}{tag}" not in exported:
                missing_members.append(f"{table} of {cls}")
    if missing_members:
        failures.append(f"class members not exported: {missing_members}")

    print(f"-- {len(wanted)} names listed")
    if unexpected:
        failures.append(f"exported but not part of the interface: {unexpected}")
    if hidden:
        failures.append(f"built but not exported: {hidden}")
    if pending:
        failures.append(f"listed but without code: {pending}")
    for failure in failures:
        print(f"CheckExports: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
