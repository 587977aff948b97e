// Drives GameStep frame by frame against the fake kit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_kit.h"
#include "game/game.h"

class GameTest : public testing::Test {
 protected:
  void SetUp() override { StartGame(1366); }

  // A fresh program on a screen `screenWidth` wide, before its first frame.
  static void StartGame(int screenWidth) {
    fake::Reset();
    gameState = GameState{};
    gameState.screenWidth = screenWidth;
  }

  // Runs one frame with `mouse` held and returns the kit calls it made.
  static std::vector<fake::Call> Step(int mouse = 0) {
    fake::kit().input.mouse = mouse;
    const size_t first = fake::kit().calls.size();
    EXPECT_EQ(GameStep(), 0);
    return {fake::kit().calls.begin() + static_cast<long>(first), fake::kit().calls.end()};
  }

  // Load and title frames, then a click and release: the game waits in Ready.
  static void GoToReady() {
    Step();
    Step(kMouseLeft);
    Step();
    ASSERT_EQ(gameState.scene, SceneReady);
  }

  // From Ready: press, hold until the release is seen on Charge frame `n`.
  static void ChargeAndRelease(int n) {
    Step(kMouseLeft);  // the press, seen in Ready
    for (int frame = 1; frame < n; ++frame) Step(kMouseLeft);
    Step();  // the release, seen on Charge frame n
  }

  // A frame's read-out shows `text` at (0, 50) in white, and the ruler is drawn last.
  static void ExpectReadoutThenRuler(const std::vector<fake::Call>& calls,
                                     const std::string& text) {
    const auto readout = Only(calls, "DrawFormatString");
    ASSERT_EQ(readout.size(), 1u);
    EXPECT_EQ(readout[0].text, text);
    EXPECT_EQ(readout[0].args, (std::vector<long long>{0, 50, gameState.white}));
    EXPECT_EQ(calls.back().op, "DrawLine");
  }

  static std::vector<fake::Call> Only(const std::vector<fake::Call>& calls, const std::string& op) {
    std::vector<fake::Call> found;
    for (const auto& call : calls) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }

  // The texts a frame drew, in order, with DrawString and DrawFormatString.
  static std::vector<std::string> Texts(const std::vector<fake::Call>& calls) {
    std::vector<std::string> texts;
    for (const auto& call : calls) {
      if (call.op == "DrawString" || call.op == "DrawFormatString") texts.push_back(call.text);
    }
    return texts;
  }
};
