#!/usr/bin/env python3
"""Where the bytes of the setup program come from, and whether it still fits its budget.

Reads the PE section headers of the executable and the GNU ld map written beside it by the link,
prints the file size, the size of every section and the bytes each library or object group puts
into the image, and exits with 1 when the file is larger than the budget or holds an object it
must not hold (so the build can check it), 2 when the files cannot be read or do not belong
together.

    size-report.py [--exe EXE] [--map MAP] [--budget BYTES] [--top N] [--forbid TEXT]...
"""
import argparse
import os
import re
import signal
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_EXE = os.path.join(ROOT, "build", "win32", "bin", "valmox2-setup.exe")
DEFAULT_BUDGET = 204800


class ReportError(Exception):
    pass


def read_pe_sections(path):
    """[(name, virtual_address, virtual_size, raw_size)] and the image base, from the headers."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ" or len(data) < 0x40:
        raise ReportError(f"{path}: not an executable image")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ReportError(f"{path}: no PE header")
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    image_base = struct.unpack_from("<I", data, optional + 28)[0] if magic == 0x10B else struct.unpack_from("<Q", data, optional + 24)[0]
    sections = []
    table = optional + optional_size
    for i in range(count):
        name, vsize, va, raw_size = struct.unpack_from("<8sIII", data, table + 40 * i)
        sections.append((name.rstrip(b"\0").decode("ascii", "replace"), va, vsize, raw_size))
    return sections, image_base, len(data)


def archive_contents(path):
    """(name, bytes) of each member of a GNU/BSD ar archive (long names through the '//' table);
    nothing when the file cannot be read or is no archive."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return
    if data[:8] != b"!<arch>\n":
        return
    pos, long_names = 8, b""
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode("ascii", "replace").rstrip()
        size = int(header[48:58].decode("ascii").strip() or 0)
        body = data[pos + 60:pos + 60 + size]
        if name == "//":
            long_names = body
        elif name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            end = long_names.find(b"\n", start)
            yield long_names[start:end].decode("ascii", "replace").rstrip("/"), body
        elif name not in ("/", "/SYM64/"):
            yield name.rstrip("/"), body
        pos += 60 + size + (size & 1)


def archive_members(path):
    """Member names of an ar archive."""
    return {name for name, _ in archive_contents(path)}


def coff_defined_symbols(data):
    """Names of the symbols a COFF object defines, its file-local ones included (for a fat
    link-time optimisation object: those of its machine code, named as in the intermediate code)."""
    if len(data) < 20:
        return []
    table, count = struct.unpack_from("<II", data, 8)
    strings = table + 18 * count
    if table == 0 or strings + 4 > len(data):
        return []
    names, i = [], 0
    while i < count:
        raw, section, storage, aux = struct.unpack_from("<8s4xhxxBB", data, table + 18 * i)
        i += 1 + aux
        if section <= 0 or storage not in (2, 3):  # defined here; external or static
            continue
        if raw[:4] == b"\0\0\0\0":
            offset = struct.unpack_from("<I", raw, 4)[0]
            end = data.find(b"\0", strings + offset)
            name = data[strings + offset:end]
        else:
            name = raw.rstrip(b"\0")
        if not name.startswith(b"."):
            names.append(name.decode("ascii", "replace"))
    return names


# One line per input section, or its wrapped second line when the name was too long to share it.
INPUT_LINE = re.compile(r"^ (\S+)\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)(?:\s+(.*?))?\s*$")
NAME_ONLY = re.compile(r"^ (\S+)\s*$")
WRAPPED = re.compile(r"^\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+)(?:\s+(.*?))?\s*$")
OUTPUT_LINE = re.compile(r"^(\.\S+|/DISCARD/)(?:\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+))?")
DATA_STATEMENT = re.compile(r"^(BYTE|SHORT|LONG|QUAD|SQUAD|FILL) ")


def read_map(path):
    """Output sections {name: (address, size)} and the input sections
    [(output_section, input_section, size, file)] of the image, from a GNU ld map."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    try:
        start = lines.index("Linker script and memory map")
    except ValueError:
        raise ReportError(f"{path}: not a GNU ld map (no memory map)")
    outputs, inputs = {}, []
    current, pending_output, pending_input = None, None, None
    for line in lines[start + 1:]:
        if pending_output is not None:
            m = WRAPPED.match(line)
            if m:
                outputs[pending_output] = (int(m.group(1), 16), int(m.group(2), 16))
            current, pending_output = pending_output, None
            if m:
                continue
        if pending_input is not None:
            m = WRAPPED.match(line)
            pending, pending_input = pending_input, None
            if m:
                inputs.append((current, pending, int(m.group(2), 16), m.group(3) or ""))
                continue
        if not line.strip():
            continue
        if not line[0].isspace():
            m = OUTPUT_LINE.match(line)
            if m:
                if m.group(2) is None and line.strip() == m.group(1):
                    pending_output = m.group(1)
                    current = m.group(1)
                else:
                    current = m.group(1)
                    if m.group(2) is not None:
                        outputs[current] = (int(m.group(2), 16), int(m.group(3), 16))
            continue
        if current is None:
            continue
        m = INPUT_LINE.match(line)
        if m:
            inputs.append((current, m.group(1), int(m.group(3), 16), m.group(4) or ""))
            continue
        m = NAME_ONLY.match(line)
        if m and not m.group(1).startswith("*") and "(" not in m.group(1):
            pending_input = m.group(1)
            continue
        m = WRAPPED.match(line)
        if m and m.group(3) and DATA_STATEMENT.match(m.group(3)):
            # LONG 0x0 and the like: the linker script's own data (import table terminators).
            inputs.append((current, "(linker data)", int(m.group(2), 16), ""))
    if not outputs:
        raise ReportError(f"{path}: no output sections found")
    return outputs, inputs


def read_loads(path):
    """The files the link loaded, as the map names them ("LOAD path" lines)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line[5:].strip() for line in f if line.startswith("LOAD ")]


LTO_OBJECT = re.compile(r"\.ltrans\d*\.ltrans\.o$")
# Suffixes of the compiler's private copies of a function or variable (".constprop.0",
# ".lto_priv.1", ...): the copy counts for the file that defines the original.
CLONE_SUFFIX = re.compile(r"(\.(?:lto_priv|constprop|isra|part|cold|localalias)\.\d+)+$")


class LinkTimeAttribution:
    """The module of each function and variable of a link-time optimised image. Such a link
    compiles the whole program into one object of its own, but each function and variable keeps
    a section named after it (-ffunction-sections, -fdata-sections); the module libraries it came
    from hold fat objects whose machine code defines the same names, so the name leads back to
    the library. Names that several libraries define (inline functions and templates) count as
    shared, unnamed constants (string literals, merged across the whole program) as such, and
    what no library's machine code names (functions only ever inlined there, the compiler's own
    start-up calls and tables) as not traced."""

    def __init__(self, map_path, loads):
        self.owner = {}
        wanted = [load for load in loads if re.search(r"(^|/)(libvx_\w+|objects)\.a$", load)]
        if not wanted:
            return
        # The map names the module libraries relative to the folder of the link; they lie in
        # the build tree whose bin folder holds the map.
        root = os.path.dirname(os.path.dirname(os.path.abspath(map_path)))
        suffixes = {load: "/" + "/".join(part for part in load.split("/") if part not in ("..", ".")) for load in wanted}
        found = {}
        for folder, _, files in os.walk(root):
            for name in files:
                if name.endswith(".a"):
                    path = os.path.join(folder, name)
                    for load, suffix in suffixes.items():
                        if path.endswith(suffix):
                            found.setdefault(load, []).append(path)
        for load, paths in found.items():
            if len(paths) != 1:
                continue
            library = os.path.basename(load)
            group = "own code: " + ("executable's own objects" if library == "objects.a" else library)
            for _, body in archive_contents(paths[0]):
                for symbol in coff_defined_symbols(body):
                    # A stdcall function's section bears its name without the "@bytes" suffix.
                    self.owner.setdefault(re.sub(r"@\d+$", "", symbol), set()).add(group)

    def group(self, section):
        kind, dollar, name = section.partition("$")
        if not dollar:
            if kind == ".rdata":
                return "own code: string literals, unnamed constants"
            return "own code: not traced to one module"
        owners = self.owner.get("_" + name) or self.owner.get("_" + CLONE_SUFFIX.sub("", name), set())
        if len(owners) == 1:
            return next(iter(owners))
        if owners:
            return "own code: shared inline and template code"
        return "own code: not traced to one module"


TOOLCHAIN_LIBS = {
    "libstdc++.a": "libstdc++",
    "libsupc++.a": "libsupc++",
    "libgcc.a": "libgcc",
    "libgcc_eh.a": "libgcc_eh",
    "libmingwex.a": "libmingwex",
    "libmingw32.a": "libmingw32",
    "libmoldname.a": "libmoldname",
    "libmingwthrd.a": "libmingwthrd",
    "libwinpthread.a": "libwinpthread",
}
IMPORT_MEMBER = re.compile(r"^lib\w+?(?:h|t|s\d+)\.o$")


class Classifier:
    def __init__(self, link_time=None):
        self.supcxx = None
        self.link_time = link_time

    def _supcxx_members(self, stdcxx_path):
        if self.supcxx is None:
            self.supcxx = archive_members(os.path.join(os.path.dirname(stdcxx_path), "libsupc++.a"))
        return self.supcxx

    def group(self, section, filename):
        """The group an input section counts for."""
        if section == "*fill*" or section == "(linker data)" or not filename or filename == "dll stuff" \
                or filename.startswith("linker stubs"):
            return "linker (padding, relocations, tables)"
        if LTO_OBJECT.search(filename) and self.link_time is not None:
            return self.link_time.group(section)
        m = re.match(r"^(.*?)\((.*)\)$", filename)
        archive, member = (m.group(1), m.group(2)) if m else (None, filename)
        base = os.path.basename(member)
        if base.endswith(".res") or section.startswith(".rsrc"):
            return "resources"
        if archive is None:
            if re.match(r"^(crt\w*|dllcrt\w*|gcrt\w*|crtbegin|crtend)\.o$", base):
                return "crt objects"
            return "own code: " + base
        lib = os.path.basename(archive)
        if lib == "libstdc++.a":
            return "libsupc++" if base in self._supcxx_members(archive) else "libstdc++"
        if lib in TOOLCHAIN_LIBS:
            return TOOLCHAIN_LIBS[lib]
        if lib == "libmsvcrt.a":
            return "msvcrt import stubs" if IMPORT_MEMBER.match(base) else "libmsvcrt (static helpers)"
        if IMPORT_MEMBER.match(base):
            return "system DLL import stubs"
        if lib.startswith("libvx_") or lib == "objects.a" or not os.path.isabs(archive):
            return "own code: " + (lib if lib != "objects.a" else "executable's own objects")
        return lib


def short_name(filename):
    """An input file as the map names it, without the toolchain's ../ detours."""
    archive, paren, member = filename.partition("(")
    return os.path.normpath(archive) + paren + member if archive else filename


COLUMNS = [(".text", (".text",)), (".rdata", (".rdata",)), (".eh_frame", (".eh_frame",)),
           (".data", (".data", ".CRT", ".tls")), (".idata", (".idata",)), (".rsrc", (".rsrc",)),
           (".reloc", (".reloc",))]


def column_of(section):
    for label, names in COLUMNS:
        if section in names:
            return label
    return "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", default=DEFAULT_EXE)
    parser.add_argument("--map", help="the linker map (default: the exe's name with .map)")
    parser.add_argument("--budget", type=int, default=DEFAULT_BUDGET, help="largest allowed file size in bytes")
    parser.add_argument("--top", type=int, default=0, help="also list the N largest input objects")
    parser.add_argument("--forbid", action="append", default=[], metavar="TEXT",
                        help="fail when an input object whose name contains TEXT is in the image")
    args = parser.parse_args()
    map_path = args.map or os.path.splitext(args.exe)[0] + ".map"

    try:
        sections, image_base, file_size = read_pe_sections(args.exe)
        outputs, inputs = read_map(map_path)
    except (OSError, ReportError, struct.error) as e:
        print(f"size-report: {e}", file=sys.stderr)
        return 2

    # The map must be the one written by the link that made this executable.
    for name, va, vsize, raw in sections:
        match = [o for o in outputs if o[:8] == name]
        if not match or outputs[match[0]][0] != image_base + va:
            print(f"size-report: {map_path} does not describe {args.exe} (section {name})", file=sys.stderr)
            return 2
        map_size = outputs[match[0]][1]
        if map_size < vsize or map_size > (vsize + 0x1FF) // 0x200 * 0x200:
            print(f"size-report: {map_path} does not describe {args.exe} (size of {name})", file=sys.stderr)
            return 2
    in_file = {o for o in outputs for name, _, _, raw in sections if o[:8] == name and raw > 0}

    print(f"{os.path.basename(args.exe)}: {file_size:,} bytes; budget {args.budget:,} bytes, "
          + (f"{args.budget - file_size:,} to spare" if file_size <= args.budget
             else f"{file_size - args.budget:,} OVER"))
    print()
    print(f"{'section':<10} {'in memory':>10} {'in file':>10}")
    headers = file_size - sum(raw for _, _, _, raw in sections)
    for name, va, vsize, raw in sections:
        print(f"{name:<10} {vsize:>10,} {raw:>10,}")
    print(f"{'headers':<10} {'':>10} {headers:>10,}")

    link_time = None
    if any(LTO_OBJECT.search(filename) for _, _, _, filename in inputs):
        link_time = LinkTimeAttribution(map_path, read_loads(map_path))
    classifier = Classifier(link_time)
    table, objects, files = {}, {}, set()
    for output, section, size, filename in inputs:
        if output not in in_file or size == 0:
            continue
        group = classifier.group(section, filename)
        row = table.setdefault(group, {})
        col = column_of(output)
        row[col] = row.get(col, 0) + size
        if group.startswith("linker"):
            continue
        files.add(filename)
        # The whole program's one object says nothing; its functions and variables do.
        piece = f"{section} ({group[len('own code: '):]})" if LTO_OBJECT.search(filename) else filename
        objects[piece] = objects.get(piece, 0) + size
    # Every byte of a section is accounted for, or the map was misread (a wrapped line missed).
    for name, va, vsize, raw in sections:
        counted = sum(size for output, _, size, _ in inputs if output[:8] == name and output in in_file)
        if raw > 0 and counted != vsize:
            print(f"size-report: {map_path}: input sections of {name} add up to {counted:,} bytes, "
                  f"the section holds {vsize:,}", file=sys.stderr)
            return 2
    labels = [label for label, _ in COLUMNS] + ["other"]
    used = [label for label in labels if any(row.get(label) for row in table.values())]
    print()
    print("bytes by library or object group (input sections of the sections stored in the file;")
    print("the rest of the file is section alignment and headers)")
    print(f"{'group':<46}" + "".join(f"{label:>10}" for label in used) + f"{'total':>10}")
    totals = {}
    for group, row in sorted(table.items(), key=lambda item: -sum(item[1].values())):
        print(f"{group[:45]:<46}" + "".join(f"{row.get(label, 0):>10,}" for label in used)
              + f"{sum(row.values()):>10,}")
        for label, value in row.items():
            totals[label] = totals.get(label, 0) + value
    print(f"{'all':<46}" + "".join(f"{totals.get(label, 0):>10,}" for label in used)
          + f"{sum(totals.values()):>10,}")
    if args.top:
        print()
        print(f"largest {args.top} input objects (of a link-time optimised image: functions and variables):")
        for filename, size in sorted(objects.items(), key=lambda item: -item[1])[:args.top]:
            print(f"{size:>10,}  {short_name(filename)}")

    failed = False
    for text in args.forbid:
        found = sorted(name for name in files if text in name)
        for name in found:
            print(f"FAIL: the image holds {short_name(name)}, which matches --forbid {text}", file=sys.stderr)
        failed = failed or bool(found)
    if file_size > args.budget:
        print(f"FAIL: {file_size:,} bytes is over the budget of {args.budget:,} bytes", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    # Read through head or less, the report just stops when the reader has seen enough.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main())
