// Finds the kit's default font through fontconfig: the installed font that
// has a glyph for every character the game draws.
#pragma once

#include <span>
#include <string>

struct FontChoice {
  std::string file;
  int faceIndex = 0;  // which face of a collection (.ttc) file
  std::string family;
  int missingGlyphs = 0;  // of the characters asked for; 0 for a font that covers them all
};

// The characters the game draws: its stick figure and sounds in full- and
// half-width Japanese forms, and printable ASCII.
std::span<const char32_t> GameCharacters();

// The first font in fontconfig's order (the project's chosen families first)
// that covers every character asked for; failing that, the one missing fewest.
// False when fontconfig offers no scalable font at all.
bool FindFontCovering(std::span<const char32_t> characters, FontChoice& choice);
