"""mutagen, a second ID3v1 reader of another lineage, reads back what wyvo
wrote into a copy of the sample album.

usage: mutagen_check.py WYVO_BINARY SAMPLE_DIR
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

import mutagen.apev2
import mutagen.id3
import mutagen.mp3

EXPECTED_TITLES = {
    "01-intro.mp3": "Intro",
    "02 first light.mp3": "First Light, a description lon",
    "03-Tone.MP3": "A high tone",
    "04-silence.mp3": "Silence",
    "05-retagged.mp3": "Retagged",
    "07-ape.mp3": "With an APEv2 tag",
}
# An APEv2 tag whose one item takes 67 bytes ends the file: its header's
# "APETAGEX" then puts "TAG" exactly where an ID3v1 record would begin.
APE_TITLE = "t" * (67 - 14)


def main():
    wyvo, sample = sys.argv[1], pathlib.Path(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        album = pathlib.Path(tmp) / "album"
        shutil.copytree(sample, album)
        ape = album / "07-ape.mp3"
        shutil.copy(album / "01-intro.mp3", ape)
        tag = mutagen.apev2.APEv2()
        tag["Title"] = APE_TITLE
        tag.save(ape)
        if ape.read_bytes()[-128:-125] != b"TAG":
            failures.append("07-ape.mp3: the APEv2 tag holds no TAG at L-128")
        with open(album / "descript.ion", "ab") as listing:
            listing.write(b"07-ape.mp3 With an APEv2 tag\n")
        subprocess.run([wyvo], cwd=album, check=True, stdout=subprocess.DEVNULL)
        for name, title in EXPECTED_TITLES.items():
            path = album / name
            frames = mutagen.id3.ParseID3v1(path.read_bytes()[-128:])
            if frames is None:
                failures.append(f"{name}: no ID3v1 record found")
                continue
            read = {key: str(frame) for key, frame in frames.items()}
            expected = {
                "TIT2": title,
                "TPE1": "The Sample Band",
                "TALB": "Tones and Silence",
                "TDRC": "2026",
                "COMM": "Tagged by wyvo",
            }
            # Genre 255 means none, and no ID3v1.1 track number is written.
            if read != expected:
                failures.append(f"{name}: read {read}, expected {expected}")
            # The file still reads as MPEG audio of about one second.
            length = mutagen.mp3.MP3(path).info.length
            if not 0.9 < length < 1.3:
                failures.append(f"{name}: audio length {length}")
            print(f"{name}: {read}, {length:.3f} s")
        # The APEv2 tag before the new record is whole.
        try:
            ape_title = str(mutagen.apev2.APEv2(ape)["Title"])
        except (KeyError, mutagen.apev2.error) as error:
            ape_title = f"no APEv2 title ({error})"
        if ape_title != APE_TITLE:
            failures.append(f"07-ape.mp3: APEv2 title {ape_title!r}")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
