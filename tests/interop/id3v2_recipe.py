"""The README's recipe that runs wyvo and copies each record it wrote into
that file's ID3v2 title, run as written on an album whose files carry
ID3v2.2, 2.3 (with the sort-order frames) and 2.4 tags, a .MP3 file, a file
without ID3v2 tag, a Latin-1 title, and a file the list does not name that has
an ID3v2 tag and another tagger's ID3v1.1 record. Each listed file keeps its
tag's version (2.2 becomes 2.3) and every frame, its ID3v2 title becomes the
record's, and the record is the one wyvo writes; the unlisted file is left
byte for byte. The man page shows the same lines.

usage: id3v2_recipe.py WYVO_BINARY SAMPLE_DIR README MAN_PAGE
"""
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile

from mutagen.id3 import APIC, ID3, TALB, TIT2, TPE1, TRCK, TSOA, TSOP, TSOT

COVER = b"\x89PNG\r\n\x1a\n" + bytes(range(256))
SETTINGS = b"TAG\n\nNew Artist\nNew Album\n2026\nC\n"
# Each listed file: its ID3v2 version (None: no ID3v2 tag), the title bytes
# in the list, and the ID3v2 title they give.
LISTED = {
    "v22.mp3": (2, b"Title from the list, 2.2", "Title from the list, 2.2"),
    "v23.mp3": (3, b"Title from the list, 2.3", "Title from the list, 2.3"),
    "v24.mp3": (4, b"Title from the list, 2.4", "Title from the list, 2.4"),
    "Upper.MP3": (4, b"Upper case extension", "Upper case extension"),
    "cafe.mp3": (3, b"Caf\xe9", "Caf\u00e9"),
    "plain.mp3": (None, b"No ID3v2 tag", None),
}
SORT_FRAMES = {"TSOP": "Sort Artist, The", "TSOA": "Sort Album", "TSOT": "Sort Title"}
# Another tagger's ID3v1.1 record: track 5 in the comment's last byte, genre 17.
OTHER_RECORD = (b"TAG" + b"Other title".ljust(30, b"\0") + b"Other artist".ljust(30, b"\0") +
                b"Other album".ljust(30, b"\0") + b"1987" + b"Other comment".ljust(28, b"\0") +
                b"\0\x05\x11")


def readme_block(readme):
    """The README's fenced block that uses mutagen."""
    blocks = re.findall(r"^```\n(.*?)^```$", readme, re.S | re.M)
    recipe = [b for b in blocks if "mutagen.id3" in b]
    if len(recipe) != 1:
        sys.exit(f"the README holds {len(recipe)} blocks with mutagen.id3, not 1")
    return recipe[0]


def man_page_lines(man):
    """The lines of the man page's no-fill blocks, roff escapes undone."""
    text = "\n".join(re.findall(r"^\.nf\n(.*?)^\.fi$", man, re.S | re.M))
    for escape, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\")):
        text = text.replace(escape, plain)
    return text


def id3v22(frames):
    """An ID3v2.2 tag of (three-letter id, Latin-1 text) frames, which mutagen
    cannot write."""
    body = b"".join(fid + struct.pack(">I", len(text) + 1)[1:] + b"\0" + text
                    for fid, text in frames)
    size = len(body)
    return (b"ID3\x02\x00\x00" +
            bytes([(size >> 21) & 127, (size >> 14) & 127, (size >> 7) & 127, size & 127]) +
            body)


def tag_v2(path, version):
    if version == 2:
        path.write_bytes(id3v22([(b"TT2", b"Old title"), (b"TP1", b"Old Artist"),
                                 (b"TAL", b"Old Album"), (b"TRK", b"7")]) +
                         path.read_bytes())
        return
    tags = ID3()
    tags.add(TIT2(encoding=3, text="Old title"))
    tags.add(TPE1(encoding=3, text="Old Artist"))
    tags.add(TALB(encoding=3, text="Old Album"))
    tags.add(TRCK(encoding=3, text="7"))
    tags.add(APIC(encoding=3, mime="image/png", type=3, desc="cover", data=COVER))
    for frame, text in SORT_FRAMES.items():
        tags.add({"TSOP": TSOP, "TSOA": TSOA, "TSOT": TSOT}[frame](encoding=1, text=text))
    tags.save(path, v1=0, v2_version=version)


def wyvo_record(title):
    return (b"TAG" + title.ljust(30) + b"New Artist".ljust(30) + b"New Album".ljust(30) +
            b"2026" + b"C".ljust(30) + b"\xff")


def main():
    wyvo, sample, readme, man = sys.argv[1:5]
    wyvo = os.path.abspath(wyvo)
    block = readme_block(pathlib.Path(readme).read_text())
    failures = []
    if block not in man_page_lines(pathlib.Path(man).read_text()):
        failures.append("the man page does not show the README's recipe")
    with tempfile.TemporaryDirectory() as tmp:
        album = pathlib.Path(tmp) / "album"
        album.mkdir()
        tools = pathlib.Path(tmp) / "bin"
        tools.mkdir()
        (tools / "wyvo").symlink_to(wyvo)
        audio = (pathlib.Path(sample) / "01-intro.mp3").read_bytes()
        for name, (version, _, _) in LISTED.items():
            (album / name).write_bytes(audio)
            if version is not None:
                tag_v2(album / name, version)
        unlisted = album / "unlisted.mp3"
        unlisted.write_bytes(audio)
        tag_v2(unlisted, 3)
        unlisted.write_bytes(unlisted.read_bytes() + OTHER_RECORD)
        unlisted_before = unlisted.read_bytes()
        (album / "wyvo.cfg").write_bytes(SETTINGS)
        (album / "descript.ion").write_bytes(
            b"".join(name.encode() + b" " + title + b"\n"
                     for name, (_, title, _) in LISTED.items()) +
            b"missing.mp3 Not there\n")
        env = dict(os.environ, PATH=f"{tools}:/usr/bin:/bin")
        run = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=album,
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            failures.append(f"the recipe failed:\n{run.stdout.decode(errors='replace')}")
        elif b"Total 7 files." not in run.stdout:
            failures.append(f"the recipe hid wyvo's report:\n{run.stdout!r}")
        for name, (version, title, id3v2_title) in LISTED.items():
            path = album / name
            checks = [("record", path.read_bytes()[-128:], wyvo_record(title))]
            if version is None:
                checks.append(("ID3v2 tag", path.read_bytes()[:3] == b"ID3", False))
            else:
                tags = ID3(path, load_v1=False, translate=False)
                checks += [
                    ("version", tags.version[:2], (2, max(version, 3))),
                    ("title", tags["TIT2"].text, [id3v2_title]),
                    ("artist", tags["TPE1"].text, ["Old Artist"]),
                    ("album", tags["TALB"].text, ["Old Album"]),
                    ("track", tags["TRCK"].text, ["7"]),
                ]
                if version > 2:
                    checks.append(("cover", [p.data for p in tags.getall("APIC")], [COVER]))
                    checks += [(frame, tags[frame].text if frame in tags else None, [text])
                               for frame, text in SORT_FRAMES.items()]
            for what, got, expected in checks:
                if got != expected:
                    failures.append(f"{name}: {what} is {got!r}, not {expected!r}")
        if unlisted.read_bytes() != unlisted_before:
            failures.append("unlisted.mp3 changed: its tag or its record")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
