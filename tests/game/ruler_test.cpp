// The distance ruler: base line and ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_kit.h"
#include "game/game.h"
#include "game_fixture.h"

namespace {

using Args = std::vector<long long>;

struct RulerCase {
  int screenWidth;
  int ticks;
  int lastTickX;
};

class Ruler : public GameTest, public testing::WithParamInterface<RulerCase> {};

TEST_P(Ruler, BaseLineThenATickEveryHundredPixels) {
  const RulerCase& ruler = GetParam();
  StartGame(ruler.screenWidth);
  GoToReady();
  const auto lines = Only(Step(), "DrawLine");
  // One line more than the ticks, for the base line. This is an ASSERT because the loop below
  // indexes up to that count.
  ASSERT_EQ(lines.size(), static_cast<size_t>(ruler.ticks) + 1);
  const long long white = gameState.white;
  EXPECT_EQ(lines[0].args, (Args{60, 33, ruler.screenWidth, 33, white, 1}));
  for (int i = 0; i < ruler.ticks; ++i) {
    // The 13th tick, i = 12, stands at 60 + 1200 = 1260.
    const long long x = 60 + 100 * i;
    EXPECT_EQ(lines[static_cast<size_t>(i) + 1].args, (Args{x, 28, x, 33, white, 1}));
  }
  // Without ticks the last line is the base line, so there is no tick position to compare.
  if (ruler.ticks > 0) {
    EXPECT_EQ(lines.back().args[0], ruler.lastTickX);
    EXPECT_LT(ruler.lastTickX, ruler.screenWidth - 20);  // inside the window
  }
}

// The tick count equals the whole hundreds in the screen width, so 99 and 100 sit on either side
// of the first tick.
INSTANTIATE_TEST_SUITE_P(, Ruler,
                         testing::Values(RulerCase{1366, 13, 1260}, RulerCase{1920, 19, 1860},
                                         RulerCase{99, 0, 0}, RulerCase{100, 1, 60}),
                         [](const testing::TestParamInfo<RulerCase>& testCase) {
                           return "Screen" + std::to_string(testCase.param.screenWidth);
                         });

TEST_F(GameTest, TicksDrawNothingWithoutATickCount) {
  gameState.tickCount = -3;
  // Empties the log of calls only; gameState is separate and keeps the negative count.
  fake::Reset();
  DrawRulerTicks();
  EXPECT_TRUE(fake::CallsNamed("DrawLine").empty());
}

}  // namespace
