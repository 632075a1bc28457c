"""Times wyvo (the dynamic build, and the static one of the portable
archive) against the floor (only the unavoidable system calls) and a bulk
tagger built on TagLib, alternating the contenders, each run on a fresh
copy of the same album, standard output on a file.

usage: bench/bench.py [--files N] [--size BYTES] [--runs R] [--large|--album]
                      [--missing] [--windows] [--library [--albums A]]
  default: 10,000 files of 4 KiB, then of 5,000 bytes (whose last 131 bytes
  lie across two pages); --large: 200 files of 5 MB; --album: an
  album of 12 files of 4 MB, where start-up is most of the time; --missing:
  the list names files that are not there; --windows: wyvo.exe against a
  floor of Win32 calls and the same floor asking each file's name once,
  under wine, output to a file and to a console (default 1,000 files of
  4 KiB);
  --library: a library of A albums (default 300) of 12 files of 4 KiB, done
  by one process (`wyvo */`), by one per album (`find -execdir`), and by the
  floor given the same folders
Run from a clone: it builds the contenders into build-bench/ (build-bench-win/
for --windows) first.
"""
import argparse
import os
import pathlib
import pty
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build-bench"
BUILD_STATIC = ROOT / "build-bench-static"
SETTINGS = b"TAG\n\nThe Bench Band\nTimings\n2026\nMeasured side by side\n"


def build():
    subprocess.run([ROOT / "scripts" / "install-packages.sh", "cmake", "g++", "make",
                    "libtag1-dev", "pkgconf", "strace"], check=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DWYVO_BENCH=ON", "-DWYVO_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count())],
                   check=True, stdout=subprocess.DEVNULL)
    # The portable archive's static build, beside the dynamic one.
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD_STATIC, "-DCMAKE_BUILD_TYPE=Release",
                    "-DWYVO_STATIC=ON", "-DWYVO_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD_STATIC, "-j", str(os.cpu_count()),
                    "--target", "wyvo"], check=True, stdout=subprocess.DEVNULL)
    return {
        "wyvo": [str(BUILD / "wyvo")],
        "wyvo-static": [str(BUILD_STATIC / "wyvo")],
        "floor": [str(BUILD / "bench" / "bench_floor")],
        "taglib": [str(BUILD / "bench" / "bench_taglib_tagger")],
    }


BUILD_WIN = ROOT / "build-bench-win"


def build_windows():
    """wyvo.exe and the Windows floor, cross-built, and a wine prefix of the
    benchmark's own with one wine server kept for all the runs."""
    subprocess.run([ROOT / "scripts" / "install-packages.sh", "cmake", "make",
                    "g++-mingw-w64-x86-64-posix", "groff-base", "wine"], check=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD_WIN,
                    f"-DCMAKE_TOOLCHAIN_FILE={ROOT}/cmake/mingw-w64-x86_64.cmake",
                    "-DCMAKE_BUILD_TYPE=Release", "-DWYVO_BENCH=ON",
                    "-DWYVO_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD_WIN, "-j", str(os.cpu_count()),
                    "--target", "wyvo", "bench_floor"],
                   check=True, stdout=subprocess.DEVNULL)
    os.environ["WINEDEBUG"] = "-all"
    os.environ["WINEPREFIX"] = str(BUILD_WIN / f"wineprefix-{os.getuid()}")
    if not pathlib.Path(os.environ["WINEPREFIX"]).is_dir():
        subprocess.run(["wineboot", "-i"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], check=True)
    subprocess.run(["wineserver", "-p"], check=True)
    subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return {
        "wyvo.exe": ["wine", str(BUILD_WIN / "wyvo.exe")],
        "floor.exe": ["wine", str(BUILD_WIN / "bench" / "bench_floor.exe")],
        # The same floor asking each opened file's name once, as a tool that
        # writes only files within its folder must.
        "floor.exe --ask-names": ["wine", str(BUILD_WIN / "bench" / "bench_floor.exe"),
                                  "--ask-names"],
    }


def main_windows(args):
    files = args.files or 1000
    size = args.size or 4096
    runs = args.runs or 7
    contenders = build_windows()
    try:
        with tempfile.TemporaryDirectory(dir=BUILD_WIN) as tmp:
            work = pathlib.Path(tmp)
            template = work / "template"
            make_album(template, files, size, args.missing)
            times = {name: [] for name in contenders}
            on_console = {name: [] for name in contenders}
            for _ in range(runs):
                for name, command in contenders.items():  # alternating
                    folder = fresh_copy(template, work, "album")
                    times[name].append(run(command, folder))
                    # wine gives a program whose output is a terminal a
                    # console: the report goes through WriteConsoleW.
                    folder = fresh_copy(template, work, "album")
                    on_console[name].append(run(command, folder, terminal=True))
            empty = work / "empty"
            empty.mkdir()
            (empty / "wyvo.cfg").write_bytes(SETTINGS)
            (empty / "descript.ion").write_bytes(b"")
            startup = {name: [] for name in contenders}
            for _ in range(runs * 3):
                for name, command in contenders.items():
                    startup[name].append(run(command, empty))
    finally:
        subprocess.run(["wineserver", "-k"], check=False)
    print(f"under wine: {files} {'missing ' if args.missing else ''}files of {size} "
          f"bytes, half with an old record; {runs} runs per contender, alternating; "
          f"{os.cpu_count()} cores")
    median = {name: statistics.median(t) for name, t in times.items()}
    start = {name: statistics.median(t) for name, t in startup.items()}
    for name, t in times.items():
        print(f"{name:22s} median {median[name] * 1e3:9.1f} ms a run, "
              f"{(median[name] - start[name]) / files * 1e6:8.2f} us/file past "
              f"start-up (runs {min(t) * 1e3:.1f} .. {max(t) * 1e3:.1f} ms); "
              f"start-up {start[name] * 1e3:.1f} ms")
    named = "floor.exe --ask-names"
    print(f"wyvo.exe/{named}, whole runs        "
          f"{median['wyvo.exe'] / median[named]:.3f}")
    print(f"wyvo.exe/{named}, past start-up     "
          f"{(median['wyvo.exe'] - start['wyvo.exe']) / (median[named] - start[named]):.3f}")
    print(f"wyvo.exe/floor.exe, whole runs        "
          f"{median['wyvo.exe'] / median['floor.exe']:.3f}")
    print(f"wyvo.exe/floor.exe, past start-up     "
          f"{(median['wyvo.exe'] - start['wyvo.exe']) / (median['floor.exe'] - start['floor.exe']):.3f}")
    console = {name: statistics.median(t) for name, t in on_console.items()}
    for name, t in on_console.items():
        print(f"{name:22s} on a console: median {console[name] * 1e3:9.1f} ms a run "
              f"(runs {min(t) * 1e3:.1f} .. {max(t) * 1e3:.1f} ms)")
    print(f"on a console, wyvo.exe/{named}   {console['wyvo.exe'] / console[named]:.3f}")
    print(f"on a console, wyvo.exe/floor.exe   "
          f"{console['wyvo.exe'] / console['floor.exe']:.3f}")


def peak_memory(command, folder):
    """The command's own peak resident memory in KiB and its minor page
    faults, measured by a small static launcher (Python's own memory would
    count for a child it forks)."""
    launcher = str(BUILD / "bench" / "bench_peak_memory")
    done = subprocess.run([launcher] + command, cwd=folder, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True, text=True)
    found = re.search(r"peak_memory_kib (\d+) page_faults (\d+)", done.stderr)
    return int(found.group(1)), int(found.group(2))


def make_album(folder, files, size, missing=False):
    """Files of real MP3 frames (the sample's, repeated), quoted names with
    blanks, and every second file already ending with an old ID3v1 record;
    with `missing`, only the list, whose names reach no file."""
    folder.mkdir(parents=True)
    frames = (ROOT / "sample" / "01-intro.mp3").read_bytes()
    body = (frames * (size // len(frames) + 1))[:size]
    old_record = b"TAG" + b"Old title".ljust(124, b" ") + b"\xff"
    lines = []
    for i in range(files):
        name = f"track {i:06d} of the album.mp3"
        data = body[:-128] + old_record if i % 2 else body
        if not missing:
            (folder / name).write_bytes(data)
        lines.append(f'"{name}" Description of track {i}, long enough to cut\n')
    (folder / "wyvo.cfg").write_bytes(SETTINGS)
    (folder / "descript.ion").write_text("".join(lines))


def run(command, folder, strace_to=None, terminal=False):
    """Runs one contender in `folder`, output to a file or, with `terminal`,
    to a pseudo-terminal that is read as it fills; returns wall seconds."""
    if strace_to:
        command = ["strace", "-f", "-c", "-o", str(strace_to)] + command
    if terminal:
        return run_on_terminal(command, folder)
    with open(folder / ".." / "report.txt", "wb") as out:
        start = time.perf_counter()
        status = subprocess.run(command, cwd=folder, stdout=out).returncode
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{command[0]} failed in {folder}")
    return wall


def run_on_terminal(command, folder):
    leader, follower = pty.openpty()

    def drain():
        while True:
            try:
                if not os.read(leader, 65536):
                    break
            except OSError:  # EIO once the program's end has closed
                break

    reader = threading.Thread(target=drain)
    reader.start()
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=folder, stdout=follower,
                             stderr=subprocess.DEVNULL)
    os.close(follower)
    status = child.wait()
    wall = time.perf_counter() - start
    reader.join()
    os.close(leader)
    if status != 0:
        sys.exit(f"{command[0]} failed on a terminal in {folder}")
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


def main_library(args):
    """One process for a whole library against one per album, and against the
    floor given the same folders; peak memory for a tenth of the albums and
    for all of them."""
    albums = args.albums or 300
    files = args.files or 12
    size = args.size or 4096
    runs = args.runs or 11
    contenders = build()
    with tempfile.TemporaryDirectory(dir=BUILD) as tmp:
        work = pathlib.Path(tmp)
        template = work / "template"
        template.mkdir()
        names = [f"Album {i:04d}" for i in range(albums)]
        for name in names:
            make_album(template / name, files, size)
        wyvo = contenders["wyvo"][0]
        commands = {
            "wyvo */": [wyvo] + names,
            "find -execdir": ["find", ".", "-name", "descript.ion",
                              "-execdir", wyvo, ";"],
            "floor */": contenders["floor"] + names,
        }
        times = {name: [] for name in commands}
        for _ in range(runs):
            for name, command in commands.items():  # alternating
                folder = fresh_copy(template, work, "library")
                times[name].append(run(command, folder))
        memory = {albums // 10: [], albums: []}
        for _ in range(5):
            for count in memory:
                folder = fresh_copy(template, work, "library")
                memory[count].append(
                    peak_memory([wyvo] + names[:count], folder)[0])
    median = {name: statistics.median(t) for name, t in times.items()}
    print(f"library: {albums} albums of {files} files of {size} bytes; "
          f"{runs} runs per contender, alternating; {os.cpu_count()} cores")
    for name, t in times.items():
        print(f"{name:14s} median {median[name] * 1e3:8.1f} ms "
              f"({median[name] / albums * 1e6:7.1f} us/album; runs "
              f"{min(t) * 1e3:.1f} .. {max(t) * 1e3:.1f} ms)")
    print(f"wyvo */ / floor */          {median['wyvo */'] / median['floor */']:.3f}")
    print(f"find -execdir / wyvo */     {median['find -execdir'] / median['wyvo */']:.3f}")
    for count, samples in memory.items():
        print(f"wyvo peak memory for {count:>4} albums: median "
              f"{statistics.median(samples):.0f} KiB (runs {min(samples)} .. {max(samples)})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int)
    parser.add_argument("--size", type=int)
    parser.add_argument("--runs", type=int)
    parser.add_argument("--large", action="store_true")
    parser.add_argument("--album", action="store_true")
    parser.add_argument("--missing", action="store_true")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--library", action="store_true")
    parser.add_argument("--albums", type=int)
    args = parser.parse_args()
    if args.library:
        main_library(args)
        return
    if args.windows:
        main_windows(args)
        return
    files = args.files or (200 if args.large else 12 if args.album else 10_000)
    size = args.size or (5_000_000 if args.large else
                         4_000_000 if args.album else 4096)
    runs = args.runs or (5 if args.large else 101 if args.album else 11)

    contenders = build()
    # 4 KiB files, and files of 5,000 bytes, whose last 131 bytes lie across
    # two pages.
    sizes = [size] if args.size or args.large or args.album else [size, 5000]
    with tempfile.TemporaryDirectory(dir=BUILD) as tmp:
        work = pathlib.Path(tmp)
        # The report to a file for every contender; to a terminal for the
        # tool and the floor.
        rows = [(name, False) for name in contenders] + [
            ("wyvo", True), ("floor", True)]
        label = {row: row[0] + (" (tty)" if row[1] else "") for row in rows}
        by_size = {}
        for album_size in sizes:
            template = work / f"template-{album_size}"
            make_album(template, files, album_size, args.missing)
            times = {row: [] for row in rows}
            for _ in range(runs):
                for row in rows:  # alternating
                    folder = fresh_copy(template, work, "album")
                    times[row].append(run(contenders[row[0]], folder, terminal=row[1]))
            calls = {}
            for row in rows:
                folder = fresh_copy(template, work, "album")
                trace = work / f"{row[0]}-{row[1]}.strace"
                run(contenders[row[0]], folder, strace_to=trace, terminal=row[1])
                calls[row] = syscall_total(trace) / files
            by_size[album_size] = (times, calls)

        # Start-up: an empty list, many runs, alternating.
        empty = work / "empty"
        empty.mkdir()
        (empty / "wyvo.cfg").write_bytes(SETTINGS)
        (empty / "descript.ion").write_bytes(b"")
        startup = {"wyvo": [], "wyvo-static": [], "floor": []}
        for _ in range(200):
            for name in startup:
                startup[name].append(run(contenders[name], empty))
        empty_calls = {}
        for name in startup:
            trace = work / f"{name}-empty.strace"
            run(contenders[name], empty, strace_to=trace)
            empty_calls[name] = syscall_total(trace)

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

    for album_size, (times, calls) in by_size.items():
        print(f"album: {files} {'missing ' if args.missing else ''}files of {album_size} bytes, "
              f"half with an old record; "
              f"{runs} runs per contender, alternating; {os.cpu_count()} cores")
        median = {row: statistics.median(t) for row, t in times.items()}
        for row, t in times.items():
            per_file = [x / files * 1e6 for x in t]
            print(f"{label[row]:13s} median {median[row] / files * 1e6:8.2f} us/file "
                  f"(runs {min(per_file):.2f} .. {max(per_file):.2f}), "
                  f"{calls[row]:6.2f} system calls per file")
        print(f"wyvo/floor         {median[('wyvo', False)] / median[('floor', False)]:.3f}")
        print(f"wyvo/floor (tty)   {median[('wyvo', True)] / median[('floor', True)]:.3f}")
        print(f"wyvo-static/wyvo   {median[('wyvo-static', False)] / median[('wyvo', False)]:.3f}")
        print(f"taglib/wyvo        {median[('taglib', False)] / median[('wyvo', False)]:.3f}")
    start = {name: statistics.median(t) for name, t in startup.items()}
    print(f"start-up, empty list: wyvo {start['wyvo'] * 1e3:.3f} ms, "
          f"wyvo-static {start['wyvo-static'] * 1e3:.3f} ms, "
          f"floor {start['floor'] * 1e3:.3f} ms; "
          f"system calls: wyvo {empty_calls['wyvo']}, "
          f"wyvo-static {empty_calls['wyvo-static']}, floor {empty_calls['floor']}")
    print(f"start-up wyvo-static/wyvo {start['wyvo-static'] / start['wyvo']:.3f}")
    for entries, samples in memory.items():
        rss = [kib for kib, _ in samples]
        faults = [count for _, count in samples]
        print(f"wyvo peak memory at {entries:>7,} entries: median {statistics.median(rss):.0f} KiB "
              f"(runs {min(rss)} .. {max(rss)}), page faults {min(faults)} .. {max(faults)}")


if __name__ == "__main__":
    main()
