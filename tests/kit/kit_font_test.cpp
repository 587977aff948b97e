// The kit's default font: the one file the build was configured with, opened
// by its path, and the starts the kit refuses when that file will not do.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <set>
#include <sstream>
#include <string>

#include "platform/sdl/sdl_font.h"
#include "tests/kit/kit_test_support.h"

namespace fs = std::filesystem;

namespace {

// The kit checks its font for a fixed list; a character the game draws that
// is not on it could be missing from a font that passes.
TEST(GameFont, ItsCharactersAreEveryOneTheGameDraws) {
  const auto asked = GameCharacters();
  for (const std::string& text : kGameTexts) {
    for (const Utf8Character& character : DecodeUtf8(text)) {
      EXPECT_NE(std::find(asked.begin(), asked.end(), character.codepoint), asked.end())
          << "U+" << std::hex << static_cast<std::uint32_t>(character.codepoint) << " of " << text;
    }
  }
}

// "U+0020-007E,U+FF3C,..." as the build writes it, one code point each.
std::set<char32_t> ParseCodePoints(const std::string& list) {
  std::set<char32_t> codePoints;
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t dash = item.find('-');
    const auto first = static_cast<char32_t>(std::stoul(item.substr(2, dash - 2), nullptr, 16));
    const auto last = dash == std::string::npos
                          ? first
                          : static_cast<char32_t>(std::stoul(item.substr(dash + 1), nullptr, 16));
    for (char32_t c = first; c <= last; ++c) codePoints.insert(c);
  }
  return codePoints;
}

// The build checked the font for its own list (cmake/GameFont.cmake), and cut
// the web page's and the exe's fonts to it: the kit's list is the same.
TEST(GameFont, TheBuildCheckedTheFontForTheSameCharacters) {
  const auto kits = GameCharacters();
  EXPECT_EQ(ParseCodePoints(QUIMBLEROO_GAME_CHARACTERS),
            std::set<char32_t>(kits.begin(), kits.end()));
}

void WriteFile(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

struct BadFont {
  const char* name;
  fs::path (*make)(const fs::path& folder);  // the font file to start with
  const char* cause;                         // what the kit's one line says
};

constexpr const char kCannotLoad[] = "cannot load the game's font: ";

const BadFont kBadFonts[] = {
    {"Missing", [](const fs::path& folder) { return folder / "MTLc3m.ttf"; }, kCannotLoad},
    {"Directory",
     [](const fs::path& folder) {
       fs::create_directory(folder / "MTLc3m.ttf");
       return folder / "MTLc3m.ttf";
     },
     kCannotLoad},
    {"Empty",
     [](const fs::path& folder) {
       WriteFile(folder / "MTLc3m.ttf", "");
       return folder / "MTLc3m.ttf";
     },
     kCannotLoad},
    {"NotAFont",
     [](const fs::path& folder) {
       WriteFile(folder / "MTLc3m.ttf", "Motoya L Cedar\n");
       return folder / "MTLc3m.ttf";
     },
     kCannotLoad},
    // DejaVu Sans draws ○ and no kana at all.
    {"WithoutKana", [](const fs::path&) { return fs::path(QUIMBLEROO_TEST_FONT_WITHOUT_KANA); },
     "has no glyph for U+FF3C U+FF3F U+FF8B U+FF6C U+FF6F U+FF8E U+FF70 U+FF73, which the game "
     "draws"},
    // The game's own font cut without ｳ (tests/kit/CMakeLists.txt): one missing is enough.
    {"LackingOneCharacter",
     [](const fs::path&) { return fs::path(QUIMBLEROO_TEST_FONT_WITHOUT_U_FF73); },
     "has no glyph for U+FF73, which the game draws"},
};

class KitStartWithABadFont : public ::testing::TestWithParam<BadFont> {};

TEST_P(KitStartWithABadFont, RefusesInOneLine) {
  const auto folder = FreshTestFolder();
  const fs::path font = GetParam().make(folder);
  const ChildOutcome outcome = RunInChild([&folder, &font] {
    UseHeadlessDrivers(folder);
    SetGraphMode(kTestWidth, kTestHeight, 32, 60);
    ProbeUseFontFile(font.string());
    return DxLib_Init() == -1 ? 0 : 1;
  });
  ExpectOneLineRefusal(outcome, GetParam().cause);
  EXPECT_NE(outcome.standardError.find(font.string()), std::string::npos)
      << "the line names the file: " << outcome.standardError;
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Files, KitStartWithABadFont, ::testing::ValuesIn(kBadFonts), CaseName());

// The file named for the tests stands only until the kit ends: the next start
// opens the game's own font again.
TEST(GameFont, TheGamesOwnFontIsOpenedAgainAfterAnEnd) {
  const auto folder = FreshTestFolder();
  UseHeadlessDrivers(folder);
  SetGraphMode(200, 50, 32, 60);
  ProbeUseFontFile((folder / "missing.ttf").string());
  ASSERT_EQ(DxLib_Init(), -1);
  ASSERT_EQ(DxLib_Init(), 0);
  EXPECT_TRUE(ProbeFontHasGlyph(U'\uFF73')) << ProbeFontFamily();
  DxLib_End();
  fs::remove_all(folder);
}

}  // namespace
