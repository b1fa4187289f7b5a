#!/usr/bin/env python3
"""Writes InstallFrontRollerManual.pdf beside this script: the one-page front-roller installation guide
that the panel's print settings page opens.

    make_manual.py          write the PDF
    make_manual.py --check  only compare the PDF with what this script writes; exit 1 when it differs

A plain PDF 1.4 with one page of text in the standard Helvetica fonts (no embedded fonts, no pictures),
so it opens in any viewer. The output is byte-for-byte the same on every run.
"""

import pathlib
import sys
import textwrap

HERE = pathlib.Path(__file__).resolve().parent
OUTPUT = HERE / "InstallFrontRollerManual.pdf"

TITLE = "PR-880XT front roller installation"
INTRO = ("The front roller keeps roll media flat and straight where it leaves the print table. Install it "
         "before you print a job repeatedly on roll media.")
STEPS = [
    "Let the running job end or stop it, then switch the printer off and unplug its power cable.",
    "Make sure the carriage is in its home position and the print heads are capped.",
    "Remove any media from the print table and wipe the two roller brackets at the front edge clean.",
    "Lay the front roller into both brackets so that it sits level across the whole width of the table.",
    "Fasten both brackets. Turn the roller by hand: it must turn freely and must not move sideways.",
    "Lead the roll media over the front roller and check that it runs straight and without wrinkles.",
    "Plug the power cable in again and switch the printer on.",
    "In the operator panel open Print Settings, tick \"Enable job repeat function with roll media\", "
    "set the repeat times and the repeat distance, and press Save.",
]
SAFETY = ("Safety: work only with the printer switched off and unplugged. Keep hands away from moving parts "
          "and never look into the UV lamps.")
CLOSING = "Where the service documentation of your machine differs from these steps, follow that documentation."

PAGE_WIDTH, PAGE_HEIGHT = 595, 842  # A4 in points
LEFT, TOP = 64, 770
WRAP = 88  # characters a line at 10.5 pt


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def content_stream():
    ops = []
    y = TOP

    def line(font, size, text, x=LEFT, gap=None):
        nonlocal y
        ops.append(f"BT /{font} {size} Tf {x} {y} Td ({escape(text)}) Tj ET")
        y -= gap if gap is not None else round(size * 1.45)

    def paragraph(font, size, text, x=LEFT, first_prefix="", gap_after=8):
        nonlocal y
        wrapped = textwrap.wrap(text, WRAP - len(first_prefix))
        for i, part in enumerate(wrapped):
            if i == 0 and first_prefix:
                ops.append(f"BT /{font} {size} Tf {x - 18} {y} Td ({escape(first_prefix)}) Tj ET")
            line(font, size, part, x)
        y -= gap_after

    line("F2", 18, TITLE, gap=34)
    paragraph("F1", 10.5, INTRO, gap_after=14)
    line("F2", 12, "Steps", gap=22)
    for number, step in enumerate(STEPS, start=1):
        paragraph("F1", 10.5, step, x=LEFT + 18, first_prefix=f"{number}.", gap_after=5)
    y -= 12
    paragraph("F2", 10.5, SAFETY, gap_after=10)
    paragraph("F1", 10.5, CLOSING)
    return "\n".join(ops).encode("ascii")


def build():
    stream = content_stream()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {PAGE_WIDTH} {PAGE_HEIGHT}] "
         f"/Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>").encode("ascii"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        b"<< /Length " + str(len(stream)).encode("ascii") + b" >>\nstream\n" + stream + b"\nendstream",
        f"<< /Title ({escape(TITLE)}) /Producer (make_manual.py) >>".encode("ascii"),
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += f"{number} 0 obj\n".encode("ascii") + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n".encode("ascii")
    out += b"0000000000 65535 f \n"
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode("ascii")
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R /Info {len(objects)} 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode("ascii")
    return bytes(out)


def main(argv):
    data = build()
    if argv[1:] == ["--check"]:
        if not OUTPUT.exists() or OUTPUT.read_bytes() != data:
            sys.exit(f"out of date: {OUTPUT.name} (run make_manual.py)")
        return 0
    if argv[1:]:
        sys.exit(__doc__)
    OUTPUT.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
