// A text seen for the first time may be drawn a glyph at a time. It must look
// exactly as the whole text rasterised by SDL_ttf does, wherever it is drawn
// and whatever lies around it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

const KitColor kWhite = GetColor(255, 255, 255);
const KitColor kRed = GetColor(255, 0, 0);

std::string ReadOut(int distance) {
  return std::to_string(distance) + "cm";
}

// Every read-out of a flight across the screen, then a sample of far ones.
std::vector<std::string> ReadOuts() {
  std::vector<std::string> texts;
  for (int distance = 0; distance <= 1400; ++distance) texts.push_back(ReadOut(distance));
  for (int distance = 1401; distance < 200000; distance += 977) texts.push_back(ReadOut(distance));
  texts.push_back("OVER!!cm");
  return texts;
}

class GlyphRuns : public StartedKit {
 protected:
  // The text drawn once, fresh: glyph by glyph if allowed and the kit chooses so.
  ProbeScreen DrawnOnce(const std::string& text, bool glyphRunsAllowed, int x = 7) {
    ProbeAllowGlyphRuns(glyphRunsAllowed);
    ClearDrawScreen(nullptr);
    DrawString(x, 40, text.c_str(), kWhite, 0);
    return ProbeReadScreen();
  }
};

TEST_F(GlyphRuns, EveryReadOutLooksExactlyAsTheWholeText) {
  for (const std::string& text : ReadOuts()) {
    const std::uint64_t runs = ProbeGlyphRunsDrawn();
    const ProbeScreen byGlyphs = DrawnOnce(text, true);
    ASSERT_EQ(ProbeGlyphRunsDrawn() - runs, 1u) << text << " was not drawn glyph by glyph";
    const ProbeScreen whole = DrawnOnce(text, false);
    ASSERT_EQ(byGlyphs.pixels, whole.pixels) << text;
  }
}

// Other texts are drawn glyph by glyph or whole, as the font allows; either
// way they look the same.
TEST_F(GlyphRuns, OtherTextsLookExactlyAsTheWholeText) {
  for (const std::string& text : kGameTexts) {
    const ProbeScreen first = DrawnOnce(text, true, 300);
    EXPECT_EQ(first.pixels, DrawnOnce(text, false, 300).pixels) << text;
  }
}

// Frames of a flight as the game draws them: the ruler, the figure, and a
// read-out, new each frame, beside and over what is already drawn.
TEST_F(GlyphRuns, FramesOfAFlightLookExactlyAsWithWholeTexts) {
  const auto frames = [&](bool glyphRunsAllowed) {
    ProbeAllowGlyphRuns(glyphRunsAllowed);
    std::vector<ProbeScreen> screens;
    for (int frame = 0; frame < 60; ++frame) {
      const int distance = frame * 23;
      ClearDrawScreen(nullptr);
      DrawLine(60, 33, kTestWidth, 33, kWhite, 1);
      for (int x = 60; x < kTestWidth; x += 100) DrawLine(x, 28, x, 33, kWhite, 1);
      DrawString(distance, 0, "Zorbifly ﾎｰｳ!!", kRed, 0);
      DrawFormatString(distance / 2, 20, kWhite, "%dcm", distance);  // over the ticks
      screens.push_back(ProbeReadScreen());
    }
    return screens;
  };
  const std::vector<ProbeScreen> byGlyphs = frames(true);
  const std::vector<ProbeScreen> whole = frames(false);
  ASSERT_EQ(byGlyphs.size(), whole.size());
  for (std::size_t frame = 0; frame < whole.size(); ++frame) {
    EXPECT_EQ(byGlyphs[frame].pixels, whole[frame].pixels) << "frame " << frame;
  }
}

}  // namespace
