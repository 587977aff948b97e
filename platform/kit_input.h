// The player's buttons and keys, folded into what the game reads, the same in
// every kit. A kit only turns its platform's events into the calls below:
// a control (a mouse button, a finger, a key, a pad's button) going down or up, the window
// going out of use and coming back, and the end of each message pump. The
// game then reads, until the next pump, the two buttons of GetMouseInput and
// the keys of CheckHitKey.
//
// The rules, each once:
// - Several controls play as one of the game's buttons: the mouse's left
//   button, a finger, Space, Enter and a gamepad's South face button (A on
//   an Xbox pad, by its place, whatever its label) as the left one; the
//   mouse's right button, a second finger down at the same time, R and the
//   pad's East face button (B) as the right one. A button is down while any
//   of its controls is; the pad's are down while any pad connected holds
//   them, and a pad pulled out lets go of what it held.
// - The game reads once a frame, and sees every change of a button in turn,
//   one a frame: a press and a release within one pump (a tap shorter than a
//   frame) is down for a frame, then up; a release and a press within one
//   pump (let go and gripped again at once, or a frame a busy machine
//   delayed) is up for a frame, then down again, so that the jump is never
//   lost. At most kMostChangesWaiting changes wait: a player drumming faster
//   than that between two frames is seen in the latest of them.
// - A key's auto-repeat is no press, nor is a key pressed while Ctrl, Alt or
//   Meta is held: that is the system's or the browser's (Ctrl+R reloads a
//   page, Ctrl+Esc opens the start menu). Letting go always counts.
// - While the window is out of use no press counts; a release does. Escape is
//   let go. The game, which stands still meanwhile, sees on its first frame
//   back the buttons as they are then, not what happened in between.
// - On its return the kit says which controls are down now, as far as its
//   platform knows: of those held before, only these stay held, and one down
//   now that was not held (pressed while away: the click that brought the
//   window back) counts only once it has been let go and pressed again.
// - M is no button of the game's: each press of it (a press as above: no
//   auto-repeat, no command key, not while away) mutes the kit's sound, or
//   unmutes it. A kit reads IsMuted at the end of each pump and silences
//   every voice, those already playing too, while it says so.
//
// A further source of the two buttons is a further Control in its button's
// set (kit_input.cpp), which a kit presses and lets go as any other, or sets
// all at once where its platform is read a frame at a time (SetControls, as
// the pads are on Windows and in a browser: a pad pulled out lets go of what
// it held); a further key the game reads is a Control and a Reading with its
// CheckHitKey code (kReadings).
#pragma once

#include <array>

// Every control a kit hands on.
enum class Control {
  kLeftMouseButton,
  kRightMouseButton,
  kFirstFinger,   // a finger or a pen on a touch screen
  kSecondFinger,  // a second one down at the same time
  kSpace,
  kEnter,  // either Enter key
  kR,
  kPadSouth,  // the South face button of any pad connected (A on an Xbox pad)
  kPadEast,   // and its East one (B)
  kEscape,
  kM,  // mutes and unmutes
  kCount,
};

// A set of controls, a bit each.
using ControlSet = unsigned;
constexpr ControlSet ControlBit(Control control) {
  return 1u << static_cast<unsigned>(control);
}

// A gamepad's controls, which a kit that reads its pads a frame at a time
// sets all at once (SetControls), for every pad connected together.
constexpr ControlSet kPadControls = ControlBit(Control::kPadSouth) | ControlBit(Control::kPadEast);

// How a control went down: a key's auto-repeat, or a key with Ctrl, Alt or
// Meta held, is no press.
enum class Press { kPlain, kAutoRepeat, kWithCommandKey };

// What the game reads: one change of a button or key at a time.
enum class Reading { kLeftButton, kRightButton, kEscapeKey, kCount };

inline constexpr int kMostChangesWaiting = 3;

struct ReadingState {
  bool shown = false;      // what the game reads now
  int changesWaiting = 0;  // changes it has still to see, each the opposite of the one before
};

struct InputFold {
  ControlSet held = 0;
  // Down when the window came back without being held: no press until let go.
  ControlSet ignoredUntilUp = 0;
  bool away = false;
  bool muted = false;  // turned by each press of M
  std::array<ReadingState, static_cast<int>(Reading::kCount)> readings{};
};

void PressControl(InputFold& fold, Control control, Press press = Press::kPlain);
void ReleaseControl(InputFold& fold, Control control);
// For a platform that reports several controls at once (a mouse event
// carries every button): each of `controls` is pressed or let go to be as
// `down` says.
void SetControls(InputFold& fold, ControlSet controls, ControlSet down);

// The window goes out of use; it comes back with `downNow` down, as far as
// the platform knows. Either may be said more than once.
void GoAway(InputFold& fold);
void ComeBack(InputFold& fold, ControlSet downNow);

// The end of a message pump: the game reads the next change waiting, if any.
void EndPump(InputFold& fold);

// What GetMouseInput and CheckHitKey report: kMouseLeft | kMouseRight, and
// non-zero for a key down (kKeyEscape; 0 for any other code).
int ReadButtons(const InputFold& fold);
int ReadKey(const InputFold& fold, int keyCode);
// Whether the player has muted the sound with M.
bool IsMuted(const InputFold& fold);
