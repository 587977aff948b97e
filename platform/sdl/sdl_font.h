// The kit's default font: the one file the build was configured with (and
// checked against the game's characters then; cmake/GameFont.cmake), opened
// by its path. Nothing is looked up at run time.
#pragma once

#include <SDL_ttf.h>

#include <span>
#include <string>

// The characters the game draws: its stick figure and sounds in full- and
// half-width Japanese forms, and printable ASCII.
std::span<const char32_t> GameCharacters();

// The font file the build was configured with.
const char* GameFontFile();

// Opens the font file at the pixel size and checks that it has a glyph for
// every character the game draws; nullptr, with the kit's one line on stderr
// saying why, when the file is gone, is no font SDL_ttf reads, or lacks one.
TTF_Font* OpenGameFont(const std::string& file, int pixelSize);
