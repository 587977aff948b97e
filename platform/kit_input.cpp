// The rules of platform/kit_input.h.
#include "platform/kit_input.h"

#include <cstddef>

#include "platform/kit.h"

namespace {

constexpr ControlSet kLeftButtonControls =
    ControlBit(Control::kLeftMouseButton) | ControlBit(Control::kFirstFinger) |
    ControlBit(Control::kSpace) | ControlBit(Control::kEnter) | ControlBit(Control::kPadSouth);
constexpr ControlSet kRightButtonControls = ControlBit(Control::kRightMouseButton) |
                                            ControlBit(Control::kSecondFinger) |
                                            ControlBit(Control::kR) | ControlBit(Control::kPadEast);
constexpr ControlSet kEscapeKeyControls = ControlBit(Control::kEscape);

// Each reading, the controls that make it down, and what it is to the game.
struct ReadingOf {
  Reading reading;
  ControlSet controls;
  int mouseButton;  // its GetMouseInput bit, or 0 for a key
  int keyCode;      // its CheckHitKey code, or 0 for a button
};
constexpr ReadingOf kReadings[] = {
    {Reading::kLeftButton, kLeftButtonControls, kMouseLeft, 0},
    {Reading::kRightButton, kRightButtonControls, kMouseRight, 0},
    {Reading::kEscapeKey, kEscapeKeyControls, 0, kKeyEscape},
};

ReadingState& StateOf(InputFold& fold, Reading reading) {
  return fold.readings[static_cast<std::size_t>(reading)];
}
const ReadingState& StateOf(const InputFold& fold, Reading reading) {
  return fold.readings[static_cast<std::size_t>(reading)];
}

// Where the reading's changes lead: the state the game will have seen once
// it has read them all.
bool Eventually(const ReadingState& state) {
  return state.shown != (state.changesWaiting % 2 != 0);
}

// The controls changed: each reading they moved gets a change to show. While
// away only where it ends counts, and never more than kMostChangesWaiting
// wait: the latest round trip too many is dropped, which leaves where the
// changes end as it was.
void Update(InputFold& fold) {
  for (const ReadingOf& of : kReadings) {
    ReadingState& state = StateOf(fold, of.reading);
    const bool down = (fold.held & of.controls) != 0;
    if (down != Eventually(state)) ++state.changesWaiting;
    if (fold.away) state.changesWaiting %= 2;
    if (state.changesWaiting > kMostChangesWaiting) state.changesWaiting -= 2;
  }
}

}  // namespace

void PressControl(InputFold& fold, Control control, Press press) {
  const ControlSet bit = ControlBit(control);
  if (press != Press::kPlain || fold.away || (fold.ignoredUntilUp & bit) != 0) return;
  if (control == Control::kM && (fold.held & bit) == 0) fold.muted = !fold.muted;
  fold.held |= bit;
  Update(fold);
}

void ReleaseControl(InputFold& fold, Control control) {
  const ControlSet bit = ControlBit(control);
  fold.ignoredUntilUp &= ~bit;
  fold.held &= ~bit;
  Update(fold);
}

void SetControls(InputFold& fold, ControlSet controls, ControlSet down) {
  for (unsigned index = 0; index < static_cast<unsigned>(Control::kCount); ++index) {
    const auto control = static_cast<Control>(index);
    const ControlSet bit = ControlBit(control);
    if ((controls & bit) == 0) continue;
    if ((down & bit) != 0) {
      if ((fold.held & bit) == 0) PressControl(fold, control);
    } else if ((fold.held & bit) != 0 || (fold.ignoredUntilUp & bit) != 0) {
      ReleaseControl(fold, control);
    }
  }
}

void GoAway(InputFold& fold) {
  fold.away = true;
  fold.held &= ~kEscapeKeyControls;
  StateOf(fold, Reading::kEscapeKey) = ReadingState{};
  Update(fold);
}

void ComeBack(InputFold& fold, ControlSet downNow) {
  if (!fold.away) return;
  fold.ignoredUntilUp |= downNow & ~fold.held;
  fold.held &= downNow;
  Update(fold);
  fold.away = false;
}

void EndPump(InputFold& fold) {
  for (ReadingState& state : fold.readings) {
    if (state.changesWaiting == 0) continue;
    state.shown = !state.shown;
    --state.changesWaiting;
  }
}

int ReadButtons(const InputFold& fold) {
  int buttons = 0;
  for (const ReadingOf& of : kReadings) {
    if (StateOf(fold, of.reading).shown) buttons |= of.mouseButton;
  }
  return buttons;
}

int ReadKey(const InputFold& fold, int keyCode) {
  for (const ReadingOf& of : kReadings) {
    if (of.keyCode != 0 && of.keyCode == keyCode) return StateOf(fold, of.reading).shown ? 1 : 0;
  }
  return 0;
}

bool IsMuted(const InputFold& fold) {
  return fold.muted;
}
