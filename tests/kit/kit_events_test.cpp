// Window events and input, with events queued as the window system would send them.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/kit_input.h"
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

// Let go and pressed again within one pump: up for a frame, then down, so
// that a release that ends a charge is never lost.
TEST_F(Events, AReleaseAndAPressWithinOneFrameAreBothSeen) {
  After({ProbeEvent::kLeftDown});
  After({ProbeEvent::kLeftUp, ProbeEvent::kLeftDown});
  EXPECT_EQ(GetMouseInput(), 0);
  After({});
  EXPECT_EQ(GetMouseInput(), kMouseLeft);
}

// The keyboard plays as the buttons do: Space and Enter as the left one, R
// as the right one. Each case is a run of pumps, each with its events, and
// what the game reads after each.
struct KeyCase {
  const char* name;
  std::vector<std::vector<ProbeEvent>> pumps;
  std::vector<int> seenAfterEach;
};

const KeyCase kKeyCases[] = {
    {"SpaceHeldThenLetGo",
     {{ProbeEvent::kSpaceDown}, {}, {ProbeEvent::kSpaceUp}},
     {kMouseLeft, kMouseLeft, 0}},
    {"EnterHeldThenLetGo", {{ProbeEvent::kEnterDown}, {ProbeEvent::kEnterUp}}, {kMouseLeft, 0}},
    {"KeypadEnter", {{ProbeEvent::kKeypadEnterDown}}, {kMouseLeft}},
    {"RIsTheRightButton", {{ProbeEvent::kRDown}, {ProbeEvent::kRUp}}, {kMouseRight, 0}},
    {"ATapWithinOneFrame", {{ProbeEvent::kSpaceDown, ProbeEvent::kSpaceUp}, {}}, {kMouseLeft, 0}},
    // Auto-repeat while held changes nothing, and never makes a press of its own.
    {"AutoRepeatIsNoPress",
     {{ProbeEvent::kSpaceDown},
      {ProbeEvent::kSpaceRepeat},
      {ProbeEvent::kSpaceUp},
      {ProbeEvent::kSpaceRepeat}},
     {kMouseLeft, kMouseLeft, 0, 0}},
    // Both left keys down: the button is held until the last is let go.
    {"SpaceAndEnter",
     {{ProbeEvent::kSpaceDown, ProbeEvent::kEnterDown},
      {ProbeEvent::kSpaceUp},
      {ProbeEvent::kEnterUp}},
     {kMouseLeft, kMouseLeft, 0}},
    {"KeyAndMouseTogether",
     {{ProbeEvent::kLeftDown, ProbeEvent::kRDown}, {ProbeEvent::kLeftUp}, {ProbeEvent::kRUp}},
     {kMouseLeft | kMouseRight, kMouseRight, 0}},
    {"OtherKeysDoNothing", {{ProbeEvent::kOtherKeyDown}}, {0}},
    {"MIsNoButton", {{ProbeEvent::kMDown}, {ProbeEvent::kMUp}}, {0, 0}},
    {"LetGoAndPressedAgainWithinOneFrame",
     {{ProbeEvent::kSpaceDown}, {ProbeEvent::kSpaceUp, ProbeEvent::kSpaceDown}, {}},
     {kMouseLeft, 0, kMouseLeft}},
    // With Ctrl, Alt or Meta held a key is the system's; with Shift it plays.
    {"PressedWithCtrlAltOrMeta",
     {{ProbeEvent::kRDownWithCtrl, ProbeEvent::kSpaceDownWithAlt, ProbeEvent::kEnterDownWithMeta}},
     {0}},
    {"LetGoWithCtrlHeld",
     {{ProbeEvent::kRDown}, {ProbeEvent::kRDownWithCtrl}, {ProbeEvent::kRUp}},
     {kMouseRight, kMouseRight, 0}},
    {"PressedWithShift", {{ProbeEvent::kSpaceDownWithShift}}, {kMouseLeft}},
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

class Keys : public Events, public ::testing::WithParamInterface<KeyCase> {};

TEST_F(Events, EscapeWithCtrlIsTheSystems) {
  After({ProbeEvent::kEscapeDownWithCtrl});
  EXPECT_EQ(CheckHitKey(kKeyEscape), 0);
}

TEST_P(Keys, PlayAsTheButtons) {
  const KeyCase& keyCase = GetParam();
  for (std::size_t pump = 0; pump < keyCase.pumps.size(); ++pump) {
    for (ProbeEvent event : keyCase.pumps[pump]) ProbePush(event);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(GetMouseInput(), keyCase.seenAfterEach[pump]) << "after pump " << pump;
  }
  EXPECT_EQ(CheckHitKey(kKeyEscape), 0) << "no game key is Escape";
}

INSTANTIATE_TEST_SUITE_P(, Keys, ::testing::ValuesIn(kKeyCases), CaseName());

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

struct AwayAndBack {
  const char* name;
  ProbeEvent away;
  ProbeEvent back;
};

const AwayAndBack kWaysAway[] = {
    {"FocusLost", ProbeEvent::kFocusLost, ProbeEvent::kFocusGained},
    {"Hidden", ProbeEvent::kHidden, ProbeEvent::kShown},
};

constexpr ControlSet kLeftDown = ControlBit(Control::kLeftMouseButton);
constexpr ControlSet kRightDown = ControlBit(Control::kRightMouseButton);

// The buttons across a time away from the window: what was held before, what
// the window heard while away, what the display server says is held once the
// window is back, and what the game then sees.
struct Absence {
  const char* name;
  std::vector<ProbeEvent> before;
  std::vector<ProbeEvent> whileAway;
  ControlSet heldOnReturn;  // as the display server reports it
  int seenOnReturn;
};

const Absence kAbsences[] = {
    // A charge resumes where it stopped.
    {"HeldThroughout", {ProbeEvent::kLeftDown}, {}, kLeftDown, kMouseLeft},
    {"OneOfTwoLetGoUnheard",
     {ProbeEvent::kLeftDown, ProbeEvent::kRightDown},
     {},
     kRightDown,
     kMouseRight},
    // A release while away is a release on the first frame back, whether the
    // window heard it or not (the pointer may have been over another window).
    {"ReleasedWithinEarshot", {ProbeEvent::kLeftDown}, {ProbeEvent::kLeftUp}, 0, 0},
    {"ReleasedOutOfEarshot", {ProbeEvent::kLeftDown}, {}, 0, 0},
    {"ReleasedAndPressedAgain",
     {ProbeEvent::kLeftDown},
     {ProbeEvent::kLeftUp, ProbeEvent::kLeftDown},
     kLeftDown,
     0},
    // The click that brings the window back is not a move in the game.
    {"PressedWhileAway", {}, {ProbeEvent::kLeftDown}, kLeftDown, 0},
};

void PrintTo(const AwayAndBack& way, std::ostream* out) {
  *out << way.name;
}
void PrintTo(const Absence& absence, std::ostream* out) {
  *out << absence.name;
}

class ButtonsAcrossAnAbsence
    : public Events,
      public ::testing::WithParamInterface<std::tuple<AwayAndBack, Absence>> {};

// Away and back within one pump: nothing to wait for.
TEST_P(ButtonsAcrossAnAbsence, HeldOnesStayHeldOnlyIfTheDisplayStillHoldsThem) {
  const auto& [way, absence] = GetParam();
  for (ProbeEvent event : absence.before) ProbePush(event);
  ProcessMessage();
  ProbePush(way.away);
  for (ProbeEvent event : absence.whileAway) ProbePush(event);
  ProbeReportControlsDown(absence.heldOnReturn);
  EXPECT_EQ(After({way.back}), 0);
  EXPECT_EQ(GetMouseInput(), absence.seenOnReturn);
}

std::string WayAndAbsenceName(
    const ::testing::TestParamInfo<ButtonsAcrossAnAbsence::ParamType>& testCase) {
  const auto& [way, absence] = testCase.param;
  return std::string(way.name) + "_" + absence.name;
}

INSTANTIATE_TEST_SUITE_P(, ButtonsAcrossAnAbsence,
                         ::testing::Combine(::testing::ValuesIn(kWaysAway),
                                            ::testing::ValuesIn(kAbsences)),
                         WayAndAbsenceName);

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

// A key held through a time away is held on return only if it still is; one
// pressed while away is no press.
TEST_P(Inactive, KeysAcrossAnAbsenceStayHeldOnlyIfStillDown) {
  const struct {
    bool stillDown;
    int seen;
  } returns[] = {{true, kMouseLeft}, {false, 0}};
  for (const auto& back : returns) {
    After({ProbeEvent::kSpaceDown});
    ProbePush(GetParam().away);
    ProbePush(ProbeEvent::kRDown);
    ProbeReportControlsDown((back.stillDown ? ControlBit(Control::kSpace) : 0) |
                            ControlBit(Control::kR));
    EXPECT_EQ(After({GetParam().back}), 0);
    EXPECT_EQ(GetMouseInput(), back.seen) << "still down: " << back.stillDown;
    After({ProbeEvent::kSpaceUp, ProbeEvent::kRUp});
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Inactive, ::testing::ValuesIn(kWaysAway), CaseName());

}  // namespace
