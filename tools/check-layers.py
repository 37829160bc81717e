#!/usr/bin/env python3
"""Holds every #include "..." under src/ against the module layers and the module links.

A file of one module may include headers of its own module and of the modules its library links
(module-links.txt, written by CMake from the vx_module() calls), and never of a higher layer.
Prints one line per broken rule (file, line, rule) and exits with 1 when there is any.

usage: check-layers.py SRC_DIR MODULE_LINKS_FILE
"""
import os
import re
import sys

# The layers from the bottom up. Modules on one layer are peers: neither includes the other
# unless the links say so. The resource identifiers (res) link nothing; only the setup core and
# the modules above it link them, as the owners of the string table and the dialogs.
LAYERS = [
    ["log"],
    ["platform"],
    ["ini", "package", "res"],
    ["setup"],
    ["install", "update", "toolkit"],
    ["ui"],
    ["setup_run", "uninstall"],
]
RANK = {module: rank for rank, modules in enumerate(LAYERS) for module in modules}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".rc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def module_of(relative_path):
    """The module a path under src/ belongs to: its first folder, setup/run/ being the setup run."""
    parts = relative_path.replace("\\", "/").split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "setup" and len(parts) > 2 and parts[1] == "run":
        return "setup_run"
    return parts[0]


def read_links(path):
    links = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, _, linked = line.partition(":")
            links[name] = {m for m in linked.split(",") if m}
    return links


def check_links(links):
    """The link lists themselves must point down the layers."""
    problems = []
    for module in sorted(links):
        if module not in RANK:
            problems.append(f"module-links: module '{module}' has no layer")
            continue
        for linked in sorted(links[module]):
            if linked not in RANK:
                problems.append(f"module-links: {module} links '{linked}', which has no layer")
            elif RANK[linked] >= RANK[module]:
                problems.append(f"module-links: {module} (layer {RANK[module]}) links {linked} "
                                f"(layer {RANK[linked]}), which is not a lower layer")
    return problems


def check_file(src_dir, relative, links):
    problems = []
    own = module_of(relative)
    if own not in RANK:
        return [f"src/{relative}: the folder belongs to no module layer"]
    if own not in links:
        return [f"src/{relative}: module {own} is not built (no vx_module call)"]
    with open(os.path.join(src_dir, relative), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if "/" not in header:
                continue  # a file beside this one: the same module
            target = module_of(header)
            where = f"src/{relative}:{number}: includes \"{header}\""
            if target == own:
                continue
            if target not in RANK:
                problems.append(f"{where}: '{header.split('/')[0]}' is no module")
            elif RANK[target] > RANK[own]:
                problems.append(f"{where}: {own} (layer {RANK[own]}) may not include {target} "
                                f"(layer {RANK[target]}), a higher layer")
            elif target not in links[own]:
                problems.append(f"{where}: {own} does not link {target} (its links: "
                                f"{', '.join(sorted(links[own])) or 'none'})")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src_dir, links_file = argv[1], argv[2]
    links = read_links(links_file)
    problems = check_links(links)
    files = 0
    for root, _, names in os.walk(src_dir):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = os.path.relpath(os.path.join(root, name), src_dir).replace(os.sep, "/")
            files += 1
            problems += check_file(src_dir, relative, links)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include rule(s) broken in {files} files")
        return 1
    print(f"{files} files keep the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
