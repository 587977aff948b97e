// Start-up, frame loop and shut-down, through the fake kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/win_main.h"
#include "fake_kit.h"
#include "game/game.h"

namespace {

using fake::FrameInput;

std::vector<std::string> OpNames() {
  std::vector<std::string> names;
  for (const auto& call : fake::kit().calls) names.push_back(call.op);
  return names;
}

int RunProgram(std::vector<FrameInput> script, int screenWidth = 1366) {
  fake::Reset(std::move(script));
  // Has to follow Reset, which replaces the whole kit and with it the width.
  fake::kit().screenWidth = screenWidth;
  // gameState is a global that outlives each test, so it is cleared to make the program begin at
  // the load scene again.
  gameState = GameState{};
  return WinMain(nullptr, nullptr, nullptr, 0);
}

int CountOf(const std::string& op) {
  return static_cast<int>(fake::CallsNamed(op).size());
}

TEST(StartUp, ConfiguresTheKitInOrderThenOneFrameBeforeQuitting) {
  EXPECT_EQ(RunProgram({FrameInput{.closed = true}}), 0);
  // The window is closed from the start, yet a full frame runs, because the closing is noticed
  // only by ProcessMessage at the end of the frame.
  const std::vector<std::string> expected = {
      "GetPrimaryScreenWidth", "SetGraphMode", "ChangeWindowMode", "SetOutApplicationLogValidFlag",
      "SetMainWindowText", "SetBackgroundColor", "DxLib_Init", "SetDrawScreen", "SetDrawMode",
      "ClearDrawScreen",
      // the first frame: the game loads its voices and measures the title
      "GetMouseInput", "LoadSoundMem", "LoadSoundMem", "GetColor", "GetDrawStringWidth",
      "ScreenFlip", "CheckHitKey", "ProcessMessage", "DxLib_End"};
  EXPECT_EQ(OpNames(), expected);
}

TEST(StartUp, PassesTheWindowSettings) {
  RunProgram({FrameInput{.closed = true}});
  // The window is 20 pixels narrower than the screen: 1366 - 20 = 1346.
  EXPECT_EQ(fake::CallsNamed("SetGraphMode")[0].args, (std::vector<long long>{1346, 100, 16, 60}));
  EXPECT_EQ(fake::CallsNamed("ChangeWindowMode")[0].args, (std::vector<long long>{1}));
  EXPECT_EQ(fake::CallsNamed("SetOutApplicationLogValidFlag")[0].args, (std::vector<long long>{0}));
  EXPECT_EQ(fake::CallsNamed("SetMainWindowText")[0].text, "Quimbleroo");
  EXPECT_EQ(fake::CallsNamed("SetBackgroundColor")[0].args, (std::vector<long long>{0, 0, 0}));
  EXPECT_EQ(fake::CallsNamed("SetDrawScreen")[0].args, (std::vector<long long>{-2}));
  EXPECT_EQ(fake::CallsNamed("SetDrawMode")[0].args, (std::vector<long long>{1}));
  EXPECT_EQ(fake::CallsNamed("ClearDrawScreen")[0].args, (std::vector<long long>{0}));
  EXPECT_EQ(fake::CallsNamed("CheckHitKey")[0].args, (std::vector<long long>{1}));
  EXPECT_EQ(gameState.screenWidth, 1366);
}

TEST(StartUp, FailedKitStartReturnsMinusOneWithNoLoopAndNoEnd) {
  // Set up by hand, because initResult must be set between Reset and WinMain, and RunProgram
  // leaves no room for that.
  fake::Reset({FrameInput{}});
  fake::kit().initResult = -1;
  gameState = GameState{};
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), -1);
  // DxLib_Init being the last call shows that neither the draw settings nor a frame followed.
  EXPECT_EQ(OpNames().back(), "DxLib_Init");
  EXPECT_EQ(CountOf("DxLib_End"), 0);
}

TEST(StartUp, AnyOtherKitStartResultCountsAsSuccess) {
  fake::Reset({FrameInput{.closed = true}});
  fake::kit().initResult = 1;
  gameState = GameState{};
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  // The single flip shows that the loop was entered and ran the one scripted frame.
  EXPECT_EQ(CountOf("ScreenFlip"), 1);
}

struct LoopEnd {
  const char* name;
  std::vector<FrameInput> script;
  int framesShown;
};

class FrameLoopEnds : public testing::TestWithParam<LoopEnd> {};

TEST_P(FrameLoopEnds, AfterTheFrameHasBeenShownWithExitCodeZero) {
  const LoopEnd& end = GetParam();
  EXPECT_EQ(RunProgram(end.script), 0);
  EXPECT_EQ(CountOf("ScreenFlip"), end.framesShown);
  // Each frame clears once and flips once, so equal counts mean that the last frame was also
  // completed.
  EXPECT_EQ(CountOf("ClearDrawScreen"), end.framesShown);
  EXPECT_EQ(OpNames().back(), "DxLib_End");
  EXPECT_EQ(CountOf("DxLib_End"), 1);
}

// The frame in which the loop ends is shown too, so framesShown includes it: Escape on the third
// entry gives 3. The charge case runs load, click, release, press and a held frame with Escape,
// which makes 5.
INSTANTIATE_TEST_SUITE_P(
    , FrameLoopEnds,
    testing::Values(LoopEnd{"EscapeOnTheFirstFrame", {FrameInput{.escape = true}}, 1},
                    LoopEnd{"EscapeOnTheThirdFrame", {{}, {}, FrameInput{.escape = true}}, 3},
                    LoopEnd{"WindowClosedOnTheSecondFrame", {{}, FrameInput{.closed = true}}, 2},
                    LoopEnd{"EscapeDuringACharge",
                            {{},
                             {.mouse = kMouseLeft},
                             {},
                             {.mouse = kMouseLeft},
                             {.mouse = kMouseLeft, .escape = true}},
                            5}),
    [](const testing::TestParamInfo<LoopEnd>& testCase) {
      return std::string(testCase.param.name);
    });

TEST(FrameLoop, EscapeIsCheckedOnlyAfterTheFlip) {
  RunProgram({FrameInput{.escape = true}});
  const std::vector<std::string> ops = OpNames();
  const auto flip = std::find(ops.begin(), ops.end(), "ScreenFlip");
  const auto escape = std::find(ops.begin(), ops.end(), "CheckHitKey");
  EXPECT_LT(flip, escape);
  EXPECT_EQ(CountOf("ProcessMessage"), 0);  // Escape ends the loop before the pump
}

TEST(FrameLoop, AStepReturningOneEndsTheLoopBeforeTheFlip) {
  fake::Reset({{}, {}, {}});
  // A static needs no capture, so the lambda can still convert to a plain function pointer.
  static int steps = 0;
  // The static keeps its value if the test is run again in the same process, so it is set back
  // here.
  steps = 0;
  RunFrameLoop([] { return ++steps == 2 ? 1 : 0; });
  EXPECT_EQ(steps, 2);
  // The second frame had already been cleared when its step returned 1, but its flip was skipped,
  // hence two clears and one flip.
  EXPECT_EQ(CountOf("ClearDrawScreen"), 2);
  EXPECT_EQ(CountOf("ScreenFlip"), 1);
}

TEST(FrameLoop, OtherStepResultsGoOn) {
  fake::Reset({{}, {}, {}});
  static int steps = 0;
  steps = 0;
  // Returns -1 once and 2 from then on, and neither may stop the loop. Frames 0 to 2 use the
  // script; frame 3 finds a closed window, so ProcessMessage ends the loop after the fourth step.
  RunFrameLoop([] { return ++steps == 1 ? -1 : 2; });
  EXPECT_EQ(steps, 4);  // the window closes during the frame after the script
}

TEST(FrameLoop, FirstFrameIsAPlainBlackStrip) {
  // The closed window limits the run to the load frame, so the whole log can be searched without
  // picking out a frame.
  RunProgram({FrameInput{.closed = true}});
  EXPECT_TRUE(fake::CallsNamed("DrawString").empty());
  EXPECT_TRUE(fake::CallsNamed("DrawFormatString").empty());
  EXPECT_TRUE(fake::CallsNamed("DrawLine").empty());
}

}  // namespace
