// Clearing and lines, read back from the back screen.
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "tests/kit/kit_test_support.h"

namespace {

using Pixel = std::pair<int, int>;

// Draws through the kit, then reads the back screen with ProbeReadScreen and compares pixels with
// what the calls should have left. The clearing and line tests reduce a screen to the set of
// pixels that differ from the background, so a missing pixel and a stray one both show up as
// unequal sets. The ordering tests look at colours where drawings overlap, since there the later
// call must win. Tests that compare against the background or a reference image clear first.
std::set<Pixel> PixelsOtherThan(const ProbeScreen& screen, std::uint32_t background) {
  std::set<Pixel> pixels;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      if (screen.At(x, y) != background) pixels.insert({x, y});
    }
  }
  return pixels;
}

using Clearing = StartedKit;

TEST_F(Clearing, FillsTheWholeScreenWithTheBackgroundColour) {
  // Gives the clear something to remove, from one corner to the opposite one.
  DrawLine(0, 0, kTestWidth - 1, kTestHeight - 1, GetColor(255, 255, 255), 1);
  ASSERT_EQ(ClearDrawScreen(nullptr), 0);
  const ProbeScreen screen = ProbeReadScreen();
  // A screen read back with no pixels would have nothing to differ from the background, and the
  // check below would pass on it.
  ASSERT_EQ(screen.pixels.size(), static_cast<std::size_t>(kTestWidth * kTestHeight));
  EXPECT_TRUE(PixelsOtherThan(screen, Background()).empty());
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::set<Pixel> expected;
};

class Lines : public StartedKit, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Lines, CoverBothEndPointsAndNothingBeyond) {
  const LineCase& line = GetParam();
  ClearDrawScreen(nullptr);
  ASSERT_EQ(DrawLine(line.x1, line.y1, line.x2, line.y2, GetColor(255, 255, 255), 1), 0);
  EXPECT_EQ(PixelsOtherThan(ProbeReadScreen(), Background()), line.expected);
}

// Both ends are included, and fromX must not exceed toX or the set is empty. That is why the
// Leftward case, drawn from 20 to 10, still expects Row(50, 10, 20).
std::set<Pixel> Row(int y, int fromX, int toX) {
  std::set<Pixel> pixels;
  for (int x = fromX; x <= toX; ++x) pixels.insert({x, y});
  return pixels;
}

std::set<Pixel> Column(int x, int fromY, int toY) {
  std::set<Pixel> pixels;
  for (int y = fromY; y <= toY; ++y) pixels.insert({x, y});
  return pixels;
}

// The length counts pixels, not distance: from (40, 10) to (60, 30) is 20 steps, so 21 pixels.
std::set<Pixel> Diagonal(int x, int y, int length) {
  std::set<Pixel> pixels;
  for (int i = 0; i < length; ++i) pixels.insert({x + i, y + i});
  return pixels;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Lines,
    ::testing::Values(LineCase{"Rightward", 10, 50, 20, 50, Row(50, 10, 20)},
                      LineCase{"Leftward", 20, 50, 10, 50, Row(50, 10, 20)},
                      LineCase{"Downward", 30, 5, 30, 90, Column(30, 5, 90)},
                      LineCase{"Upward", 30, 90, 30, 5, Column(30, 5, 90)},
                      LineCase{"Diagonal", 40, 10, 60, 30, Diagonal(40, 10, 21)},
                      LineCase{"SinglePoint", 7, 7, 7, 7, {{7, 7}}},
                      LineCase{"AlongTheLastRow", 0, kTestHeight - 1, kTestWidth - 1,
                               kTestHeight - 1, Row(kTestHeight - 1, 0, kTestWidth - 1)}),
    CaseName());

using LineColours = StartedKit;

// Clearing uses a colour of its own; a line after it must not keep it.
TEST_F(LineColours, SurviveAClearInBetween) {
  const KitColor red = GetColor(255, 0, 0);
  const KitColor green = GetColor(0, 255, 0);
  ClearDrawScreen(nullptr);
  DrawLine(0, 10, 9, 10, red, 1);
  DrawLine(0, 20, 9, 20, green, 1);
  ClearDrawScreen(nullptr);
  DrawLine(0, 30, 9, 30, red, 1);
  const ProbeScreen screen = ProbeReadScreen();
  EXPECT_EQ(screen.At(0, 10), Background());
  EXPECT_EQ(screen.At(0, 20), Background());
  EXPECT_EQ(screen.At(0, 30), red);
}

}  // namespace

// Lines are drawn in batches; what is drawn after them must still land on top.
class DrawingOrder : public StartedKit {
 protected:
  const KitColor red_ = GetColor(255, 0, 0);
  const KitColor green_ = GetColor(0, 255, 0);
  const KitColor white_ = GetColor(255, 255, 255);

  // Red rows under where the text "Quimbleroo" at (10, 0) lands.
  void DrawRedBlock() {
    // Covers x from 0 to 200 inclusive on each row of the font's height, the same area that the
    // tests scan.
    for (int y = 0; y < ProbeFontLineHeight(); ++y) DrawLine(0, y, 200, y, red_, 1);
  }
};

TEST_F(DrawingOrder, TextAfterLinesIsAboveThem) {
  ClearDrawScreen(nullptr);
  // The text by itself shows which pixels are pure white. Partly covered edge pixels blend with
  // what lies beneath, so they would differ over red and are left out of the comparison.
  DrawString(10, 0, "Quimbleroo", white_, 0);
  const ProbeScreen textAlone = ProbeReadScreen();

  ClearDrawScreen(nullptr);
  DrawRedBlock();
  DrawString(10, 0, "Quimbleroo", white_, 0);
  const ProbeScreen textOverLines = ProbeReadScreen();
  int fullInk = 0;
  for (int y = 0; y < ProbeFontLineHeight(); ++y) {
    for (int x = 0; x <= 200; ++x) {
      if (textAlone.At(x, y) != white_) continue;
      ++fullInk;
      EXPECT_EQ(textOverLines.At(x, y), white_) << "at " << x << "," << y;
    }
  }
  // Without a single pure white pixel the loop would have compared nothing.
  EXPECT_GT(fullInk, 0);
}

TEST_F(DrawingOrder, LinesAfterTextCoverIt) {
  ClearDrawScreen(nullptr);
  DrawString(10, 0, "Quimbleroo", white_, 0);
  DrawRedBlock();
  const ProbeScreen screen = ProbeReadScreen();
  int notRed = 0;
  for (int y = 0; y < ProbeFontLineHeight(); ++y) {
    // Each comparison adds 0 or 1, so a failure reports one total instead of a message per pixel.
    for (int x = 0; x <= 200; ++x) notRed += screen.At(x, y) != red_;
  }
  EXPECT_EQ(notRed, 0) << "text shows through lines drawn after it";
}

TEST_F(DrawingOrder, ALineOfAnotherColourLandsOnTop) {
  ClearDrawScreen(nullptr);
  DrawLine(0, 40, 50, 40, red_, 1);
  DrawLine(25, 30, 25, 50, green_, 1);
  // Returns to red after green: (25, 40) must stay green where the two first lines cross, while
  // (10, 45), this line's end, must be red.
  DrawLine(10, 35, 10, 45, red_, 1);
  const ProbeScreen screen = ProbeReadScreen();
  EXPECT_EQ(screen.At(24, 40), red_);
  EXPECT_EQ(screen.At(25, 40), green_);
  EXPECT_EQ(screen.At(10, 40), red_);
  EXPECT_EQ(screen.At(10, 45), red_);
}

// More lines than one batch holds are all drawn, up to their last end point.
TEST_F(DrawingOrder, ManyLinesAreAllDrawn) {
  ClearDrawScreen(nullptr);
  constexpr int kLines = 300;
  for (int i = 0; i < kLines; ++i) DrawLine(i, 60, i, 70, white_, 1);
  // The lines stand side by side at x = 0 to 299, so losing the last one would pull the box's
  // right edge in from 299.
  EXPECT_EQ(BoxOfPixelsOtherThan(ProbeReadScreen(), Background()),
            (PixelBox{0, 60, kLines - 1, 70}));
}
