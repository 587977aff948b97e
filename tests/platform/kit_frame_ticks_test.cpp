// The frame clock's ticks every kit paces its frames by, on a clock of
// made-up units: 60,000 to the second, so that a tick is 1,000.
#include "platform/kit_frame_ticks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kPerSecond = 60'000;

struct Shown {
  std::int64_t at;   // when the frame was shown
  std::int64_t due;  // when the next is then due
};

struct TickCase {
  const char* name;
  std::vector<Shown> frames;
};

const TickCase kCases[] = {
    {"AFreshClockStartsAtTheFirstFrame", {{5'000, 6'000}}},
    {"OnTimeFramesTakeATickEach", {{5'000, 6'000}, {6'000, 7'000}, {7'000, 8'000}}},
    {"AFrameShownEarlyStillWaitsForItsTick", {{5'000, 6'000}, {5'200, 7'000}, {5'900, 8'000}}},
    // Less than a tick late: the next tick stays where it was, sooner.
    {"AFrameALittleLateKeepsTheTicks", {{5'000, 6'000}, {6'600, 7'000}, {7'000, 8'000}}},
    // Past the tick after its own: no burst to catch up, a whole tick after it.
    {"AFrameLatePastTheNextTickStartsThemAfresh",
     {{5'000, 6'000}, {6'000, 7'000}, {8'500, 9'500}, {9'500, 10'500}}},
};

std::string TickCaseName(const ::testing::TestParamInfo<TickCase>& testCase) {
  return testCase.param.name;
}

void PrintTo(const TickCase& tickCase, std::ostream* out) {
  *out << tickCase.name;
}

class FrameTicksTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(FrameTicksTest, NextFrameDue) {
  FrameTicks ticks;
  for (const Shown& frame : GetParam().frames) {
    EXPECT_EQ(NextFrameDue(ticks, frame.at, kPerSecond), frame.due) << "shown at " << frame.at;
  }
}

INSTANTIATE_TEST_SUITE_P(, FrameTicksTest, ::testing::ValuesIn(kCases), TickCaseName);

// A second of ticks on a nanosecond clock, each frame shown on its tick,
// ends on the second exactly: 1/60 s is no whole number of nanoseconds, and
// each tick is reckoned from the origin, not from the one before.
TEST(FrameTicks, RoundingNeverAddsUpToDrift) {
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  FrameTicks ticks;
  std::int64_t due = NextFrameDue(ticks, 0, kNanosPerSecond);
  for (int frame = 1; frame < 60; ++frame) due = NextFrameDue(ticks, due, kNanosPerSecond);
  EXPECT_EQ(due, kNanosPerSecond);
}

// A clock put back after a time away starts at the next frame shown.
TEST(FrameTicks, AClockPutBackStartsAtTheNextFrame) {
  FrameTicks ticks;
  NextFrameDue(ticks, 5'000, kPerSecond);
  ticks = FrameTicks{};
  EXPECT_EQ(NextFrameDue(ticks, 90'250, kPerSecond), 91'250);
}

}  // namespace
