#!/usr/bin/env python3
"""Times whole hidden installs under Wine. Run by hand through bench/install/run.sh; not a test.

Every figure is the wall clock of one whole Windows process, from its start under Wine to its
exit, so Wine's own start-up is in every figure; a do-nothing GUI program gives that share, and
the other figures are reported over it. Under Wine the signature check costs a fixed few hundred
milliseconds per process, whatever the installer does (it loads the root certificate store), so a
probe that makes only that check on the same package is timed too and subtracted where ours is
compared with the peer installer, which makes no such check.

The participants take turns, one run each per round in a shuffled order, with a short pause
after each run: the machine is shared, and turns spread a passing load over all of them instead
of one series.
Every run must exit with 0, and every install is checked and removed before the next run.
"""

import argparse
import collections
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WIN_BIN = ROOT / "build" / "win32" / "bin"
HOST_BIN = ROOT / "build" / "host" / "bin"
WORK = ROOT / "build" / "install-bench"

# What the hidden per-user install of ours leaves behind (product.h, setup/uninstall_registration.h).
OURS_FOLDER = r"%USERPROFILE%\Program Files\Valmox 2"
OURS_GROUP = "Valmox 2"
OURS_UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Valmox2"
OURS_KEYS = [OURS_UNINSTALL_KEY, r"Software\Norvane\Valmox2", r"Software\Classes\.vlx"]

PEER_NAME = "Valmox 2 Peer"
PEER_FOLDER = r"%USERPROFILE%\Program Files\Valmox 2 Peer"
PEER_UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Valmox2Peer"


Run = collections.namedtuple("Run", "code wall_ms cpu_ms out err")


def fail(message):
    sys.exit(f"install benchmark: {message}")


def windows_path(path):
    # Arguments reach the program as they are: a Windows program needs the drive form. A new
    # prefix maps Z: to the Unix root, which wine-prefix.sh relies on too.
    return "Z:" + str(path).replace("/", "\\")


class Wine:
    def __init__(self, prefix):
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")
        self.prefix = prefix

    def run(self, argv, capture=False):
        """Runs one Windows program to its end."""
        # Output goes to files, never pipes: the first process of a prefix starts Wine's services,
        # which inherit its handles and would hold a pipe open long after the program ended.
        with tempfile.TemporaryFile("w+", errors="replace") as out, \
                tempfile.TemporaryFile("w+", errors="replace") as err:
            start = time.perf_counter_ns()
            process = subprocess.Popen(["wine", *argv], env=self.env, cwd=WORK, stdin=subprocess.DEVNULL,
                                       stdout=out if capture else subprocess.DEVNULL, stderr=err)
            # wait4 for the processor time too: the wine launcher execs the program in its own
            # process, so the child's usage is the program's (Wine's server works elsewhere).
            _, status, usage = os.wait4(process.pid, 0)
            elapsed = (time.perf_counter_ns() - start) / 1e6
            process.returncode = os.waitstatus_to_exitcode(status)
            out.seek(0)
            err.seek(0)
            cpu = (usage.ru_utime + usage.ru_stime) * 1000
            return Run(process.returncode, elapsed, cpu, out.read(), err.read())

    def server(self, *options):
        subprocess.run(["wineserver", *options], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def is_64bit(self):
        return (self.prefix / "drive_c" / "windows" / "syswow64").is_dir()


class Cleaner:
    """install_bench_clean.exe: removes an installation and reports what it found."""

    def __init__(self, wine):
        self.wine = wine
        self.exe = WIN_BIN / "install_bench_clean.exe"

    def clean(self, items):
        run = self.wine.run([str(self.exe), *items], capture=True)
        out = run.out
        if run.code != 0:
            fail(f"clean-up failed (exit code {run.code}): {run.err.strip() or out.strip()}")
        found = {}
        for line in out.splitlines():
            match = re.match(r"(present|absent) (folder|key) (.*?)(?: files=(\d+) bytes=(\d+))?$", line.strip())
            if match:
                found[match.group(3)] = (match.group(1) == "present", int(match.group(5) or 0))
        if len(found) != len(items):
            fail(f"clean-up answered {len(found)} of {len(items)} items:\n{out}")
        return list(found.items())


class Participant:
    def __init__(self, name, argv, items=(), required=(), folder_bytes=0):
        self.name = name
        self.argv = argv
        self.items = list(items)        # removed after every run
        self.required = list(required)  # indexes into items that every run must have made
        self.folder_bytes = folder_bytes  # at least this much in the first required folder
        self.times = []
        self.cpu_times = []

    def check_and_clean(self, cleaner, first):
        if not self.items:
            return
        found = cleaner.clean(self.items)
        for index in self.required:
            path, (present, size) = found[index]
            if not present:
                fail(f"{self.name}: exited with 0 but {path} is missing")
        if self.folder_bytes:
            path, (_, size) = found[self.required[0]]
            if size < self.folder_bytes:
                fail(f"{self.name}: {path} holds {size} bytes, less than the {self.folder_bytes} to install")
        if first:
            made = ", ".join(path for path, (present, _) in found if present)
            print(f"  {self.name}: made {made}")


def package_entries(package):
    """(name, decoded size) of every archive entry, read back by the build machine's tool."""
    out = subprocess.run([str(HOST_BIN / "vx-pack"), "list", str(package)], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    entries = [(m.group(2), int(m.group(1))) for m in re.finditer(r"^\d+\s+\d+\s+(\d+) (.+)$", out, re.M)]
    if not entries:
        fail(f"no entries listed in {package}:\n{out}")
    return entries


def installed_entries(entries, bits):
    """The entries an install writes, under their installed names (install_steps::write_app_files)."""
    own, other = (",64", ",32") if bits == 64 else (",32", ",64")
    for name, size in entries:
        if name.startswith("_") or name.endswith(other):
            continue
        yield (name[: -len(own)] if name.endswith(own) else name), name, size


def build_peer(large, bits):
    """Builds the peer installer for the large package's payload; None without makensis."""
    makensis = shutil.which("makensis")
    if not makensis:
        return None, 0
    folder = WORK / "peer"
    payload = folder / "payload"
    shutil.rmtree(folder, ignore_errors=True)
    payload.mkdir(parents=True)
    files = []
    for installed, entry, size in installed_entries(package_entries(large), bits):
        # The peer writes an uninstaller of its own in place of our stand-in.
        if installed == "uninstall.exe":
            continue
        subprocess.run([str(HOST_BIN / "vx-pack"), "extract", str(large), entry, str(payload / installed)],
                       check=True, stdout=subprocess.DEVNULL)
        if (payload / installed).stat().st_size != size:
            fail(f"extracted {entry} has the wrong size")
        files.append(installed)
    exe = folder / "valmox2-peer-setup.exe"
    lines = [
        "; Made by bench/install/measure.py: the peer installer of the install benchmark, with the",
        "; payload of the large package. Silent with /S, per user, zlib, an uninstaller and one",
        "; uninstall key, and a Start Menu shortcut as ours makes one.",
        "Unicode true",
        "SetCompressor zlib",
        f'Name "{PEER_NAME}"',
        f'OutFile "{exe}"',
        "RequestExecutionLevel user",
        f'InstallDir "$PROFILE\\Program Files\\{PEER_NAME}"',
        f'!define UNINSTALL_KEY "{PEER_UNINSTALL_KEY}"',
        'Section "Install"',
        '  SetOutPath "$INSTDIR"',
        *[f'  File "{payload / name}"' for name in files],
        '  WriteUninstaller "$INSTDIR\\uninstall.exe"',
        f'  CreateDirectory "$SMPROGRAMS\\{PEER_NAME}"',
        f'  CreateShortcut "$SMPROGRAMS\\{PEER_NAME}\\{PEER_NAME}.lnk" "$INSTDIR\\valmox2.exe"',
        f'  WriteRegStr HKCU "${{UNINSTALL_KEY}}" "DisplayName" "{PEER_NAME}"',
        '  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" \'"$INSTDIR\\uninstall.exe"\'',
        '  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"',
        '  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Norvane SA"',
        '  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1',
        "SectionEnd",
        'Section "Uninstall"',
        *[f'  Delete "$INSTDIR\\{name}"' for name in files],
        '  Delete "$INSTDIR\\uninstall.exe"',
        '  RMDir "$INSTDIR"',
        f'  Delete "$SMPROGRAMS\\{PEER_NAME}\\{PEER_NAME}.lnk"',
        f'  RMDir "$SMPROGRAMS\\{PEER_NAME}"',
        '  DeleteRegKey HKCU "${UNINSTALL_KEY}"',
        "SectionEnd",
    ]
    script = folder / "peer.nsi"
    script.write_text("\n".join(lines) + "\n")
    done = subprocess.run([makensis, "-V2", str(script)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0 or not exe.is_file():
        fail(f"makensis failed:\n{done.stdout}")
    return exe, sum((payload / name).stat().st_size for name in files)


def summary(times):
    return statistics.median(times), min(times), max(times)


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=20, help="timed runs of each participant (default 20)")
    parser.add_argument("--pause", type=float, default=0.5, help="seconds between runs (default 0.5)")
    parser.add_argument("--only", help="comma-separated participants: baseline, probe-demo, probe-large, "
                        "ours-demo, ours-large, peer (default: all)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the participants' order in each round")
    parser.add_argument("--prefix", type=Path, default=WORK / "wineprefix", help="the scratch Wine prefix")
    args = parser.parse_args()
    if args.runs < 1:
        fail("--runs must be at least 1")

    demo = WIN_BIN / "valmox2-setup-demo.exe"
    large = WIN_BIN / "valmox2-setup-large.exe"
    for needed in [demo, large, WIN_BIN / "install_bench_idle.exe", WIN_BIN / "install_bench_trust.exe",
                   WIN_BIN / "install_bench_clean.exe", HOST_BIN / "vx-pack"]:
        if not needed.is_file():
            fail(f"{needed} is missing: build the target install_bench (bench/install/run.sh does)")
    if not (args.prefix / "system.reg").is_file():
        fail(f"no Wine prefix at {args.prefix}: tools/wine-prefix.sh makes one")
    WORK.mkdir(parents=True, exist_ok=True)

    wine = Wine(args.prefix.resolve())
    bits = 64 if wine.is_64bit() else 32
    wanted = set(args.only.split(",")) if args.only else None

    def payload_bytes(package):
        return sum(size for _, _, size in installed_entries(package_entries(package), bits))

    ours_items = [f"folder:{OURS_FOLDER}", f"programs:{OURS_GROUP}", *[f"hkcu:{key}" for key in OURS_KEYS]]
    peer_items = [f"folder:{PEER_FOLDER}", f"programs:{PEER_NAME}", f"hkcu:{PEER_UNINSTALL_KEY}"]
    trust = str(WIN_BIN / "install_bench_trust.exe")
    participants = [
        Participant("baseline", [str(WIN_BIN / "install_bench_idle.exe")]),
        Participant("probe-demo", [trust, windows_path(demo)]),
        Participant("probe-large", [trust, windows_path(large)]),
        # Required: the folder with the whole payload and the uninstall registration.
        Participant("ours-demo", [str(demo), "-Q", "--as-user"], ours_items, [0, 2], payload_bytes(demo)),
        Participant("ours-large", [str(large), "-Q", "--as-user"], ours_items, [0, 2], payload_bytes(large)),
    ]
    peer_exe, peer_bytes = (None, 0)
    if wanted is None or "peer" in wanted:
        peer_exe, peer_bytes = build_peer(large, bits)
        if peer_exe:
            participants.append(Participant("peer", [str(peer_exe), "/S"], peer_items, [0, 1, 2], peer_bytes))
        else:
            print("makensis not found: the peer installer is left out (Debian package nsis)")
    if wanted is not None:
        unknown = wanted - {p.name for p in participants} - {"peer"}
        if unknown:
            fail(f"unknown participant(s): {', '.join(sorted(unknown))}")
        participants = [p for p in participants if p.name in wanted]
    if not participants:
        fail("nothing to time")

    print(f"Install benchmark: {args.runs} runs each, {args.pause} s pause, prefix {args.prefix} ({bits}-bit)")
    print(f"  {os.cpu_count()} cores, load average {load_average()} at start, "
          f"{subprocess.run(['wine', '--version'], stdout=subprocess.PIPE, text=True).stdout.strip()}")
    print(f"  demo package {demo.stat().st_size} bytes, installs {payload_bytes(demo)} bytes; "
          f"large package {large.stat().st_size} bytes, installs {payload_bytes(large)} bytes")
    if peer_exe:
        print(f"  peer installer {peer_exe.stat().st_size} bytes, installs {peer_bytes} bytes and its uninstaller")

    cleaner = Cleaner(wine)
    # One server for the whole measurement: its start-up would otherwise land on whichever run
    # came first after it stopped, and it stops a few seconds after the last process.
    wine.server("-p")
    try:
        # Leftovers of an interrupted measurement would turn a fresh install into an update.
        cleaner.clean(ours_items + peer_items)

        def one_run(participant, first):
            run = wine.run(participant.argv)
            if run.code != 0:
                fail(f"{participant.name}: {' '.join(participant.argv)} exited with {run.code}"
                     + (f"\n{run.err.strip()}" if run.err.strip() else ""))
            participant.check_and_clean(cleaner, first)
            time.sleep(args.pause)
            return run

        # One untimed run each: the first process of a prefix starts Wine's own services, and the
        # files come into the page cache.
        print("Warm-up run of each:")
        for participant in participants:
            run = one_run(participant, True)
            print(f"  {participant.name}: {run.wall_ms:.0f} ms")
        # A new order every round: a run that comes after a second or so of near idleness (as
        # after the do-nothing program) was measured 100-150 ms slower in wall clock at the same
        # processor time, so no participant may always follow the same one. Seeded: repeatable.
        order = random.Random(args.seed)
        for round_no in range(args.runs):
            turns = participants[:]
            order.shuffle(turns)
            for participant in turns:
                run = one_run(participant, False)
                participant.times.append(run.wall_ms)
                participant.cpu_times.append(run.cpu_ms)
            print(f"\r  round {round_no + 1}/{args.runs}", end="", flush=True)
        print()
    finally:
        wine.server("-k")
    load_after = load_average()

    by_name = {p.name: p for p in participants}
    base = summary(by_name["baseline"].times)[0] if "baseline" in by_name else None
    print()
    print("Wall clock of whole processes under Wine, ms; processor time of the program's own process")
    print("alone (Wine's server not counted), less disturbed by other load on the machine, for reference.")
    print(f"{'':<12} {'median':>8} {'min':>8} {'max':>8} {'over baseline':>14} {'cpu median':>11}")
    for p in participants:
        median, low, high = summary(p.times)
        over = f"{median - base:14.0f}" if base is not None else f"{'':>14}"
        print(f"{p.name:<12} {median:8.0f} {low:8.0f} {high:8.0f} {over} {statistics.median(p.cpu_times):11.0f}")
    print(f"load average {load_after} at the end")

    def median_of(name):
        return summary(by_name[name].times)[0] if name in by_name else None

    ours_large, probe_large, peer = median_of("ours-large"), median_of("probe-large"), median_of("peer")
    if base is not None:
        for kind in ("demo", "large"):
            ours, probe = median_of(f"ours-{kind}"), median_of(f"probe-{kind}")
            if probe is not None:
                print(f"trust check alone, {kind} package (probe - baseline): {probe - base:.0f} ms")
            if ours is not None and probe is not None:
                print(f"our install of the {kind} package without it (ours - probe): {ours - probe:.0f} ms")
    if None not in (base, ours_large, probe_large, peer):
        if peer - base <= 0:
            fail(f"the peer's median ({peer:.0f} ms) is not above the baseline's ({base:.0f} ms)")
        ratio = (ours_large - probe_large) / (peer - base)
        print(f"peer install over baseline: {peer - base:.0f} ms")
        print(f"ratio (ours-large - probe-large) / (peer - baseline) = {ratio:.2f}  "
              f"(goal <= 1.0: {'met' if ratio <= 1.0 else 'missed'})")


if __name__ == "__main__":
    main()
