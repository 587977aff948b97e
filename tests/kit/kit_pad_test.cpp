// Gamepads through the SDL kit: SDL's virtual game controllers, plugged in,
// pressed and pulled out as a player's pads are, each run of changes against
// what the game then reads, frame by frame.
#include <ostream>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_input.h"
#include "tests/kit/kit_test_support.h"

namespace {

// One step of a run: a pad plugged in or pulled out, one of its buttons
// pressed or let go, a window event, or a pump's end and what the game then
// reads. Pads are named by the order they were plugged in, from 0.
struct PadStep {
  enum Kind { kPlugIn, kPullOut, kPress, kLetGo, kWindow, kFrame } kind;
  int pad = 0;
  ProbePadButton button = ProbePadButton::kSouth;
  ProbeEvent event = ProbeEvent::kFocusLost;
  int read = 0;
};

PadStep PlugIn() {
  return {PadStep::kPlugIn};
}
PadStep PullOut(int pad = 0) {
  return {PadStep::kPullOut, pad};
}
PadStep Press(ProbePadButton button, int pad = 0) {
  return {PadStep::kPress, pad, button};
}
PadStep LetGo(ProbePadButton button, int pad = 0) {
  return {PadStep::kLetGo, pad, button};
}
PadStep Window(ProbeEvent event) {
  return {PadStep::kWindow, 0, ProbePadButton::kSouth, event};
}
PadStep Frame(int read) {
  return {PadStep::kFrame, 0, ProbePadButton::kSouth, ProbeEvent::kFocusLost, read};
}

constexpr ProbePadButton kSouth = ProbePadButton::kSouth;
constexpr ProbePadButton kEast = ProbePadButton::kEast;
constexpr int L = kMouseLeft;
constexpr int R = kMouseRight;

struct PadRun {
  const char* name;
  std::vector<PadStep> steps;
};

const PadRun kPadRuns[] = {
    {"SouthIsTheLeftButtonHeldFromPressToRelease",
     {PlugIn(), Frame(0), Press(kSouth), Frame(L), Frame(L), LetGo(kSouth), Frame(0)}},
    {"EastIsTheRightButton", {PlugIn(), Press(kEast), Frame(R), LetGo(kEast), Frame(0)}},
    {"BothAtOnce",
     {PlugIn(), Press(kSouth), Press(kEast), Frame(L | R), LetGo(kSouth), Frame(R), LetGo(kEast),
      Frame(0)}},
    {"AReleaseAndAPressWithinOneFrameAreBothSeen",
     {PlugIn(), Press(kSouth), Frame(L), LetGo(kSouth), Press(kSouth), Frame(0), Frame(L)}},
    {"TheOtherButtonsPlayNothing",
     {PlugIn(), Press(ProbePadButton::kNorth), Frame(0), LetGo(ProbePadButton::kNorth), Frame(0)}},
    // Any pad connected counts: a button is down while any pad holds it.
    {"TwoPadsHoldAButtonTogether",
     {PlugIn(), PlugIn(), Press(kSouth, 0), Frame(L), Press(kSouth, 1), LetGo(kSouth, 0), Frame(L),
      LetGo(kSouth, 1), Frame(0), Press(kEast, 1), Frame(R)}},
    // Plugged in and pulled out during play.
    {"APadPluggedInDuringPlayPlaysAtOnce",
     {Frame(0), Frame(0), PlugIn(), Press(kSouth), Frame(L), LetGo(kSouth), Frame(0)}},
    {"APadPluggedInWithItsButtonHeld", {PlugIn(), Press(kSouth), Frame(L)}},
    {"APadPulledOutLetsGoOfWhatItHeld",
     {PlugIn(), Press(kSouth), Press(kEast), Frame(L | R), PullOut(), Frame(0), PlugIn(),
      Press(kSouth, 1), Frame(L)}},
    {"PullingOutOnePadLeavesTheOtherPadsButtons",
     {PlugIn(), PlugIn(), Press(kSouth, 0), Press(kEast, 1), Frame(L | R), PullOut(0), Frame(R)}},
    // The window away and back, as with a mouse button.
    {"HeldThroughTheTimeAwayAndStillDown",
     {PlugIn(), Press(kSouth), Frame(L), Window(ProbeEvent::kFocusLost),
      Window(ProbeEvent::kFocusGained), Frame(L), LetGo(kSouth), Frame(0)}},
    {"LetGoWhileAway",
     {PlugIn(), Press(kSouth), Frame(L), Window(ProbeEvent::kFocusLost), LetGo(kSouth),
      Window(ProbeEvent::kFocusGained), Frame(0)}},
    {"PressedWhileAwayCountsOnlyOnceLetGoAndPressedAgain",
     {PlugIn(), Frame(0), Window(ProbeEvent::kFocusLost), Press(kSouth),
      Window(ProbeEvent::kFocusGained), Frame(0), Frame(0), LetGo(kSouth), Frame(0), Press(kSouth),
      Frame(L)}},
    {"HiddenAndShownWhileHeld",
     {PlugIn(), Press(kEast), Frame(R), Window(ProbeEvent::kHidden), Window(ProbeEvent::kShown),
      Frame(R)}},
};

void PrintTo(const PadRun& run, std::ostream* out) {
  *out << run.name;
}

class Pads : public StartedKit, public ::testing::WithParamInterface<PadRun> {
 protected:
  void SetUp() override {
    StartedKit::SetUp();
    ProcessMessage();  // whatever SDL queued while opening the window
  }
  void TearDown() override {
    for (int pad : pads_) ProbeDetachPad(pad);
    StartedKit::TearDown();
  }

  std::vector<int> pads_;  // the probe's ids, in the order plugged in
};

TEST_P(Pads, PlayAsTheButtons) {
  int frame = 0;
  for (const PadStep& step : GetParam().steps) {
    switch (step.kind) {
      case PadStep::kPlugIn:
        pads_.push_back(ProbeAttachPad());
        ASSERT_GE(pads_.back(), 0) << "SDL gave no virtual pad";
        break;
      case PadStep::kPullOut:
        ProbeDetachPad(pads_.at(static_cast<std::size_t>(step.pad)));
        break;
      case PadStep::kPress:
      case PadStep::kLetGo:
        ProbeSetPadButton(pads_.at(static_cast<std::size_t>(step.pad)), step.button,
                          step.kind == PadStep::kPress);
        break;
      case PadStep::kWindow:
        // Neither the mouse nor a key is down when the window is back.
        ProbeReportControlsDown(0);
        ProbePush(step.event);
        break;
      case PadStep::kFrame:
        EXPECT_EQ(ProcessMessage(), 0);
        EXPECT_EQ(GetMouseInput(), step.read) << "frame " << frame;
        ++frame;
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Pads, ::testing::ValuesIn(kPadRuns), CaseName());

}  // namespace
