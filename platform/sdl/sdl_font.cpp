/*
 * Opens the game's font and refuses one that lacks a glyph the game needs. The character list is
 * put together at compile time; OpenGameFont looks each entry up in the opened font, then returns
 * it still open for the caller to close, or reports what is missing.
 */
#include "platform/sdl/sdl_font.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/sdl/sdl_kit_state.h"

namespace {

constexpr std::array<char32_t, 9> kJapaneseCharacters = {
    U'\uFF3C', U'\u25CB', U'\uFF3F',                                  // ＼ ○ ＿
    U'\uFF8B', U'\uFF6C', U'\uFF6F', U'\uFF8E', U'\uFF70', U'\uFF73'  // ﾋ ｬ ｯ ﾎ ｰ ｳ
};
constexpr char32_t kFirstPrintableAscii = U' ';
constexpr char32_t kLastPrintableAscii = U'~';
// Both ends count, hence the + 1: 126 - 32 + 1 = 95.
constexpr std::size_t kPrintableAsciiCount = kLastPrintableAscii - kFirstPrintableAscii + 1;

// The two loops fill all 9 + 95 = 104 places; one write too many would not compile.
constexpr auto kGameCharacters = [] {
  std::array<char32_t, kJapaneseCharacters.size() + kPrintableAsciiCount> all{};
  std::size_t next = 0;
  for (char32_t c : kJapaneseCharacters) all[next++] = c;
  for (char32_t c = kFirstPrintableAscii; c <= kLastPrintableAscii; ++c) all[next++] = c;
  return all;
}();

// The characters the font has no glyph for, as "U+XXXX" each; empty when it has them all.
std::string MissingCharacters(TTF_Font* font) {
  std::string missing;
  for (char32_t c : kGameCharacters) {
    if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0) continue;
    std::array<char, 16> name{};
    // The space goes before each name but the first, as in "U+FF3C U+25CB".
    std::snprintf(name.data(), name.size(), "%sU+%04X", missing.empty() ? "" : " ",
                  static_cast<unsigned>(c));
    missing += name.data();
  }
  return missing;
}

}  // namespace

std::span<const char32_t> GameCharacters() {
  return kGameCharacters;
}

const char* GameFontFile() {
  return QUIMBLEROO_FONT_FILE;
}

TTF_Font* OpenGameFont(const std::string& file, int pixelSize) {
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (font == nullptr) {
    KitReport("cannot load the game's font", (file + ": " + TTF_GetError()).c_str());
    return nullptr;
  }
  const std::string missing = MissingCharacters(font);
  if (!missing.empty()) {
    KitReport("cannot draw with the game's font",
              (file + " has no glyph for " + missing + ", which the game draws").c_str());
    // Closed here, since a caller given nullptr has nothing to close.
    TTF_CloseFont(font);
    return nullptr;
  }
  return font;
}
