#!/usr/bin/python3
"""The game's font cut down to the characters the game draws.

    game_font.py SOURCE OUTPUT CHARACTERS FLAVOR [FAMILY]

CHARACTERS is a list of code points as pyftsubset takes it (U+0020-007E,...);
FLAVOR is woff for a web page or ttf for Windows; FAMILY, if given, renames the font, so
that a program asking for it by name can tell it from any installed font.
A character missing from the cut would be drawn in some other font, so it
fails when the source lacks one.
"""
import logging
import sys

from fontTools import subset

# Family, subfamily's full name and PostScript name in the name table.
FAMILY_NAME, FULL_NAME, POSTSCRIPT_NAME = 1, 4, 6


def renamed(font, family):
    for record in font["name"].names:
        if record.nameID in (FAMILY_NAME, FULL_NAME):
            record.string = family
        elif record.nameID == POSTSCRIPT_NAME:
            record.string = family.replace(" ", "")


def main(source, output, characters, flavor, family=None):
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, as it should
    wanted = set(subset.parse_unicodes(characters))
    options = subset.Options()
    options.layout_features = []
    options.flavor = None if flavor == "ttf" else flavor
    if flavor == "ttf":
        # Windows' GDI obeys the font's grid-fitting table, which asks for
        # jagged, unsmoothed glyphs at the game's size; the other kits draw
        # them smooth, and so shall it.
        options.drop_tables += ["gasp"]
    font = subset.load_font(source, options)
    missing = wanted - set(font.getBestCmap())
    if missing:
        sys.exit("game_font.py: the font lacks " + " ".join(f"U+{c:04X}" for c in sorted(missing)))
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)
    if family:
        renamed(font, family)
    subset.save_font(font, output, options)


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    main(*sys.argv[1:])
