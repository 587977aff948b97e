#include "platform/sdl/sdl_font.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstddef>
#include <memory>

namespace {

constexpr std::array<char32_t, 9> kJapaneseCharacters = {
    U'\uFF3C', U'\u25CB', U'\uFF3F',                                  // ＼ ○ ＿
    U'\uFF8B', U'\uFF6C', U'\uFF6F', U'\uFF8E', U'\uFF70', U'\uFF73'  // ﾋ ｬ ｯ ﾎ ｰ ｳ
};
constexpr char32_t kFirstPrintableAscii = U' ';
constexpr char32_t kLastPrintableAscii = U'~';
constexpr std::size_t kPrintableAsciiCount = kLastPrintableAscii - kFirstPrintableAscii + 1;

constexpr auto kGameCharacters = [] {
  std::array<char32_t, kJapaneseCharacters.size() + kPrintableAsciiCount> all{};
  std::size_t next = 0;
  for (char32_t c : kJapaneseCharacters) all[next++] = c;
  for (char32_t c = kFirstPrintableAscii; c <= kLastPrintableAscii; ++c) all[next++] = c;
  return all;
}();

// Families asked for by name, best first: Motoya L Cedar is small, monospaced
// and has every glyph the game draws; VL Gothic is the usual alternative. The
// charset in the pattern still lets any other covering font rank next.
constexpr std::array<const char*, 3> kPreferredFamilies = {"MotoyaLCedar", "VL Gothic",
                                                           "monospace"};

struct FcDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
  void operator()(FcCharSet* charset) const { FcCharSetDestroy(charset); }
};
template <typename T>
using FcOwned = std::unique_ptr<T, FcDeleter>;

FcOwned<FcPattern> PatternAskingFor(std::span<const char32_t> characters) {
  FcOwned<FcPattern> pattern(FcPatternCreate());
  FcOwned<FcCharSet> charset(FcCharSetCreate());
  for (char32_t c : characters) FcCharSetAddChar(charset.get(), c);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset.get());  // copies the set
  for (const char* family : kPreferredFamilies) {
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  return pattern;
}

int MissingCharacters(FcPattern* font, std::span<const char32_t> characters) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) {
    return static_cast<int>(characters.size());
  }
  int missing = 0;
  for (char32_t c : characters) {
    if (!FcCharSetHasChar(charset, c)) ++missing;
  }
  return missing;
}

bool IsScalableFile(FcPattern* font) {
  FcBool scalable = FcFalse;
  FcChar8* file = nullptr;
  return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
         FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch;
}

FontChoice DescribeFont(FcPattern* font, int missingGlyphs) {
  FontChoice choice;
  FcChar8* text = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &text) == FcResultMatch) {
    choice.file = reinterpret_cast<const char*>(text);
  }
  if (FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch) {
    choice.family = reinterpret_cast<const char*>(text);
  }
  FcPatternGetInteger(font, FC_INDEX, 0, &choice.faceIndex);
  choice.missingGlyphs = missingGlyphs;
  return choice;
}

}  // namespace

std::span<const char32_t> GameCharacters() {
  return kGameCharacters;
}

bool FindFontCovering(std::span<const char32_t> characters, FontChoice& choice) {
  // A configuration of our own rather than fontconfig's global one, so that
  // nothing stays loaded once the font has been chosen.
  FcOwned<FcConfig> config(FcInitLoadConfigAndFonts());
  if (!config) return false;
  FcOwned<FcPattern> pattern = PatternAskingFor(characters);
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FcOwned<FcFontSet> fonts(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return false;

  FcPattern* best = nullptr;
  int bestMissing = 0;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    if (!IsScalableFile(font)) continue;
    const int missing = MissingCharacters(font, characters);
    if (best == nullptr || missing < bestMissing) {
      best = font;
      bestMissing = missing;
    }
    if (missing == 0) break;
  }
  if (best == nullptr) return false;
  choice = DescribeFont(best, bestMissing);
  return true;
}
