// The default font's lookup through fontconfig, on the fonts installed here.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ios>
#include <string>
#include <vector>

#include "platform/sdl/sdl_font.h"
#include "tests/kit/kit_test_support.h"

namespace {

// The lookup asks for a fixed list; a character the game draws that is not on
// it could land in a font without it on another machine.
TEST(FontLookup, AsksForEveryCharacterTheGameDraws) {
  const auto asked = GameCharacters();
  for (const std::string& text : kGameTexts) {
    for (const Utf8Character& character : DecodeUtf8(text)) {
      EXPECT_NE(std::find(asked.begin(), asked.end(), character.codepoint), asked.end())
          << "U+" << std::hex << static_cast<std::uint32_t>(character.codepoint) << " of " << text;
    }
  }
}

TEST(FontLookup, FindsAnInstalledFontWithEveryCharacter) {
  FontChoice choice;
  ASSERT_TRUE(FindFontCovering(GameCharacters(), choice));
  EXPECT_EQ(choice.missingGlyphs, 0) << choice.family << " " << choice.file;
  EXPECT_TRUE(std::filesystem::is_regular_file(choice.file)) << choice.file;
}

TEST(FontLookup, WithoutAFullMatchTakesTheFontMissingFewest) {
  std::vector<char32_t> wanted(GameCharacters().begin(), GameCharacters().end());
  wanted.push_back(U'\U0010FFFD');  // a private-use character no font draws
  FontChoice choice;
  ASSERT_TRUE(FindFontCovering(wanted, choice));
  EXPECT_EQ(choice.missingGlyphs, 1) << choice.family;
}

}  // namespace
