#!/usr/bin/env python3
"""The include-direction check: the real tree passes, and each kind of planted fault in a copy of
it fails with a line that names the file, the line and the rule.

usage: check_layers_test.py CHECKER SRC_DIR MODULE_LINKS_FILE
"""
import os
import shutil
import subprocess
import sys
import tempfile


def run(checker, src, links):
    done = subprocess.run([sys.executable, checker, src, links], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def plant(path, line):
    """Appends an include to a file and answers the line number it got."""
    with open(path, encoding="utf-8") as f:
        count = sum(1 for _ in f)
    with open(path, "a", encoding="utf-8") as f:
        f.write(line + "\n")
    return count + 1


def main(argv):
    checker, src, links = argv[1:4]
    failures = []

    code, out = run(checker, src, links)
    if code != 0:
        failures.append("the real tree breaks the layers:\n" + out)

    cases = [
        # (file to plant into, include, expected text)
        ("log/logger.h", '#include "setup/setup_context.h"',
         'includes "setup/setup_context.h": log (layer 0) may not include setup (layer 3), a higher layer'),
        ("package/archive_parse.h", '#include "setup/run/setup_app.h"',
         'includes "setup/run/setup_app.h": package (layer 2) may not include setup_run (layer 6), a higher layer'),
        ("ini/ini_store.h", '#include "platform/fs.h"', 'includes "platform/fs.h": ini does not link platform'),
        ("package/archive_parse.h", '#include "ini/ini_store.h"',
         'includes "ini/ini_store.h": package does not link ini'),
        ("platform/fs.h", '#include "engine/thing.h"', 'includes "engine/thing.h": \'engine\' is no module'),
    ]
    with tempfile.TemporaryDirectory() as work:
        for relative, include, expected in cases:
            copy = os.path.join(work, "src")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(src, copy)
            line = plant(os.path.join(copy, relative), include)
            code, out = run(checker, copy, links)
            wanted = f"src/{relative}:{line}: {expected}"
            if code != 1 or wanted not in out:
                failures.append(f"planted {include} in {relative}: exit {code}, wanted line\n  {wanted}\ngot:\n{out}")

        # A folder that no vx_module call builds is not left out silently.
        copy = os.path.join(work, "src")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(src, copy)
        os.makedirs(os.path.join(copy, "engine"))
        with open(os.path.join(copy, "engine", "thing.h"), "w", encoding="utf-8") as f:
            f.write("#pragma once\n")
        code, out = run(checker, copy, links)
        if code != 1 or "src/engine/thing.h: the folder belongs to no module layer" not in out:
            failures.append(f"an unbuilt folder passed: exit {code}\n{out}")

        # A link that points up the layers is refused in the link list itself.
        bad_links = os.path.join(work, "module-links.txt")
        with open(links, encoding="utf-8") as f:
            text = f.read()
        with open(bad_links, "w", encoding="utf-8") as f:
            f.write(text.replace("platform:log", "platform:log,setup"))
        code, out = run(checker, src, bad_links)
        if code != 1 or "module-links: platform (layer 1) links setup (layer 3), which is not a lower layer" not in out:
            failures.append(f"an upward link passed: exit {code}\n{out}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
