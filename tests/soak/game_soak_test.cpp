// Hours of random mouse play through the real frame loop and the recording fake
// kit: after every frame, what must always hold is checked against a model of
// the play worked out from the input alone. A failure names the seed and the
// frame; QUIMBLEROO_SOAK_SEED=<seed> replays that run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "app/win_main.h"
#include "fake_kit.h"
#include "game/game.h"

namespace {

constexpr std::uint32_t kDefaultSeed = 0x51u;
constexpr long kFramesToPlay = 1'000'000;  // over four and a half hours at 60 Hz
constexpr int kScreenWidth = 1366;

std::uint32_t SoakSeed() {
  const char* chosen = std::getenv("QUIMBLEROO_SOAK_SEED");
  return chosen != nullptr ? static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 0))
                           : kDefaultSeed;
}

// Random mouse play. The left button alternates between runs up and runs down
// whose lengths are spread evenly over orders of magnitude, from one frame to
// several thousand, so every hold from a tap to a jump far off the screen
// comes up, and so do flights left long enough to land. The right button is
// tapped at random moments, whatever the left one is doing. Only the engine's
// raw output is used (no std:: distributions, whose results vary between
// standard libraries), so a seed replays the same play everywhere.
class RandomMouse {
 public:
  explicit RandomMouse(std::uint32_t seed) : random_(seed) {}

  int NextFrame() {
    if (leftRunLeft_ == 0) {
      leftDown_ = !leftDown_;
      leftRunLeft_ = RunLength();
    }
    --leftRunLeft_;
    if (rightTapLeft_ == 0 && random_() % kRightTapOneIn == 0) {
      rightTapLeft_ = 1 + static_cast<int>(random_() % kLongestRightTap);
    }
    const bool rightDown = rightTapLeft_ > 0;
    if (rightDown) --rightTapLeft_;
    return (leftDown_ ? kMouseLeft : 0) | (rightDown ? kMouseRight : 0);
  }

 private:
  static constexpr std::uint32_t kLongestRunBits = 13;  // runs of up to 8192 frames
  static constexpr std::uint32_t kRightTapOneIn = 1500;
  static constexpr std::uint32_t kLongestRightTap = 12;

  int RunLength() {
    const auto bits = random_() % (kLongestRunBits + 1);
    return 1 + static_cast<int>(random_() % (1u << bits));
  }

  std::mt19937 random_;
  bool leftDown_ = true;  // flipped before the first run: play starts with the button up
  int leftRunLeft_ = 0;
  int rightTapLeft_ = 0;
};

// Where the play must have led, reckoned from the mouse readings alone: the
// edge state, the scene, and once a charge is released, the flight's target.
struct ExpectedPlay {
  bool leftWasDown = false;
  int clickState = ClickNone;
  int scene = SceneLoad;
  int chargeFrames = 0;
  int target = 0;
  bool landed = false;  // set by the checker once the figure reaches the target

  void Advance(int mouse) {
    const bool leftDown = (mouse & kMouseLeft) != 0;
    clickState = leftDown ? (leftWasDown ? ClickHeld : ClickPressed)
                          : (leftWasDown ? ClickReleased : ClickNone);
    leftWasDown = leftDown;
    switch (scene) {
      case SceneLoad:
        scene = SceneTitle;
        break;
      case SceneTitle:
        if (clickState == ClickPressed) scene = SceneReady;
        break;
      case SceneReady:
        if (clickState == ClickPressed) {
          scene = SceneCharge;
          chargeFrames = 0;
        }
        break;
      case SceneCharge:
        ++chargeFrames;
        if (clickState == ClickReleased) Release();
        break;
      case SceneFlight:
        if ((mouse & kMouseRight) != 0) {
          scene = SceneReady;
          target = 0;
          landed = false;
        }
        break;
    }
  }

  // Each frame of the charge is worth 3 cm, less 86: a hold too short to fly
  // goes back to Ready.
  void Release() {
    const int earned = 3 * chargeFrames - 86;
    scene = earned < 0 ? SceneReady : SceneFlight;
    target = earned < 0 ? 0 : earned;
    landed = false;
  }
};

// What happened over the run, printed at its end and checked to have covered
// every path: a soak that never lands has checked no landing.
struct PlayCounts {
  long frames = 0;
  long charges = 0;
  long shortHolds = 0;
  long flights = 0;
  long landings = 0;
  long abortsInTheAir = 0;
  long returnsAfterLanding = 0;
  int longestCharge = 0;
  int farthestLanding = 0;
};

class GameSoak {
 public:
  explicit GameSoak(std::uint32_t seed) : seed_(seed), mouse_(seed) {}

  // One frame, as RunFrameLoop's step: input, the game, then the checks; a
  // broken rule ends the loop at the frame that broke it.
  int Step() {
    fake::kit().calls.clear();  // what the loop logged since the last check
    const int mouse = mouse_.NextFrame();
    fake::kit().input.mouse = mouse;
    fake::kit().input.closed = counts_.frames + 1 == kFramesToPlay;
    const ExpectedPlay before = expected_;
    expected_.Advance(mouse);
    const int result = GameStep();
    CheckFrame(before, mouse);
    ++counts_.frames;
    return result == 1 || testing::Test::HasFatalFailure() ? 1 : result;
  }

  const PlayCounts& counts() const { return counts_; }

 private:
  std::string Where() const {
    return "seed " + std::to_string(seed_) + " frame " + std::to_string(counts_.frames) +
           " (replay with QUIMBLEROO_SOAK_SEED=" + std::to_string(seed_) + ")";
  }

  void CheckFrame(const ExpectedPlay& before, int mouse) {
    ASSERT_GE(gameState.scene, SceneLoad) << Where();
    ASSERT_LE(gameState.scene, SceneFlight) << Where();
    ASSERT_EQ(gameState.scene, expected_.scene) << Where();
    ASSERT_EQ(gameState.clickState, expected_.clickState) << Where();
    ASSERT_NO_FATAL_FAILURE(CheckTexts());
    if (gameState.scene != SceneFlight) {
      ASSERT_EQ(gameState.distance, 0) << Where();
    } else {
      ASSERT_NO_FATAL_FAILURE(CheckFlight(before));
    }
    Count(before, mouse);
  }

  // The figure only moves forward, never past the target, and once it has
  // landed it stays there.
  void CheckFlight(const ExpectedPlay& before) {
    ASSERT_EQ(gameState.charge, expected_.target) << Where();
    ASSERT_GE(gameState.distance, 0) << Where();
    ASSERT_LE(gameState.distance, expected_.target) << Where();
    if (before.scene != SceneFlight) {
      ASSERT_EQ(gameState.distance, 0) << "the release frame does not move yet; " << Where();
    } else if (before.landed) {
      ASSERT_EQ(gameState.distance, expected_.target) << "left its landing; " << Where();
    } else {
      ASSERT_GT(gameState.distance, lastDistance_) << "stalled in the air; " << Where();
    }
    if (before.scene == SceneFlight) {
      expected_.landed = gameState.distance == expected_.target;
      ASSERT_NO_FATAL_FAILURE(CheckFigure());
    }
    lastDistance_ = gameState.distance;
  }

  // The flight frame's figure, its first text, is the landed one exactly when
  // the target is reached, and stands where the figure is.
  void CheckFigure() const {
    const auto figure =
        std::find_if(fake::kit().calls.begin(), fake::kit().calls.end(),
                     [](const fake::Call& call) { return call.op == "DrawString"; });
    ASSERT_NE(figure, fake::kit().calls.end()) << Where();
    ASSERT_EQ(figure->text, expected_.landed ? "Zorbifly" : "Zorbifly ﾎｰｳ!!") << Where();
    ASSERT_EQ(figure->args.at(0), gameState.distance) << Where();
  }

  // Every text drawn is one of the game's own; the read-out shows the distance.
  void CheckTexts() const {
    static const std::set<std::string> kOwnTexts = {
        "Quimbleroo",     "Click Start", "＿＿○_",   "_|＼○_ ﾋｬｯ",
        "Zorbifly ﾎｰｳ!!", "Zorbifly",    "OVER!!cm",
    };
    const std::string readout = std::to_string(gameState.distance) + "cm";
    for (const fake::Call& call : fake::kit().calls) {
      if (call.op != "DrawString" && call.op != "DrawFormatString") continue;
      ASSERT_TRUE(kOwnTexts.contains(call.text) || call.text == readout)
          << "drew \"" << call.text << "\"; " << Where();
    }
  }

  void Count(const ExpectedPlay& before, int mouse) {
    if (before.scene == SceneReady && expected_.scene == SceneCharge) ++counts_.charges;
    if (before.scene == SceneCharge && expected_.scene != SceneCharge) {
      counts_.longestCharge = std::max(counts_.longestCharge, expected_.chargeFrames);
      ++(expected_.scene == SceneFlight ? counts_.flights : counts_.shortHolds);
    }
    if (!before.landed && expected_.landed) {
      ++counts_.landings;
      counts_.farthestLanding = std::max(counts_.farthestLanding, expected_.target);
    }
    if (before.scene == SceneFlight && (mouse & kMouseRight) != 0) {
      ++(before.landed ? counts_.returnsAfterLanding : counts_.abortsInTheAir);
    }
  }

  std::uint32_t seed_;
  RandomMouse mouse_;
  ExpectedPlay expected_;
  PlayCounts counts_;
  int lastDistance_ = 0;
};

GameSoak* runningSoak = nullptr;

TEST(GameSoak, AMillionFramesOfRandomMousePlayKeepEveryRule) {
  const std::uint32_t seed = SoakSeed();
  GameSoak soak(seed);
  runningSoak = &soak;
  fake::Reset();
  gameState = GameState{};
  gameState.screenWidth = kScreenWidth;
  RunFrameLoop([] { return runningSoak->Step(); });
  runningSoak = nullptr;

  const PlayCounts& counts = soak.counts();
  std::cout << "seed " << seed << ": " << counts.frames << " frames, " << counts.charges
            << " charges (" << counts.shortHolds << " too short, " << counts.flights
            << " flights, longest " << counts.longestCharge << " frames), " << counts.landings
            << " landings (farthest " << counts.farthestLanding << " cm), " << counts.abortsInTheAir
            << " called back in the air, " << counts.returnsAfterLanding << " after landing\n";
  if (testing::Test::HasFatalFailure()) return;  // the broken frame is reported above
  EXPECT_EQ(counts.frames, kFramesToPlay);
  EXPECT_GT(counts.shortHolds, 0);
  EXPECT_GT(counts.landings, 0);
  EXPECT_GT(counts.farthestLanding, kScreenWidth);
  EXPECT_GT(counts.abortsInTheAir, 0);
  EXPECT_GT(counts.returnsAfterLanding, 0);
}

}  // namespace
