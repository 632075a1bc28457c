"""The README's recipe that copies the record's title into the ID3v2 tag,
run as written on two files tagged by wyvo, one with an ID3v2.3 tag and one
with a 2.4 tag: each keeps its version, cover, track number and artist, its
ID3v2 title becomes the record's, and the record stays byte for byte. The
man page shows the same lines.

usage: id3v2_recipe.py WYVO_BINARY SAMPLE_DIR README MAN_PAGE
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

from mutagen.id3 import APIC, ID3, TALB, TIT2, TPE1, TRCK

COVER = b"\x89PNG\r\n\x1a\n" + bytes(range(256))
TITLES = {"v23.mp3": "Title from the list, 2.3", "v24.mp3": "Title from the list, 2.4"}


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


def tag_v2(path, version):
    tags = ID3()
    tags.add(TIT2(encoding=3, text="Old title"))
    tags.add(TPE1(encoding=3, text="Old Artist"))
    tags.add(TALB(encoding=3, text="Old Album"))
    tags.add(TRCK(encoding=3, text="7"))
    tags.add(APIC(encoding=3, mime="image/png", type=3, desc="cover", data=COVER))
    if version == 3:
        tags.update_to_v23()
    tags.save(path, v1=0, v2_version=version)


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
        for name, version in (("v23.mp3", 3), ("v24.mp3", 4)):
            (album / name).write_bytes(audio)
            tag_v2(album / name, version)
        (album / "wyvo.cfg").write_bytes(b"TAG\n\nNew Artist\nNew Album\n2026\nC\n")
        (album / "descript.ion").write_bytes(
            "".join(f"{n} {t}\n" for n, t in TITLES.items()).encode())
        env = dict(os.environ, PATH=f"{tools}:/usr/bin:/bin")
        subprocess.run([wyvo], cwd=album, check=True, stdout=subprocess.DEVNULL)
        records = {n: (album / n).read_bytes()[-128:] for n in TITLES}
        run = subprocess.run(["bash", "-e", "-c", block], cwd=album, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            failures.append(f"the recipe failed:\n{run.stdout.decode(errors='replace')}")
        for name, version in (("v23.mp3", 3), ("v24.mp3", 4)):
            path = album / name
            tags = ID3(path, load_v1=False)
            checks = [
                ("version", tags.version[:2], (2, version)),
                ("title", tags["TIT2"].text, [TITLES[name]]),
                ("artist", tags["TPE1"].text, ["Old Artist"]),
                ("album", tags["TALB"].text, ["Old Album"]),
                ("track", tags["TRCK"].text, ["7"]),
                ("cover", [p.data for p in tags.getall("APIC")], [COVER]),
                ("record", path.read_bytes()[-128:], records[name]),
            ]
            for what, got, expected in checks:
                if got != expected:
                    failures.append(f"{name}: {what} is {got!r}, not {expected!r}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
