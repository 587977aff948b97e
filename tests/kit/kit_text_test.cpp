// Text in the default font: every glyph the game draws, where text lands,
// measuring, and the texture cache behind it.
#include <algorithm>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

const KitColor kWhite = GetColor(255, 255, 255);

class GameText : public StartedKit, public ::testing::WithParamInterface<std::string> {};

TEST_P(GameText, FontHasEveryCharacter) {
  for (const Utf8Character& character : DecodeUtf8(GetParam())) {
    EXPECT_TRUE(ProbeFontHasGlyph(character.codepoint))
        << "U+" << std::hex << static_cast<std::uint32_t>(character.codepoint) << " in "
        << ProbeFontFamily();
  }
}

// A glyph that renders as nothing (or is cut off, like an underscore below the
// line box) leaves its own columns empty.
TEST_P(GameText, EveryVisibleCharacterLeavesInkInItsOwnColumns) {
  const std::string& text = GetParam();
  constexpr int kLeft = 20;
  ClearDrawScreen(nullptr);
  ASSERT_EQ(DrawString(kLeft, 10, text.c_str(), kWhite, 0), 0);
  const ProbeScreen screen = ProbeReadScreen();
  for (const Utf8Character& character : DecodeUtf8(text)) {
    if (character.codepoint == U' ') continue;
    const int from = kLeft + GetDrawStringWidth(text.c_str(), character.byteOffset, 0);
    const int to =
        kLeft + GetDrawStringWidth(text.c_str(), character.byteOffset + character.byteLength, 0);
    EXPECT_FALSE(BoxOfPixelsOtherThan(screen, Background(), from, to).Empty())
        << "no ink for the character at byte " << character.byteOffset << " of " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(AsTheGameDrawsThem, GameText, ::testing::ValuesIn(kGameTexts));

using TextPlacement = StartedKit;

TEST_F(TextPlacement, TopLeftIsAtThePointGiven) {
  const char* text = "Quimbleroo";
  const int width = GetDrawStringWidth(text, 10, 0);
  const auto inkAt = [&](int x, int y) {
    ClearDrawScreen(nullptr);
    DrawString(x, y, text, kWhite, 0);
    return BoxOfPixelsOtherThan(ProbeReadScreen(), Background());
  };
  const PixelBox atOrigin = inkAt(0, 0);
  ASSERT_FALSE(atOrigin.Empty());
  EXPECT_LT(atOrigin.right, width);
  EXPECT_LT(atOrigin.bottom, ProbeFontLineHeight());
  EXPECT_LE(atOrigin.left, 2) << "ink should start at the left edge given";

  const PixelBox moved = inkAt(37, 21);
  EXPECT_EQ(moved, (PixelBox{atOrigin.left + 37, atOrigin.top + 21, atOrigin.right + 37,
                             atOrigin.bottom + 21}));
}

// Around every fully inked pixel, an edge leaves no background showing.
TEST_F(TextPlacement, EdgeColourOutlinesTheText) {
  const KitColor black = GetColor(0, 0, 0);
  const auto drawnWith = [&](KitColor edge) {
    ClearDrawScreen(nullptr);
    DrawString(40, 30, "0cm", kWhite, edge);
    return ProbeReadScreen();
  };
  const ProbeScreen plain = drawnWith(0);
  const ProbeScreen edged = drawnWith(black);
  int backgroundBesideInkPlain = 0;
  int backgroundBesideInkEdged = 0;
  for (int y = 1; y + 1 < plain.height; ++y) {
    for (int x = 1; x + 1 < plain.width; ++x) {
      if (plain.At(x, y) != kWhite) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          backgroundBesideInkPlain += plain.At(x + dx, y + dy) == Background();
          backgroundBesideInkEdged += edged.At(x + dx, y + dy) == Background();
        }
      }
    }
  }
  EXPECT_GT(backgroundBesideInkPlain, 0);
  EXPECT_EQ(backgroundBesideInkEdged, 0);
  EXPECT_EQ(std::count(plain.pixels.begin(), plain.pixels.end(), black), 0);
  EXPECT_GT(std::count(edged.pixels.begin(), edged.pixels.end(), black), 0);
}

using TextWidth = StartedKit;

TEST_F(TextWidth, OfAPrefixIsTheWidthOfThatText) {
  const char* text = "Zorbifly ﾎｰｳ!!";
  EXPECT_EQ(GetDrawStringWidth(text, 8, 0), GetDrawStringWidth("Zorbifly", 8, 0));
  EXPECT_GT(GetDrawStringWidth(text, 17, 0), GetDrawStringWidth(text, 8, 0));
  EXPECT_EQ(GetDrawStringWidth(text, 0, 0), 0);
  EXPECT_EQ(GetDrawStringWidth(text, -1, 0), -1) << "a negative byte count is no text";
  EXPECT_EQ(GetDrawStringWidth("0cm", 100, 0), GetDrawStringWidth("0cm", 3, 0))
      << "a byte count past the text's end measures to its end";
}

// Drawn texts answer from the cache; that answer must match a fresh layout
// and the ink actually drawn.
TEST_F(TextWidth, IsTheSameBeforeAndAfterDrawingAndCoversTheInk) {
  for (const std::string& text : kGameTexts) {
    SCOPED_TRACE(text);
    const int length = static_cast<int>(text.size());
    const int before = GetDrawStringWidth(text.c_str(), length, 0);
    ClearDrawScreen(nullptr);
    DrawString(0, 0, text.c_str(), kWhite, 0);
    EXPECT_EQ(GetDrawStringWidth(text.c_str(), length, 0), before);
    EXPECT_LT(BoxOfPixelsOtherThan(ProbeReadScreen(), Background()).right, before);
  }
}

using FormattedText = StartedKit;

TEST_F(FormattedText, DrawsLikeTheTextItFormats) {
  ClearDrawScreen(nullptr);
  DrawString(10, 10, "1234cm", kWhite, 0);
  const ProbeScreen direct = ProbeReadScreen();
  ClearDrawScreen(nullptr);
  ASSERT_EQ(DrawFormatString(10, 10, kWhite, "%dcm", 1234), 0);
  EXPECT_EQ(ProbeReadScreen().pixels, direct.pixels);
}

class TextCache : public StartedKit {
 protected:
  ProbeScreen Drawn(const std::string& text, KitColor color = kWhite) {
    ClearDrawScreen(nullptr);
    DrawString(5, 5, text.c_str(), color, 0);
    return ProbeReadScreen();
  }
};

TEST_F(TextCache, TextDrawnEveryFrameIsRasterisedOnce) {
  const std::uint64_t before = ProbeTextRasterisedCount();
  for (int frame = 0; frame < 5; ++frame) {
    Drawn("Click Start");
    GetDrawStringWidth("Click Start", 11, 0);
  }
  EXPECT_EQ(ProbeTextRasterisedCount() - before, 1u);
}

// The read-out changes every frame of a flight: each new one is drawn from
// glyphs rasterised once, and the title drawn beside it stays in the cache.
TEST_F(TextCache, AReadOutChangingEveryFrameRasterisesOnlyItsCharacters) {
  const ProbeScreen title = Drawn("Quimbleroo");
  for (int frame = 0; frame < 4; ++frame) Drawn("Quimbleroo");  // now it is held whole
  const std::uint64_t texts = ProbeTextRasterisedCount();
  const std::uint64_t glyphs = ProbeGlyphsRasterised();
  constexpr int kFrames = 100;
  for (int distance = 0; distance < kFrames; ++distance) {
    ClearDrawScreen(nullptr);
    DrawString(5, 5, "Quimbleroo", kWhite, 0);
    DrawFormatString(5, 40, kWhite, "%dcm", distance);
  }
  EXPECT_EQ(ProbeTextRasterisedCount() - texts, 0u);
  EXPECT_LE(ProbeGlyphsRasterised() - glyphs, 12u);  // 0-9, c and m
  EXPECT_EQ(Drawn("Quimbleroo").pixels, title.pixels);
}

// A text that stays (a landed read-out) is soon held whole: one copy a frame.
TEST_F(TextCache, AReadOutThatStaysIsHeldWholeWithinAFewFrames) {
  const std::uint64_t texts = ProbeTextRasterisedCount();
  const std::uint64_t runs = ProbeGlyphRunsDrawn();
  for (int frame = 0; frame < 4; ++frame) Drawn("1234cm");
  const std::uint64_t runsWhileNew = ProbeGlyphRunsDrawn() - runs;
  EXPECT_GE(runsWhileNew, 1u);
  for (int frame = 0; frame < 20; ++frame) Drawn("1234cm");
  EXPECT_EQ(ProbeGlyphRunsDrawn() - runs, runsWhileNew);
  EXPECT_EQ(ProbeTextRasterisedCount() - texts, 1u);
}

TEST_F(TextCache, KeepsColoursApart) {
  const KitColor red = GetColor(255, 0, 0);
  Drawn("0cm", kWhite);
  const ProbeScreen screen = Drawn("0cm", red);
  const PixelBox ink = BoxOfPixelsOtherThan(screen, Background());
  ASSERT_FALSE(ink.Empty());
  for (int y = ink.top; y <= ink.bottom; ++y) {
    for (int x = ink.left; x <= ink.right; ++x) {
      // Red ink over the background only ever darkens its green; white ink
      // (a texture cached for the other colour) would brighten it.
      const std::uint32_t green = screen.At(x, y) >> 8 & 0xFF;
      EXPECT_LE(green, static_cast<std::uint32_t>(kBackgroundGreen)) << x << "," << y;
    }
  }
}

// Texts too long for a cache key must not be mistaken for one another.
TEST_F(TextCache, LongTextsThatDifferLateStayApart) {
  const std::string shared(130, 'm');
  const ProbeScreen first = Drawn(shared + "0cm");
  const ProbeScreen second = Drawn(shared + "8cm");
  EXPECT_NE(first.pixels, second.pixels);
  EXPECT_EQ(Drawn(shared + "0cm").pixels, first.pixels);
}

// A held text drawn in another colour is repainted rather than rasterised
// again; it must come out as it did when first rasterised in that colour.
TEST_F(TextCache, ATextChangingColourIsRasterisedOnceAndKeepsItsPixels) {
  const std::string figure = "_|＼○_ ﾋｬｯ";
  const std::uint64_t before = ProbeTextRasterisedCount();
  const KitColor reddening = GetColor(255, 128, 128);
  const ProbeScreen firstInReddening = Drawn(figure, reddening);
  const ProbeScreen red = Drawn(figure, GetColor(255, 0, 0));
  EXPECT_NE(red.pixels, firstInReddening.pixels);
  EXPECT_EQ(Drawn(figure, reddening).pixels, firstInReddening.pixels);
  EXPECT_EQ(ProbeTextRasterisedCount() - before, 1u);
}

}  // namespace
