#!/usr/bin/env python3
"""Lists the mutable globals of static libraries and holds them to the allowed list.

A mutable global is an object in a writable data section of an object file: .data, .bss
and their thread-local kin .tdata and .tbss (a thread_local cache is state like any other:
one per thread, which for the game's one thread is one per process). Relocated constants
(.data.rel.ro) and read-only data are not. Guard variables go with the static they guard.
What is found is named by its demangled symbol, a file's own (local) symbol as "FILE.o:SYMBOL"
(two files may each have a g_current of their own); an entry of the list matches it whole,
"*" standing for any run of characters (nothing else is special: names hold brackets).

Usage: list_globals.py --list FILE LIB=ARCHIVE... [--print]
Fails (exit 1) when a global matches no entry of its library, when an entry matches
nothing (the list stays the short one: a global that went takes its entry with it), or
when an entry has no reason. Exit 2 on a bad list or a missing archive. An entry whose
reason starts with "library header:" (a static a library's header puts in every object that
includes it) may match nothing: optimised builds fold it away.
"""
import argparse
import re
import subprocess
import sys

MUTABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\..*)?$")
LINE = re.compile(r"^[0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+ (.*)$")


def globals_of(archive):
    try:
        out = subprocess.run(["objdump", "-t", "-C", archive], check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"list_globals: cannot read {archive}: {e}")
    found, member = set(), "?"
    for line in out.splitlines():
        m = re.match(r"^(\S+\.o):\s+file format", line)
        if m:
            member = m.group(1)
            continue
        m = LINE.match(line)
        if not m:
            continue
        flags, section, name = m.groups()
        if not MUTABLE.match(section) or section.startswith(".data.rel.ro"):
            continue
        if flags[6] in "df" or flags[5] == "d":  # section, file and debugging symbols
            continue
        if name.startswith(".hidden "):
            name = name[len(".hidden "):]
        if name.startswith(("guard variable for ", "DW.ref.", "__")) or name.startswith("."):
            continue
        found.add(f"{member}:{name}" if flags[0] == "l" else name)
    return found


def read_list(path):
    entries = []
    try:
        text = open(path, encoding="utf-8").read()
    except OSError as e:
        sys.exit(f"list_globals: cannot read the allowed list {path}: {e}")
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 1)
        if len(parts) < 2 or "|" not in parts[1]:
            print(f"{path}:{number}: expected 'LIB PATTERN | reason', not: {raw}", file=sys.stderr)
            sys.exit(2)
        lib = parts[0]
        pattern, reason = (s.strip() for s in parts[1].split("|", 1))
        regex = re.compile("".join(".*" if part == "*" else re.escape(part) for part in re.split(r"(\*)", pattern)))
        entries.append({"lib": lib, "pattern": pattern, "regex": regex, "reason": reason, "line": number, "used": False})
    return entries


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", required=True)
    ap.add_argument("--print", action="store_true", help="print every global found with the entry it matches")
    ap.add_argument("libs", nargs="+", metavar="LIB=ARCHIVE")
    args = ap.parse_args()
    entries = read_list(args.list)
    failures = []
    for entry in entries:
        if not entry["reason"]:
            failures.append(f"{args.list}:{entry['line']}: {entry['pattern']} has no reason")
    checked = set()
    for named in args.libs:
        lib, _, archive = named.partition("=")
        if not archive:
            sys.exit(f"list_globals: expected LIB=ARCHIVE, not {named}")
        checked.add(lib)
        mine = [e for e in entries if e["lib"] in (lib, "both")]
        for symbol in sorted(globals_of(archive)):
            match = next((e for e in mine if e["regex"].fullmatch(symbol)), None)
            if args.print:
                print(f"{lib} {symbol}" + (f"  <- line {match['line']}" if match else "  <- NOT ALLOWED"))
            if match:
                match["used"] = True
            else:
                failures.append(f"{lib}: {symbol} is process-wide mutable state that {args.list} does not allow "
                                f"(make it the engine's, its scene's or the app's, or add it with its reason)")
    for entry in entries:
        # A library header's own static is there or not as the compiler folds it (optimised
        # builds drop it): its line stays either way.
        optional = entry["reason"].startswith("library header:")
        if (entry["lib"] in checked or (entry["lib"] == "both" and checked)) and not entry["used"] and not optional:
            failures.append(f"{args.list}:{entry['line']}: {entry['lib']} {entry['pattern']} matches no global any "
                            f"more: take the entry out")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
