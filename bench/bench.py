"""Times wyvo against the floor (only the unavoidable system calls) and a
bulk tagger built on TagLib, alternating the contenders, each run on a fresh
copy of the same album, standard output on a file.

usage: bench/bench.py [--files N] [--size BYTES] [--runs R] [--large]
  default: 10,000 files of 4 KiB; --large: 200 files of 5 MB
Run from a clone: it builds the contenders into build-bench/ first.
"""
import argparse
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build-bench"
SETTINGS = b"TAG\n\nThe Bench Band\nTimings\n2026\nMeasured side by side\n"


def build():
    subprocess.run([ROOT / "scripts" / "install-packages.sh", "cmake", "g++", "make",
                    "libtag1-dev", "pkgconf", "strace"], check=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DWYVO_BENCH=ON", "-DWYVO_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count())],
                   check=True, stdout=subprocess.DEVNULL)
    return {
        "wyvo": [str(BUILD / "wyvo")],
        "floor": [str(BUILD / "bench" / "bench_floor")],
        "taglib": [str(BUILD / "bench" / "bench_taglib_tagger")],
    }


def peak_memory(command, folder):
    """The command's own peak resident memory in KiB and its minor page
    faults, measured by a small static launcher (Python's own memory would
    count for a child it forks)."""
    launcher = str(BUILD / "bench" / "bench_peak_memory")
    done = subprocess.run([launcher] + command, cwd=folder, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True, text=True)
    found = re.search(r"peak_memory_kib (\d+) page_faults (\d+)", done.stderr)
    return int(found.group(1)), int(found.group(2))


def make_album(folder, files, size):
    """Files of real MP3 frames (the sample's, repeated), quoted names with
    blanks, and every second file already ending with an old ID3v1 record."""
    folder.mkdir(parents=True)
    frames = (ROOT / "sample" / "01-intro.mp3").read_bytes()
    body = (frames * (size // len(frames) + 1))[:size]
    old_record = b"TAG" + b"Old title".ljust(124, b" ") + b"\xff"
    lines = []
    for i in range(files):
        name = f"track {i:06d} of the album.mp3"
        data = body[:-128] + old_record if i % 2 else body
        (folder / name).write_bytes(data)
        lines.append(f'"{name}" Description of track {i}, long enough to cut\n')
    (folder / "wyvo.cfg").write_bytes(SETTINGS)
    (folder / "descript.ion").write_text("".join(lines))


def run(command, folder, strace_to=None):
    """Runs one contender in `folder`, output to a file; returns wall seconds."""
    if strace_to:
        command = ["strace", "-f", "-c", "-o", str(strace_to)] + command
    with open(folder / ".." / "report.txt", "wb") as out:
        start = time.perf_counter()
        status = subprocess.run(command, cwd=folder, stdout=out).returncode
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed in {folder}")
    return wall


def syscall_total(strace_file):
    # The total line: % time, seconds, usecs/call, calls, [errors,] "total".
    match = re.search(r"^\s*100\.00\s+\S+\s+\S+\s+(\d+)\s.*total$",
                      strace_file.read_text(), re.M)
    return int(match.group(1))


def fresh_copy(template, work, name):
    target = work / name
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(template, target)
    return target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int)
    parser.add_argument("--size", type=int)
    parser.add_argument("--runs", type=int)
    parser.add_argument("--large", action="store_true")
    args = parser.parse_args()
    files = args.files or (200 if args.large else 10_000)
    size = args.size or (5_000_000 if args.large else 4096)
    runs = args.runs or (5 if args.large else 11)

    contenders = build()
    with tempfile.TemporaryDirectory(dir=BUILD) as tmp:
        work = pathlib.Path(tmp)
        template = work / "template"
        make_album(template, files, size)

        times = {name: [] for name in contenders}
        for _ in range(runs):
            for name, command in contenders.items():  # alternating
                folder = fresh_copy(template, work, "album")
                times[name].append(run(command, folder))

        calls = {}
        for name, command in contenders.items():
            folder = fresh_copy(template, work, "album")
            trace = work / f"{name}.strace"
            run(command, folder, strace_to=trace)
            calls[name] = syscall_total(trace) / files

        # Start-up: an empty list, many runs, alternating.
        empty = work / "empty"
        empty.mkdir()
        (empty / "wyvo.cfg").write_bytes(SETTINGS)
        (empty / "descript.ion").write_bytes(b"")
        startup = {"wyvo": [], "floor": []}
        for _ in range(200):
            for name in startup:
                startup[name].append(run(contenders[name], empty))

        # Resident memory includes the pages of libc that the kernel maps in
        # around each fault, which varies from run to run: measure several
        # times, alternating, and give the page faults too.
        memory = {100: [], 100_000: []}
        for entries in memory:
            folder = work / f"memory-{entries}"
            folder.mkdir()
            (folder / "wyvo.cfg").write_bytes(SETTINGS)
            # Names of files that do not exist: the list's length is what counts.
            (folder / "descript.ion").write_text(
                "".join(f'"missing track {i:06d}.mp3" A description\n'
                        for i in range(entries)))
        for _ in range(9):
            for entries in memory:
                memory[entries].append(
                    peak_memory(contenders["wyvo"], work / f"memory-{entries}"))

    print(f"album: {files} files of {size} bytes, half with an old record; "
          f"{runs} runs per contender, alternating; {os.cpu_count()} cores")
    median = {name: statistics.median(t) for name, t in times.items()}
    for name, t in times.items():
        per_file = [x / files * 1e6 for x in t]
        print(f"{name:7s} median {median[name] / files * 1e6:8.2f} us/file "
              f"(runs {min(per_file):.2f} .. {max(per_file):.2f}), "
              f"{calls[name]:6.2f} system calls per file")
    print(f"wyvo/floor   {median['wyvo'] / median['floor']:.3f}")
    print(f"taglib/wyvo  {median['taglib'] / median['wyvo']:.3f}")
    print(f"start-up, empty list: wyvo {statistics.median(startup['wyvo']) * 1e3:.3f} ms, "
          f"floor {statistics.median(startup['floor']) * 1e3:.3f} ms")
    for entries, samples in memory.items():
        rss = [kib for kib, _ in samples]
        faults = [count for _, count in samples]
        print(f"wyvo peak memory at {entries:>7,} entries: median {statistics.median(rss):.0f} KiB "
              f"(runs {min(rss)} .. {max(rss)}), page faults {min(faults)} .. {max(faults)}")


if __name__ == "__main__":
    main()
