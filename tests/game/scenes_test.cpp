// The Load, Title, Ready and Charge scenes and the left-button edge tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_kit.h"
#include "game/game.h"
#include "game_fixture.h"

namespace {

using Args = std::vector<long long>;

constexpr int kChargeVoice = 100;  // the fake hands out handles 100, 101, ... in load order
constexpr int kFlightVoice = 101;

TEST_F(GameTest, FirstFrameLoadsBothVoicesAndDrawsNothing) {
  const auto calls = Step(kMouseLeft);
  const auto loads = Only(calls, "LoadSoundMem");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].text, ".\\voice\\heya.mp3");
  EXPECT_EQ(loads[1].text, ".\\voice\\hoouuuuuuuu.mp3");
  for (const auto& load : loads) EXPECT_EQ(load.args, (Args{3, -1}));
  EXPECT_TRUE(Texts(calls).empty());
  EXPECT_TRUE(Only(calls, "DrawLine").empty());
  EXPECT_EQ(gameState.voiceCharge, kChargeVoice);
  EXPECT_EQ(gameState.voiceFlight, kFlightVoice);
  EXPECT_EQ(gameState.white, fake::ColorOf(255, 255, 255));
  // The title is 10 bytes long, so the fake measures it as 100 pixels.
  EXPECT_EQ(gameState.titleWidth, 10 * fake::kPixelsPerByte);
  EXPECT_EQ(gameState.tickCount, 13);
  EXPECT_EQ(gameState.scene, SceneTitle);  // a press on the load frame does not leave the title
}

// The x of every title copy drawn in one title frame.
std::vector<long long> TitleCopies(const std::vector<fake::Call>& calls) {
  // Kept in drawing order: the title itself comes first and the copy entering from the left, if
  // there is one, second.
  std::vector<long long> xs;
  for (const auto& call : calls) {
    if (call.op == "DrawString" && call.text == "Quimbleroo") {
      EXPECT_EQ(call.args[1], 0);
      xs.push_back(call.args[0]);
    }
  }
  return xs;
}

TEST_F(GameTest, TitleScrollsFourPixelsAFrameThroughAWholeCycle) {
  Step();
  const int screenWidth = gameState.screenWidth;
  const int titleWidth = gameState.titleWidth;
  std::vector<long long> previous;
  int wrapFrames = 0;
  // 400 frames at 4 pixels make 1600, more than the 1366 pixels of one cycle, so the run passes
  // through the jump back.
  for (int frame = 0; frame < 400; ++frame) {
    const auto calls = Step();
    const auto copies = TitleCopies(calls);
    ASSERT_FALSE(copies.empty());
    if (frame == 0) {
      EXPECT_EQ(copies[0], 0);
    }
    // Every copy drawn now is a copy of the last frame moved 4 pixels right,
    // or the wrap-around copy entering from the left edge.
    for (long long x : copies) {
      const bool moved = std::find(previous.begin(), previous.end(), x - 4) != previous.end();
      // The second condition comes down to x >= -titleWidth. With a 100-pixel title, x from -100
      // to -1 counts as entering, and the first copy to appear stands at 1264 + 4 - 1366 = -98.
      const bool entering = x < 0 && x + titleWidth + screenWidth >= screenWidth;
      EXPECT_TRUE(frame == 0 || moved || entering) << "frame " << frame << " x " << x;
    }
    if (copies.size() == 2) {
      ++wrapFrames;
      // The copy enters once the advanced title reaches 20 pixels past the window's edge.
      EXPECT_GE(copies[0] + 4 + titleWidth, screenWidth);
      EXPECT_EQ(copies[1], copies[0] + 4 - screenWidth);
    }
    const auto texts = Only(calls, "DrawString");
    // The extra text is the start prompt. It is drawn between the title and the entering copy, so
    // it stays at index 1 whether one or two copies show.
    EXPECT_EQ(texts.size(), copies.size() + 1);
    EXPECT_EQ(texts[1].text, "Click Start");
    EXPECT_TRUE(Only(calls, "DrawLine").empty());  // the title has no ruler
    previous = copies;
  }
  // Two copies show while the title stands at x = 1264, 1268, ... 1364.
  EXPECT_EQ(wrapFrames, 26);
  EXPECT_EQ(gameState.scene, SceneTitle);
}

TEST_F(GameTest, TitleJumpsBackToTheCopyPlusOneStep) {
  Step();
  gameState.marqueeX = 1364;
  const auto jumpFrame = TitleCopies(Step());
  // The copy stands at 1364 + 4 - 1366 = 2. The title takes over that place and moves one step
  // further, to 6, so the scroll shows no break.
  EXPECT_EQ(jumpFrame, (std::vector<long long>{1364, 2}));
  EXPECT_EQ(gameState.marqueeX, 6);
  EXPECT_EQ(TitleCopies(Step()), (std::vector<long long>{6}));
}

TEST_F(GameTest, TitleShowsClickStart) {
  Step();
  const auto calls = Only(Step(), "DrawString");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].text, "Click Start");
  EXPECT_EQ(calls[1].args, (Args{0, 25, gameState.white, 0}));
}

struct Edge {
  int previous;
  bool leftDown;
  int expected;
};

TEST_F(GameTest, EdgeTrackerFromEveryStateInEveryScene) {
  // All four click states, each with the button up and down. Pressed and Released last a single
  // frame: a button kept down turns Pressed into Held, and one kept up turns Released into None.
  const Edge edges[] = {
      {ClickNone, false, ClickNone},        {ClickNone, true, ClickPressed},
      {ClickPressed, false, ClickReleased}, {ClickPressed, true, ClickHeld},
      {ClickReleased, false, ClickNone},    {ClickReleased, true, ClickPressed},
      {ClickHeld, false, ClickReleased},    {ClickHeld, true, ClickHeld},
  };
  for (int scene = SceneLoad; scene <= SceneFlight; ++scene) {
    for (const Edge& edge : edges) {
      // Each round starts afresh because a step may change the scene and the counters as well as
      // the click state.
      StartGame(1366);
      gameState.scene = scene;
      // Distance starts at 0, so the flight needs a charge above it to have some way to go.
      gameState.charge = scene == SceneFlight ? 40 : 0;
      gameState.clickState = edge.previous;
      Step(edge.leftDown ? kMouseLeft : 0);
      EXPECT_EQ(gameState.clickState, edge.expected)
          << "scene " << scene << " previous " << edge.previous << " down " << edge.leftDown;
    }
  }
}

TEST_F(GameTest, TheClickThatLeavesTheTitleDoesNotStartACharge) {
  Step();
  Step(kMouseLeft);
  ASSERT_EQ(gameState.scene, SceneReady);
  // The state is Held from here on, and Ready answers only to Pressed, so the button must come up
  // before a charge can start.
  for (int frame = 0; frame < 10; ++frame) Step(kMouseLeft);  // still held
  EXPECT_EQ(gameState.scene, SceneReady);
  Step();
  EXPECT_EQ(gameState.scene, SceneReady);
  EXPECT_TRUE(fake::CallsNamed("PlaySoundMem").empty());
  Step(kMouseLeft);  // a fresh press
  EXPECT_EQ(gameState.scene, SceneCharge);
}

TEST_F(GameTest, ReadyShowsTheFigureTheReadoutAndTheRuler) {
  GoToReady();
  const auto calls = Step();
  const auto texts = Only(calls, "DrawString");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "＿＿○_");
  EXPECT_EQ(texts[0].args, (Args{0, 0, gameState.white, 0}));
  ExpectReadoutThenRuler(calls, "0cm");
}

TEST_F(GameTest, PressInReadyStartsTheChargeVoice) {
  GoToReady();
  Step(kMouseLeft);
  EXPECT_EQ(gameState.scene, SceneCharge);
  const auto plays = fake::CallsNamed("PlaySoundMem");
  // The log still holds the frames of GoToReady, so this also shows that the click leaving the
  // title played nothing.
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].args, (Args{kChargeVoice, 1, 1}));
}

struct Release {
  int chargeFrame;  // the Charge frame on which the release is seen
  int scene;
  int charge;
};

class ChargeRelease : public GameTest, public testing::WithParamInterface<Release> {};

TEST_P(ChargeRelease, GivesTheTargetOrGoesBackToReady) {
  const Release& release = GetParam();
  GoToReady();
  ChargeAndRelease(release.chargeFrame);
  EXPECT_EQ(gameState.scene, release.scene);
  EXPECT_EQ(gameState.charge, release.charge);
  EXPECT_EQ(gameState.distance, 0);
  const auto plays = fake::CallsNamed("PlaySoundMem");
  // The first play is the charge voice from the press, the second the flight voice from the
  // release, even when the charge was too short to fly.
  ASSERT_EQ(plays.size(), 2u);  // the flight voice plays on every release
  EXPECT_EQ(plays[1].args, (Args{kFlightVoice, 1, 1}));
}

// The target is 3n - 86 for a release on Charge frame n. Frame 28 gives -2, which is no jump and
// leaves the charge at 0; frame 29 gives 1, frame 30 gives 4 and frame 400 gives 1114.
INSTANTIATE_TEST_SUITE_P(, ChargeRelease,
                         testing::Values(Release{1, SceneReady, 0}, Release{28, SceneReady, 0},
                                         Release{29, SceneFlight, 1}, Release{30, SceneFlight, 4},
                                         Release{400, SceneFlight, 1114}),
                         [](const testing::TestParamInfo<Release>& testCase) {
                           return "ReleaseOnChargeFrame" +
                                  std::to_string(testCase.param.chargeFrame);
                         });

TEST_F(GameTest, ChargeFigureFadesFromWhiteToPureRed) {
  GoToReady();
  Step(kMouseLeft);
  for (int chargeFrame = 1; chargeFrame <= 300; ++chargeFrame) {
    const auto texts = Only(Step(kMouseLeft), "DrawString");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "_|＼○_ ﾋｬｯ");
    // Frame 1 gives 255, which is white, and frame 256 gives 0, pure red. Later frames must stay
    // at 0 instead of going negative.
    const int fade = chargeFrame <= 256 ? 256 - chargeFrame : 0;
    EXPECT_EQ(texts[0].args[2], fake::ColorOf(255, fade, fade)) << "charge frame " << chargeFrame;
  }
  // The charge rises by one for each frame held and goes on counting after the colour has stopped
  // changing.
  EXPECT_EQ(gameState.charge, 300);
}

TEST_F(GameTest, ChargeShowsTheReadoutAtZeroAndTheRuler) {
  GoToReady();
  Step(kMouseLeft);
  const auto calls = Step(kMouseLeft);
  // The read-out shows the distance, not the charge, so it stays at 0cm while the charge is
  // building up.
  EXPECT_EQ(Texts(calls).back(), "0cm");
  // The base line and the 13 ticks of a 1366-pixel screen.
  EXPECT_EQ(Only(calls, "DrawLine").size(), 14u);
}

// The right button only acts in the Flight scene.
TEST_F(GameTest, RightButtonOutsideFlightChangesNothing) {
  // Walks through load, title, the click that leaves it, its release, a Ready frame, the press
  // that starts the charge and two Charge frames.
  const std::vector<int> presses = {0, 0, kMouseLeft, 0, 0, kMouseLeft, kMouseLeft, kMouseLeft};
  std::vector<std::vector<std::string>> plainTexts;
  for (int mouse : presses) plainTexts.push_back(Texts(Step(mouse)));
  // A copy, because StartGame below overwrites gameState.
  const GameState plain = gameState;

  StartGame(1366);
  for (size_t frame = 0; frame < presses.size(); ++frame) {
    EXPECT_EQ(Texts(Step(presses[frame] | kMouseRight)), plainTexts[frame]) << "frame " << frame;
  }
  // Makes sure the presses really got as far as Charge; two runs stuck in an earlier scene would
  // agree as well.
  EXPECT_EQ(gameState.scene, SceneCharge);
  EXPECT_EQ(gameState.scene, plain.scene);
  EXPECT_EQ(gameState.charge, plain.charge);
  EXPECT_EQ(gameState.marqueeX, plain.marqueeX);
  EXPECT_EQ(gameState.distance, 0);
}

}  // namespace
