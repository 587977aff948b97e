#!/usr/bin/python3
"""The game's font cut down to the characters the game draws, or checked for them.

    game_font.py SOURCE OUTPUT CHARACTERS FLAVOR [FAMILY]
    game_font.py --check SOURCE CHARACTERS

CHARACTERS is a list of code points as pyftsubset takes it (U+0020-007E,...);
FLAVOR is woff for a web page or ttf for Windows; FAMILY, if given, renames the font, so
that a program asking for it by name can tell it from any installed font.
A character missing from the cut would be drawn in some other font, so it
fails when the source lacks one. --check only says whether SOURCE is a font
that has every one of CHARACTERS (the desktop program draws with it as it is).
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


def lacking(font, wanted):
    """The wanted code points the font has no glyph for, as U+XXXX, or an empty string."""
    missing = wanted - set(font.getBestCmap() or {})
    return " ".join(f"U+{c:04X}" for c in sorted(missing))


def check(source, characters):
    try:
        font = subset.load_font(source, subset.Options())
    except Exception as error:  # fontTools raises many kinds for a file that is no font
        sys.exit(f"it is not a font fontTools can read ({error})")
    missing = lacking(font, set(subset.parse_unicodes(characters)))
    if missing:
        sys.exit("it lacks " + missing)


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
    missing = lacking(font, wanted)
    if missing:
        sys.exit("game_font.py: the font lacks " + missing)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)
    if family:
        renamed(font, family)
    subset.save_font(font, output, options)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--check":
        check(*sys.argv[2:])
    elif len(sys.argv) in (5, 6):
        main(*sys.argv[1:])
    else:
        sys.exit(__doc__)
