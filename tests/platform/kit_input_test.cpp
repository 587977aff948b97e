// The input fold every kit shares, on its own: runs of a kit's events, each
// against what the game reads frame by frame. Each kit's own tests check how
// it maps its platform's events onto these.
#include "platform/kit_input.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace {

// L and R are single bits in a frame's reading, so Frame(L | R) expects both buttons down in the
// same frame.
constexpr int L = kMouseLeft;
constexpr int R = kMouseRight;
// Escape and mute share one int with the button bits, so bits 8 and 9 have to stay clear of
// whatever ReadButtons gives. Escape alone reads as 256, and a muted frame with nothing down reads
// as 512.
constexpr int kEscape = 1 << 8;  // CheckHitKey(kKeyEscape), beside the buttons of a frame's reading
constexpr int kMuted = 1 << 9;   // IsMuted, beside them too

// One of a kit's events, or a pump's end with what the game then reads.
struct Step {
  // The fields below are filled by position in the helpers, so their order must not change without
  // them. A kind uses only its own: control for kDown and kUp, press for kDown, downNow for kBack,
  // read for kFrame.
  enum Kind { kDown, kUp, kAway, kBack, kFrame } kind;
  Control control = Control::kLeftMouseButton;
  Press press = Press::kPlain;
  ControlSet downNow = 0;  // kBack: what the platform says is down
  int read = 0;            // kFrame: the buttons, and kEscape for Escape down
};

Step Down(Control control, Press press = Press::kPlain) {
  return {Step::kDown, control, press};
}
// A release carries no Press, because ReleaseControl takes none: letting go of a key counts
// whatever else was held with it.
Step Up(Control control) {
  return {Step::kUp, control};
}
Step Away() {
  return {Step::kAway};
}
// With the default of 0 the platform vouches for nothing, so a control held before going away must
// read as let go on return.
Step Back(ControlSet downNow = 0) {
  return {Step::kBack, Control::kLeftMouseButton, Press::kPlain, downNow};
}
Step Frame(int read) {
  // The values before read are only there to reach it by position; the test does not look at them
  // for a kFrame step.
  return {Step::kFrame, Control::kLeftMouseButton, Press::kPlain, 0, read};
}

constexpr Control kMouse = Control::kLeftMouseButton;
// Down and Up take one control, while Back takes a set of them, hence a set form of the same
// button.
constexpr ControlSet kMouseDown = ControlBit(Control::kLeftMouseButton);
constexpr Control kSouth = Control::kPadSouth;
constexpr Control kEast = Control::kPadEast;
constexpr Control kM = Control::kM;

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Steps between two Frames fall in one pump. A button shows at most one change per frame and later
// ones wait: Down, Up, Down reads L, 0, L, then stays L. The backlog is bounded, though: six
// changes ending in a release read only L, 0, 0. Going away drops the waiting changes, and the
// frame after Back shows just where things ended. A control first pressed while away has to be let
// go and pressed again before it counts.
const Sequence kSequences[] = {
    // Holds, taps, and changes faster than the game reads.
    {"HeldFromItsPumpUntilLetGo", {Down(kMouse), Frame(L), Frame(L), Up(kMouse), Frame(0)}},
    {"APressAndAReleaseInOnePumpAreDownForAFrame", {Down(kMouse), Up(kMouse), Frame(L), Frame(0)}},
    {"AReleaseAndAPressInOnePumpAreUpForAFrameThenDownAgain",
     {Down(kMouse), Frame(L), Up(kMouse), Down(kMouse), Frame(0), Frame(L), Frame(L)}},
    {"AReleaseAPressAndAReleaseInOnePump",
     {Down(kMouse), Frame(L), Up(kMouse), Down(kMouse), Up(kMouse), Frame(0), Frame(L), Frame(0)}},
    {"ATapAndAPressInOnePump",
     {Down(kMouse), Up(kMouse), Down(kMouse), Frame(L), Frame(0), Frame(L), Frame(L)}},
    {"DrummingFasterThanTheGameReadsIsSeenInItsLatestChanges",
     {Down(kMouse), Up(kMouse), Down(kMouse), Up(kMouse), Down(kMouse), Up(kMouse), Frame(L),
      Frame(0), Frame(0)}},
    {"ChangesWaitingGoOnAcrossPumps",
     {Down(kMouse), Up(kMouse), Frame(L), Down(kMouse), Frame(0), Frame(L), Up(kMouse), Frame(0)}},
    // The controls of each button.
    {"EveryControlOfTheLeftButton",
     {Down(Control::kFirstFinger), Frame(L), Up(Control::kFirstFinger), Down(Control::kSpace),
      Frame(0), Frame(L), Up(Control::kSpace), Down(Control::kEnter), Frame(0), Frame(L)}},
    {"EveryControlOfTheRightButton",
     {Down(Control::kRightMouseButton), Frame(R), Up(Control::kRightMouseButton), Frame(0),
      Down(Control::kSecondFinger), Frame(R), Up(Control::kSecondFinger), Down(Control::kR),
      Frame(0), Frame(R)}},
    {"APadsFaceButtonsPlayAsTheButtons",
     {Down(kSouth), Frame(L), Down(kEast), Frame(L | R), Up(kSouth), Frame(R), Up(kEast), Frame(0),
      Down(kSouth), Up(kSouth), Frame(L), Frame(0)}},
    {"AButtonIsDownWhileAnyOfItsControlsIs",
     {Down(kMouse), Down(Control::kSpace), Frame(L), Up(kMouse), Frame(L), Up(Control::kSpace),
      Frame(0)}},
    {"BothButtonsAtOnce",
     {Down(kMouse), Down(Control::kR), Frame(L | R), Up(kMouse), Frame(R), Up(Control::kR),
      Frame(0)}},
    // Keys.
    {"AutoRepeatIsNoPress",
     {Down(Control::kSpace, Press::kAutoRepeat), Frame(0), Down(Control::kSpace), Frame(L),
      Down(Control::kSpace, Press::kAutoRepeat), Frame(L), Up(Control::kSpace),
      Down(Control::kSpace, Press::kAutoRepeat), Frame(0)}},
    {"AKeyWithACommandKeyIsNoPressButItsReleaseCounts",
     {Down(Control::kR, Press::kWithCommandKey), Frame(0), Down(Control::kR), Frame(R),
      Down(Control::kR, Press::kWithCommandKey), Frame(R), Up(Control::kR), Frame(0)}},
    {"EscapeHeld",
     {Down(Control::kEscape), Frame(kEscape), Frame(kEscape), Up(Control::kEscape), Frame(0)}},
    {"AnEscapeTapIsSeenForAFrame", {Down(Control::kEscape), Up(Control::kEscape), Frame(kEscape)}},
    // Away and back.
    {"NoPressCountsWhileAway",
     {Away(), Down(kMouse), Down(Control::kSpace), Up(Control::kSpace), Back(kMouseDown), Frame(0),
      Up(kMouse), Frame(0), Down(kMouse), Frame(L)}},
    {"HeldThroughTheTimeAwayAndStillDown",
     {Down(kMouse), Frame(L), Away(), Back(kMouseDown), Frame(L)}},
    {"AReleaseWhileAwayIsSeenOnTheFirstFrameBack",
     {Down(kMouse), Frame(L), Away(), Up(kMouse), Back(), Frame(0)}},
    {"AReleaseNotHeardWhileAwayIsTakenFromThePlatform",
     {Down(kMouse), Frame(L), Away(), Back(), Frame(0)}},
    {"ReleasedAndPressedAgainWhileAwayCountsOnlyOnceLetGo",
     {Down(kMouse), Frame(L), Away(), Up(kMouse), Down(kMouse), Back(kMouseDown), Frame(0),
      Down(kMouse), Frame(0), Up(kMouse), Frame(0), Down(kMouse), Frame(L)}},
    {"OnlyWhereTheChangesWhileAwayEndIsSeen",
     {Down(kMouse), Frame(L), Up(kMouse), Down(kMouse), Away(), Back(kMouseDown), Frame(L)}},
    {"ATapJustBeforeGoingAwayIsNotSeenAfter", {Down(kMouse), Up(kMouse), Away(), Back(), Frame(0)}},
    {"APressJustBeforeGoingAwayStillHeldIsSeenOnReturn",
     {Down(kMouse), Away(), Back(kMouseDown), Frame(L)}},
    {"AKeyThePlatformCannotVouchForIsLetGoOnReturn",
     {Down(Control::kSpace), Frame(L), Away(), Back(), Frame(0),
      Down(Control::kSpace, Press::kAutoRepeat), Frame(0)}},
    {"EscapeIsLetGoWhenTheWindowGoes",
     {Down(Control::kEscape), Away(), Back(ControlBit(Control::kEscape)), Frame(0),
      Down(Control::kEscape), Frame(0), Up(Control::kEscape), Down(Control::kEscape),
      Frame(kEscape)}},
    {"APadButtonHeldThroughTheTimeAwayAndStillDown",
     {Down(kSouth), Frame(L), Away(), Back(ControlBit(kSouth)), Frame(L), Up(kSouth), Frame(0)}},
    {"APadButtonPressedWhileAwayCountsOnlyOnceLetGo",
     {Away(), Down(kEast), Back(ControlBit(kEast)), Frame(0), Up(kEast), Down(kEast), Frame(R)}},
    // M mutes and unmutes, and is none of the game's buttons or keys.
    {"EachPressOfMMutesOrUnmutes",
     {Down(kM), Frame(kMuted), Frame(kMuted), Up(kM), Frame(kMuted), Down(kM), Up(kM), Frame(0),
      Down(kM), Up(kM), Down(kM), Up(kM), Frame(0)}},
    {"MsAutoRepeatOrAPressWithACommandKeyTurnsNothing",
     {Down(kM), Frame(kMuted), Down(kM, Press::kAutoRepeat), Frame(kMuted), Up(kM),
      Down(kM, Press::kWithCommandKey), Frame(kMuted), Up(kM), Down(kM), Frame(0)}},
    {"MPressedWhileAwayTurnsNothing",
     {Away(), Down(kM), Up(kM), Down(kM), Back(ControlBit(kM)), Frame(0), Up(kM), Down(kM),
      Frame(kMuted)}},
    {"MHeldThroughTheTimeAwayTurnsNothingMore",
     {Down(kM), Frame(kMuted), Away(), Back(ControlBit(kM)), Frame(kMuted), Up(kM), Frame(kMuted)}},
    {"AwayAndBackSaidTwice",
     {Down(kMouse), Frame(L), Away(), Away(), Back(kMouseDown), Back(0), Frame(L), Up(kMouse),
      Frame(0)}},
};

std::string SequenceName(const ::testing::TestParamInfo<Sequence>& testCase) {
  return testCase.param.name;
}

// GoogleTest finds this through the namespace of Sequence, so it must stay beside the type;
// otherwise a failing case would be printed as raw bytes.
void PrintTo(const Sequence& sequence, std::ostream* out) {
  *out << sequence.name;
}

// The fixture holds no state: the test body makes its own fold, so no sequence depends on another.
class InputFoldTest : public ::testing::TestWithParam<Sequence> {};

TEST_P(InputFoldTest, TheGameReadsEachFrame) {
  InputFold fold;
  // Counts the kFrame steps alone, from 0, so a failure message points at the nth Frame of the
  // sequence.
  int frame = 0;
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::kDown:
        // Auto-repeats and presses with a command key are handed over like plain ones, since
        // turning them down is the fold's task and part of what is tested.
        PressControl(fold, step.control, step.press);
        break;
      case Step::kUp:
        ReleaseControl(fold, step.control);
        break;
      case Step::kAway:
        GoAway(fold);
        break;
      case Step::kBack:
        // The fold may be told this when it is not away: in AwayAndBackSaidTwice a second Back(0)
        // must not let go of the held mouse button.
        ComeBack(fold, step.downNow);
        break;
      case Step::kFrame: {
        // Has to come before the readings, as it settles what this frame shows of the events
        // folded in since the last one.
        EndPump(fold);
        // One int holds the three kinds of reading, so a single comparison also catches what
        // should be absent: a stray mute fails a step that expects only L.
        const int read = ReadButtons(fold) | (ReadKey(fold, kKeyEscape) != 0 ? kEscape : 0) |
                         (IsMuted(fold) ? kMuted : 0);
        // EXPECT rather than ASSERT lets the sequence run on, so one run shows every frame that
        // differs.
        EXPECT_EQ(read, step.read) << "frame " << frame;
        // Reads again with no EndPump between: looking at a frame must not use up a waiting
        // change, however often the game asks.
        EXPECT_EQ(ReadButtons(fold) | (ReadKey(fold, kKeyEscape) != 0 ? kEscape : 0) |
                      (IsMuted(fold) ? kMuted : 0),
                  read)
            << "every reading in frame " << frame << " agrees";
        // Checked in every frame, so a held Escape or button must not leak into another key's
        // answer.
        EXPECT_EQ(ReadKey(fold, 2), 0) << "only Escape is a key the game reads";
        ++frame;
        break;
      }
    }
  }
}

// With the empty prefix, a case is named InputFoldTest.TheGameReadsEachFrame/ followed by its
// sequence's name, which is what a test filter has to match.
INSTANTIATE_TEST_SUITE_P(, InputFoldTest, ::testing::ValuesIn(kSequences), SequenceName);

// A platform that reports every button at once (a mouse event in a browser).
TEST(InputFoldSetControls, PressesAndLetsGoOfEachAsSaid) {
  // One fold lives through all the reports, so each row is judged against what the row before it
  // left down.
  InputFold fold;
  // The set a report speaks for: a control in it but missing from event.down is let go, not left
  // alone.
  const ControlSet mouse =
      ControlBit(Control::kLeftMouseButton) | ControlBit(Control::kRightMouseButton);
  // The third row drops the left button while the right stays down, so the reading goes from L | R
  // to R without the right button being pressed anew.
  const struct {
    ControlSet down;
    int read;
  } events[] = {{ControlBit(Control::kLeftMouseButton), L},
                {mouse, L | R},
                {ControlBit(Control::kRightMouseButton), R},
                {0, 0}};
  for (const auto& event : events) {
    SetControls(fold, mouse, event.down);
    EndPump(fold);
    EXPECT_EQ(ReadButtons(fold), event.read);
  }
  // Space is another control of the left button. The mouse set is then reported as all up, and the
  // reading must still be L on the strength of Space alone.
  PressControl(fold, Control::kSpace);
  SetControls(fold, mouse, 0);
  EndPump(fold);
  EXPECT_EQ(ReadButtons(fold), L) << "controls outside the set are left as they are";
}

// The pads as a kit reads them a frame at a time, every pad connected
// together: a pad pulled out while it holds a button lets go of it, and a
// charge it held ends as a release does.
TEST(InputFoldSetControls, PadsReadAFrameAtATime) {
  InputFold fold;
  const ControlSet south = ControlBit(Control::kPadSouth);
  const ControlSet east = ControlBit(Control::kPadEast);
  // South reported twice running is one hold, not two presses, so both frames read L. From south
  // and east together to 0, both buttons end in the same frame.
  const struct {
    ControlSet down;
    int read;
  } reads[] = {{south, L}, {south, L}, {south | east, L | R}, {0, 0}, {east, R}, {0, 0}};
  for (const auto& pads : reads) {
    // Given the whole pad set each frame, even when nothing is down: a button is let go only
    // because a report leaves it out.
    SetControls(fold, kPadControls, pads.down);
    EndPump(fold);
    EXPECT_EQ(ReadButtons(fold), pads.read);
  }
  // The mouse and the pad's south button both work the left button. South goes down and up within
  // one pump while the mouse holds on, so the button as a whole never changes.
  PressControl(fold, Control::kLeftMouseButton);
  SetControls(fold, kPadControls, south);
  SetControls(fold, kPadControls, 0);
  EndPump(fold);
  EXPECT_EQ(ReadButtons(fold), L) << "the mouse holds the button the pad let go of";
}

}  // namespace
