// The live region's words (app/narration.cpp), from the texts a frame draws:
// runs of frames as the game draws them, each against the line said.
#include "app/narration.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_texts.h"

namespace {

struct Frame {
  std::vector<std::string_view> texts;
  const char* said;  // nullptr: nothing
};

struct Run {
  const char* name;
  std::vector<Frame> frames;
};

const Frame kBlack = {{}, nullptr};
const Frame kTitle = {{kTitleText, kClickStartText}, nullptr};
const Frame kCharge = {{kChargeFigure, "0cm"}, nullptr};

// What is said depends on the frames before, not only on the current texts: the same Ready frame
// gives "Ready to jump." after the title, "Back to Ready." after a charge or a flight, and nothing
// when it repeats.
const Run kRuns[] = {
    {"AJumpFromTheTitleToTheLandingAndBack",
     {kBlack,
      kTitle,
      kTitle,
      {{kReadyFigure, "0cm"}, "Ready to jump."},
      {{kReadyFigure, "0cm"}, nullptr},
      kCharge,
      kCharge,
      {{kFlyingFigure, "21cm"}, "Jump!"},
      {{kFlyingFigure, "250cm"}, nullptr},
      {{kLandedFigure, "271cm"}, "Landed at 271 cm."},
      {{kLandedFigure, "271cm"}, nullptr},
      {{kReadyFigure, "0cm"}, "Back to Ready."}}},
    {"ALandingPastTheEndOfTheRuler",
     {kTitle,
      {{kReadyFigure, "0cm"}, "Ready to jump."},
      kCharge,
      {{kFlyingFigure, kReadoutPastTheRuler}, "Jump!"},
      {{kLandedFigure, kReadoutPastTheRuler}, "Landed at OVER!! cm, past the end of the ruler."}}},
    {"TooShortAChargeGoesBackToReady",
     {kTitle,
      {{kReadyFigure, "0cm"}, "Ready to jump."},
      kCharge,
      {{kReadyFigure, "0cm"}, "Back to Ready."}}},
    {"BroughtBackInTheAir",
     {{{kReadyFigure, "0cm"}, "Ready to jump."},
      kCharge,
      {{kFlyingFigure, "40cm"}, "Jump!"},
      {{kReadyFigure, "0cm"}, "Back to Ready."}}},
    // Only the game's read-out says a distance: a text like it says nothing.
    {"ALandingWithoutAReadoutSaysNothing",
     {{{kFlyingFigure, "40cm"}, nullptr}, {{kLandedFigure, "40 cm"}, nullptr}}},
};

// Test names may hold only letters, digits and underscores, which is why the run names are written
// without spaces.
std::string RunName(const ::testing::TestParamInfo<Run>& run) {
  return run.param.name;
}

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// a Run would be printed as raw bytes.
void PrintTo(const Run& run, std::ostream* out) {
  *out << run.name;
}

class Narration : public ::testing::TestWithParam<Run> {
 protected:
  // DescribeFrame remembers earlier frames between calls, so without this a run's first frame
  // would be judged against the last frame of the run before.
  void SetUp() override { ForgetDescribedFrames(); }
};

TEST_P(Narration, SaysWhatASightedPlayerSeesChange) {
  int index = 0;
  for (const Frame& frame : GetParam().frames) {
    const char* said = DescribeFrame(frame.texts);
    // Both sides become strings because a std::string cannot be built from nullptr, and comparing
    // the raw pointers would compare addresses instead of words.
    EXPECT_EQ(said == nullptr ? std::string("(nothing)") : std::string(said),
              frame.said == nullptr ? std::string("(nothing)") : std::string(frame.said))
        << "frame " << index;
    ++index;
  }
}

INSTANTIATE_TEST_SUITE_P(, Narration, ::testing::ValuesIn(kRuns), RunName);

}  // namespace
