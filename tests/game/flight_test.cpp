// The Flight scene: the stepped slow-down, the landing, the read-out and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_kit.h"
#include "game/game.h"
#include "game/game_internal.h"
#include "game_fixture.h"

namespace {

using Args = std::vector<long long>;

class FlightTest : public GameTest {
 protected:
  // Puts the game straight into flight towards `target` cm.
  static void Launch(int target, int screenWidth = 1366) {
    StartGame(screenWidth);
    // The load frame sets the colour, the tick count and the voices and moves the scene on to the
    // title, so it has to run before the scene is overwritten below.
    Step();  // the load frame
    gameState.scene = SceneFlight;
    gameState.charge = target;
    gameState.distance = 0;
  }

  // The figure drawn in a flight frame (the first text of it).
  static fake::Call Figure(const std::vector<fake::Call>& calls) {
    // The past-the-ruler read-out is a DrawString too, but it comes after the figure, so index 0
    // is the figure. With no such call, at() throws and the test fails.
    return Only(calls, "DrawString").at(0);
  }
};

struct Progress {
  int target;
  int framesToLand;
  std::vector<int> firstDistances;
};

class FlightProgress : public FlightTest, public testing::WithParamInterface<Progress> {};

TEST_P(FlightProgress, LandsOnTheFrameTheTargetIsReached) {
  const Progress& flight = GetParam();
  // A screen this wide keeps every distance in the table below its width, so the read-out stays a
  // plain number.
  Launch(flight.target, 100000);
  for (int frame = 1; frame <= flight.framesToLand; ++frame) {
    const auto figure = Figure(Step());
    // The table lists only the opening distances of long flights; later frames are checked for
    // text and position alone. Frames count from 1, so frame 1 matches index 0.
    if (static_cast<size_t>(frame) <= flight.firstDistances.size()) {
      EXPECT_EQ(gameState.distance, flight.firstDistances[static_cast<size_t>(frame) - 1])
          << "frame " << frame;
    }
    // The figure is drawn after the frame's step, so the landed text must appear in the very frame
    // that reaches the target, not one later.
    const bool landed = frame == flight.framesToLand;
    EXPECT_EQ(figure.text, landed ? "Zorbifly" : "Zorbifly ﾎｰｳ!!") << "frame " << frame;
    EXPECT_EQ(figure.args[0], gameState.distance);
    EXPECT_EQ(figure.args[1], 0);
  }
  EXPECT_EQ(gameState.distance, flight.target);
}

// Steps shrink towards the target: 40 is reached by 21, 11, 5 and 3. A short flight is not always
// a quick one, as target 4 takes four steps of 1 while target 22 takes only two frames.
INSTANTIATE_TEST_SUITE_P(, FlightProgress,
                         testing::Values(Progress{1, 1, {1}}, Progress{4, 4, {1, 2, 3, 4}},
                                         Progress{22, 2, {21, 22}},
                                         Progress{40, 4, {21, 32, 37, 40}},
                                         Progress{100, 30, {21, 36, 49, 58, 65, 70, 74, 77}},
                                         Progress{1000, 146, {21, 42, 63, 83, 103, 122, 141, 160}},
                                         Progress{2500, 384, {21, 42, 63, 84, 105, 126, 146, 166}}),
                         [](const testing::TestParamInfo<Progress>& testCase) {
                           return "Target" + std::to_string(testCase.param.target);
                         });

// Every target a charge can give (3n - 86 for n >= 29) is met exactly, never
// passed, and once met the figure stays.
TEST(FlightSteps, EveryChargeTargetLandsExactlyAndStaysLanded) {
  for (int target = 1; target <= 100000; target += 3) {
    int distance = 0;
    while (distance < target) {
      const int step = FlightStep(distance, target);
      // A step of 0 short of the target would keep the while loop running for ever, so this must
      // be an ASSERT, which leaves the test at once.
      ASSERT_GT(step, 0) << "target " << target << " distance " << distance;
      distance += step;
    }
    // The loop also ends when the distance has gone past the target, so equality here is what
    // rules out an overshoot.
    ASSERT_EQ(distance, target);
    ASSERT_EQ(FlightStep(distance, target), 0) << "target " << target;
  }
}

TEST_F(FlightTest, LandedFigureStaysUntilTheRightButton) {
  Launch(7);
  // Each step in the air is at least 1 cm, so seven frames are enough to cover 7 cm.
  for (int frame = 0; frame < 7; ++frame) Step(kMouseLeft);
  for (int frame = 0; frame < 20; ++frame) {
    const auto figure = Figure(Step(frame % 2 == 0 ? kMouseLeft : 0));
    EXPECT_EQ(figure.text, "Zorbifly");
    EXPECT_EQ(figure.args[0], 7);
    EXPECT_EQ(gameState.scene, SceneFlight);
  }
}

TEST_F(FlightTest, ReadoutFollowsTheDistance) {
  Launch(100);
  ExpectReadoutThenRuler(Step(), "21cm");
}

TEST_F(FlightTest, RightButtonInTheAirAbortsAtOnce) {
  Launch(1000);
  Step();
  Step();
  const auto calls = Step(kMouseRight);
  const auto figure = Figure(calls);
  EXPECT_EQ(figure.text, "Zorbifly ﾎｰｳ!!");
  EXPECT_EQ(figure.args[0], 63);  // where this frame's step put it
  // The third step brings the distance to 63 (21, 42, 63) and the figure is drawn there. The
  // return to Ready then clears the distance before the read-out is drawn, so one frame shows both
  // 63 and 0cm.
  EXPECT_EQ(Texts(calls).back(), "0cm");
  EXPECT_EQ(gameState.scene, SceneReady);
  EXPECT_EQ(gameState.distance, 0);
  EXPECT_EQ(gameState.charge, 0);
}

TEST_F(FlightTest, RightButtonWhenLandedReturnsToReadyAndANewChargeFollows) {
  Launch(4);
  // Target 4 needs four frames, so the figure has landed well before the tenth.
  for (int frame = 0; frame < 10; ++frame) Step();
  Step(kMouseRight);
  EXPECT_EQ(gameState.scene, SceneReady);
  Step();  // releasing the right button does nothing more
  EXPECT_EQ(gameState.scene, SceneReady);
  EXPECT_EQ(Only(Step(), "DrawString")[0].text, "＿＿○_");
  Step(kMouseLeft);
  EXPECT_EQ(gameState.scene, SceneCharge);
}

TEST_F(FlightTest, LeftButtonChangesNothingInFlight) {
  const std::vector<int> presses = {0, kMouseLeft, kMouseLeft, 0, kMouseLeft, 0, 0, kMouseLeft};
  Launch(1000);
  // Distances of a run without presses, used below as the yardstick for the same flight with them.
  std::vector<int> plain;
  for (size_t frame = 0; frame < presses.size(); ++frame) {
    Step();
    plain.push_back(gameState.distance);
  }
  Launch(1000);
  for (size_t frame = 0; frame < presses.size(); ++frame) {
    Step(presses[frame]);
    EXPECT_EQ(gameState.distance, plain[frame]);
    EXPECT_EQ(gameState.scene, SceneFlight);
  }
  // Launch resets the log, so this covers only the second run, the one with the presses.
  EXPECT_TRUE(fake::CallsNamed("PlaySoundMem").empty());
}

TEST_F(FlightTest, OverFromTheScreenWidthOnAndTheFigureFliesOffScreen) {
  const int screenWidth = 1366;
  Launch(2500, screenWidth);
  bool over = false;
  while (gameState.distance != 2500) {
    const auto calls = Step();
    const std::string readout = Texts(calls).back();
    // The switch comes at the width itself: 1365 still reads 1365cm, while 1366 reads OVER!!cm.
    over = gameState.distance >= screenWidth;
    EXPECT_EQ(readout, over ? "OVER!!cm" : std::to_string(gameState.distance) + "cm");
    if (over) {
      // This read-out goes through DrawString instead of DrawFormatString, after the figure, so it
      // is the last such call of the frame.
      const auto overCall = Only(calls, "DrawString").back();
      EXPECT_EQ(overCall.args, (Args{0, 50, gameState.white, 0}));
    }
  }
  EXPECT_TRUE(over);
  const auto landed = Figure(Step());
  EXPECT_EQ(landed.text, "Zorbifly");
  EXPECT_EQ(landed.args[0], 2500);  // landed off screen, past the 1346-pixel window
}

}  // namespace
