#!/usr/bin/env python3
"""Writes a linker script for the setup program: the toolchain's own default script with the
run-time's two tiny sections (.tls, a few bytes of thread-local template, and .CRT, the tables of
start-up and exit routines) moved to the start of .data.

Each section of an image takes at least one file-alignment unit (512 bytes), so the two hold a
kilobyte of padding for 56 bytes of content. The thread-local template must stay at the start of
its section: thread-local variables are addressed by their offset from it (SECREL32), and the
start of .data is the start of a section too. The tables keep their order and their bracketing
symbols.

Usage: merge-small-sections.py LD OUTPUT   (LD is the target linker; its --verbose output holds
the default script)
"""
import re
import subprocess
import sys


def section_body(script, name):
    pattern = r"\n  \.%s BLOCK\(__section_alignment__\) :\n  \{\n(.*?)\n  \}\n" % re.escape(name)
    match = re.search(pattern, script, re.S)
    if not match:
        sys.exit("merge-small-sections: the default script has no %s section of the expected form" % name)
    return match, match.group(1)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    linker, output = sys.argv[1], sys.argv[2]
    verbose = subprocess.run([linker, "--verbose"], check=True, capture_output=True, text=True).stdout
    parts = verbose.split("==================================================")
    if len(parts) < 3:
        sys.exit("merge-small-sections: %s --verbose printed no default script" % linker)
    script = parts[1]

    crt_match, crt = section_body(script, "CRT")
    script = script[:crt_match.start()] + "\n" + script[crt_match.end():]
    tls_match, tls = section_body(script, "tls")
    script = script[:tls_match.start()] + "\n" + script[tls_match.end():]

    # The thread-local support's own bracketing entries (.CRT$XDA, .CRT$XDZ) are not named by the
    # default script; they followed the termination table as orphans and still do.
    crt = crt.replace("    ___crt_xt_end__ = . ;", "    ___crt_xt_end__ = . ;\n    KEEP (*(SORT(.CRT$XD*)))", 1)

    # Nothing in the program unwinds: it is built without exceptions and without unwind tables,
    # and the unwinder (libgcc_eh) is not linked. The tables that come with the prebuilt start-up
    # and library objects are dead weight - and, kept, they also keep alive every function they
    # describe. crtbegin.o hands the start of the list to a libgcc_s DLL's unwinder should one be
    # loaded in the process at start-up, so its own entries and crtend.o's terminator stay: the
    # list such an unwinder would read remains complete and well formed, only shorter. They go
    # at the end of .rdata (before the empty pseudo-relocation list and its bracketing symbols).
    eh_match, _ = section_body(script, "eh_frame")
    script = script[:eh_match.start()] + "\n  /DISCARD/ :\n  {\n    *(.eh_frame*)\n  }\n" + script[eh_match.end():]
    psrelocs = "    . = ALIGN(4);\n    __rt_psrelocs_start = .;\n"
    if psrelocs not in script:
        sys.exit("merge-small-sections: the default script's .rdata has no pseudo-relocation list")
    script = script.replace(psrelocs, "    KEEP (*crtbegin.o(.eh_frame))\n    KEEP (*crtend.o(.eh_frame))\n" + psrelocs, 1)

    data_start = "    __data_start__ = . ;\n"
    if data_start not in script:
        sys.exit("merge-small-sections: the default script's .data has no __data_start__")
    script = script.replace(data_start, data_start + tls + "\n" + crt + "\n", 1)

    with open(output, "w", encoding="utf-8") as out:
        out.write(script)


if __name__ == "__main__":
    main()
