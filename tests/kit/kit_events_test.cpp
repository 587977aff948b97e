// Window events and input, with events queued as the window system would send them.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

class Events : public StartedKit {
 protected:
  void SetUp() override {
    StartedKit::SetUp();
    ProcessMessage();  // whatever SDL queued while opening the window
  }

  static int After(std::initializer_list<ProbeEvent> events) {
    for (ProbeEvent event : events) ProbePush(event);
    return ProcessMessage();
  }
};

struct ButtonStep {
  ProbeEvent event;
  int heldAfter;
};

TEST_F(Events, MouseButtonsAreHeldFromDownToUp) {
  const std::vector<ButtonStep> steps = {
      {ProbeEvent::kLeftDown, kMouseLeft},
      {ProbeEvent::kRightDown, kMouseLeft | kMouseRight},
      {ProbeEvent::kLeftUp, kMouseRight},
      {ProbeEvent::kRightUp, 0},
  };
  for (const ButtonStep& step : steps) {
    EXPECT_EQ(After({step.event}), 0);
    EXPECT_EQ(GetMouseInput(), step.heldAfter);
  }
}

TEST_F(Events, EscapeIsDownBetweenPressAndRelease) {
  After({ProbeEvent::kEscapeDown});
  EXPECT_NE(CheckHitKey(kKeyEscape), 0);
  EXPECT_EQ(CheckHitKey(2), 0) << "only Escape is known";
  After({ProbeEvent::kEscapeUp});
  EXPECT_EQ(CheckHitKey(kKeyEscape), 0);
}

// A tap shorter than a frame comes down and up within one pump: it must still
// be seen for that one frame, or quick clicks and key taps would be lost.
TEST_F(Events, ATapWithinOneFrameIsSeenForThatFrameOnly) {
  After(
      {ProbeEvent::kLeftDown, ProbeEvent::kLeftUp, ProbeEvent::kEscapeDown, ProbeEvent::kEscapeUp});
  EXPECT_EQ(GetMouseInput(), kMouseLeft);
  EXPECT_EQ(GetMouseInput(), kMouseLeft) << "every reading in the frame agrees";
  EXPECT_NE(CheckHitKey(kKeyEscape), 0);
  After({});
  EXPECT_EQ(GetMouseInput(), 0);
  EXPECT_EQ(CheckHitKey(kKeyEscape), 0);
}

class Closing : public Events, public ::testing::WithParamInterface<ProbeEvent> {};

TEST_P(Closing, EndsTheMessageLoopForGood) {
  EXPECT_EQ(After({GetParam()}), -1);
  EXPECT_EQ(ProcessMessage(), -1);
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing,
                         ::testing::Values(ProbeEvent::kWindowClose, ProbeEvent::kQuit));

TEST_F(Events, AQuitEndsTheWaitOfAnInactiveWindow) {
  EXPECT_EQ(After({ProbeEvent::kFocusLost, ProbeEvent::kQuit}), -1);
}

// Away and back in one go: nothing to wait for, and no click while away counts.
TEST_F(Events, AClickWhileInactiveIsIgnored) {
  EXPECT_EQ(After({ProbeEvent::kFocusLost, ProbeEvent::kLeftDown, ProbeEvent::kFocusGained}), 0);
  EXPECT_EQ(GetMouseInput(), 0);
}

TEST_F(Events, AReleaseWhileInactiveStillCounts) {
  After({ProbeEvent::kLeftDown});
  ASSERT_EQ(GetMouseInput(), kMouseLeft);
  After({ProbeEvent::kFocusLost, ProbeEvent::kLeftUp, ProbeEvent::kFocusGained});
  EXPECT_EQ(GetMouseInput(), 0);
}

struct AwayAndBack {
  const char* name;
  ProbeEvent away;
  ProbeEvent back;
};

class Inactive : public Events, public ::testing::WithParamInterface<AwayAndBack> {};

// ProcessMessage holds the game until the window is back; the events that
// bring it back come from another thread, later.
TEST_P(Inactive, WindowWaitsInProcessMessageUntilItIsBack) {
  std::atomic<bool> backSent = false;
  ProbePush(GetParam().away);
  std::thread windowSystem([&backSent] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ProbePush(ProbeEvent::kLeftDown);
    backSent = true;
    ProbePush(GetParam().back);
  });
  const int result = ProcessMessage();
  const bool returnedAfterBack = backSent;
  windowSystem.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(returnedAfterBack) << "ProcessMessage returned while the window was away";
  EXPECT_EQ(GetMouseInput(), 0) << "the click came while the window was away";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Inactive,
    ::testing::Values(AwayAndBack{"FocusLost", ProbeEvent::kFocusLost, ProbeEvent::kFocusGained},
                      AwayAndBack{"Hidden", ProbeEvent::kHidden, ProbeEvent::kShown}),
    CaseName());

}  // namespace
