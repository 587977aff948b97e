// The Windows kit on its own, under wine: window messages posted to its
// window as Windows would send them, and gamepads as the stand-in XInput DLL
// reports them (tests/windows/xinput/, which reads the pads this program
// writes into the file QUIMBLEROO_TEST_PADS names), each run against what
// the game then reads; and what every kit decides alike (the window mode, a
// text's edge and width). Prints a line a check, "ok - ..." or "not ok - ...", and ends with
// status 1 if any failed. (MinGW has no test framework of Debian's; the
// checks are few and plain.)
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_input.h"
#include "platform/win32/win32_kit_state.h"
#include "tests/e2e/test_pads.h"
// After windows.h, which it needs.
#include <dbt.h>

namespace {

int failures = 0;

void Check(bool passed, const std::string& what) {
  std::printf("%s - %s\n", passed ? "ok" : "not ok", what.c_str());
  std::fflush(stdout);
  if (!passed) ++failures;
}

// A message as the window gets it, the pads as XInput is to report them
// from now on, or the end of a pump and what the game then reads: its
// buttons, kEscape for Escape down and kMuted while the kit is muted.
constexpr int kEscape = 1 << 8;
constexpr int kMuted = 1 << 9;
struct Step {
  UINT message = 0;  // 0: a pump, or the pads
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int read = 0;
  const char* pads = nullptr;  // the pads (tests/e2e/test_pads.h), or nullptr
};

constexpr LPARAM kAutoRepeat = LPARAM{1} << 30;
constexpr LPARAM kAltHeld = LPARAM{1} << 29;  // a system key's context code

Step Message(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return {message, wParam, lParam};
}
Step Pump(int read) {
  return {0, 0, 0, read};
}
Step Activate(bool active) {
  return Message(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE);
}
Step Pads(const char* pads) {
  return {0, 0, 0, 0, pads};
}
// As Windows tells every window when a device comes or goes.
Step DevicesChanged() {
  return Message(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED);
}

// Ctrl, Alt or neither held, as GetKeyState tells the window procedure.
void HoldModifier(int virtualKey, bool held) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[virtualKey] = held ? 0x80 : 0;
  SetKeyboardState(keys);
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
  int modifier = 0;  // a virtual key held throughout, or 0
};

const std::vector<Sequence> kSequences = {
    {"the left button held from its press to its release",
     {Message(WM_LBUTTONDOWN), Pump(kMouseLeft), Pump(kMouseLeft), Message(WM_LBUTTONUP), Pump(0)}},
    {"a release and a press in one pump: up for a frame, then down again",
     {Message(WM_LBUTTONDOWN), Pump(kMouseLeft), Message(WM_LBUTTONUP), Message(WM_LBUTTONDOWN),
      Pump(0), Pump(kMouseLeft), Message(WM_LBUTTONUP), Pump(0)}},
    {"a press and a release in one pump: down for a frame",
     {Message(WM_LBUTTONDOWN), Message(WM_LBUTTONUP), Pump(kMouseLeft), Pump(0)}},
    {"the right button",
     {Message(WM_RBUTTONDOWN), Pump(kMouseRight), Message(WM_RBUTTONUP), Pump(0)}},
    {"Space, Enter and R play as the buttons; an auto-repeat is no press",
     {Message(WM_KEYDOWN, VK_SPACE), Pump(kMouseLeft), Message(WM_KEYDOWN, VK_SPACE, kAutoRepeat),
      Pump(kMouseLeft), Message(WM_KEYUP, VK_SPACE), Pump(0),
      Message(WM_KEYDOWN, VK_SPACE, kAutoRepeat), Pump(0), Message(WM_KEYDOWN, VK_RETURN),
      Message(WM_KEYDOWN, 'R'), Pump(kMouseLeft | kMouseRight), Message(WM_KEYUP, VK_RETURN),
      Message(WM_KEYUP, 'R'), Pump(0)}},
    {"a key let go and pressed again in one pump",
     {Message(WM_KEYDOWN, VK_SPACE), Pump(kMouseLeft), Message(WM_KEYUP, VK_SPACE),
      Message(WM_KEYDOWN, VK_SPACE), Pump(0), Pump(kMouseLeft), Message(WM_KEYUP, VK_SPACE),
      Pump(0)}},
    {"Escape",
     {Message(WM_KEYDOWN, VK_ESCAPE), Pump(kEscape), Message(WM_KEYUP, VK_ESCAPE), Pump(0)}},
    {"with Ctrl held a key is the system's",
     {Message(WM_KEYDOWN, 'R'), Message(WM_KEYDOWN, VK_ESCAPE), Pump(0)},
     VK_CONTROL},
    // Alt turns a key's messages into system ones: Alt+R presses nothing, and
    // R let go with Alt held is let go.
    {"with Alt held a key is the system's, and its release still counts",
     {Message(WM_SYSKEYDOWN, 'R', kAltHeld), Pump(0)},
     VK_MENU},
    {"R let go with Alt held",
     {Message(WM_KEYDOWN, 'R'), Pump(kMouseRight), Message(WM_SYSKEYUP, 'R', kAltHeld), Pump(0)}},
    // wine's GetAsyncKeyState answers with the X server's buttons: none held.
    {"a button let go while away is up on the first frame back",
     {Message(WM_LBUTTONDOWN), Pump(kMouseLeft), Activate(false), Message(WM_LBUTTONUP),
      Activate(true), Pump(0)}},
    {"a button the platform says is up on the return is up",
     {Message(WM_LBUTTONDOWN), Pump(kMouseLeft), Activate(false), Activate(true), Pump(0)}},
    {"a press while away is no press",
     {Activate(false), Message(WM_LBUTTONDOWN), Message(WM_KEYDOWN, VK_SPACE), Activate(true),
      Pump(0), Message(WM_LBUTTONUP), Message(WM_KEYUP, VK_SPACE), Pump(0)}},
    {"each press of M mutes or unmutes, and M is no button; its auto-repeat turns nothing",
     {Message(WM_KEYDOWN, 'M'), Pump(kMuted), Message(WM_KEYDOWN, 'M', kAutoRepeat), Pump(kMuted),
      Message(WM_KEYUP, 'M'), Pump(kMuted), Message(WM_KEYDOWN, 'M'), Message(WM_KEYUP, 'M'),
      Pump(0)}},
    // The gamepads, each sequence from none to none.
    {"a pad plugged in plays once Windows says devices changed: South held from press to release",
     {Pads("none"), DevicesChanged(), Pump(0), Pads("south"), Pump(kMouseLeft), Pump(kMouseLeft),
      Pads("none"), Pump(0), Pads(""), Pump(0)}},
    {"East is the right button, and the other buttons play nothing",
     {Pads("east"), DevicesChanged(), Pump(kMouseRight), Pads("north"), Pump(0), Pads(""),
      Pump(0)}},
    {"two pads hold a button together",
     {Pads("south\nnone"), DevicesChanged(), Pump(kMouseLeft), Pads("south\nsouth"),
      Pump(kMouseLeft), Pads("none\nsouth"), Pump(kMouseLeft), Pads("none\neast"),
      Pump(kMouseRight), Pads(""), Pump(0)}},
    {"a pad pulled out lets go of what it held",
     {Pads("south"), DevicesChanged(), Pump(kMouseLeft), Pads(""), Pump(0)}},
    {"a pad button held through a time away and still down is held",
     {Pads("south"), DevicesChanged(), Pump(kMouseLeft), Activate(false), Activate(true),
      Pump(kMouseLeft), Pads(""), Pump(0)}},
    {"a pad button let go while away is up on the first frame back",
     {Pads("south"), DevicesChanged(), Pump(kMouseLeft), Activate(false), Pads("none"),
      Activate(true), Pump(0), Pads(""), Pump(0)}},
    {"a pad button pressed while away counts only once let go and pressed again",
     {Pads("none"), DevicesChanged(), Pump(0), Activate(false), Pads("south"), Activate(true),
      Pump(0), Pump(0), Pads("none"), Pump(0), Pads("south"), Pump(kMouseLeft), Pads(""), Pump(0)}},
};

void WritePads(const char* pads) {
  std::ofstream(TestPadsFile(), std::ios::binary | std::ios::trunc) << pads << "\n";
}

void Play(HWND window, const Sequence& sequence) {
  if (sequence.modifier != 0) HoldModifier(sequence.modifier, true);
  bool passed = true;
  std::string seen;
  for (const Step& step : sequence.steps) {
    if (step.message != 0) {
      PostMessageW(window, step.message, step.wParam, step.lParam);
      continue;
    }
    if (step.pads != nullptr) {
      WritePads(step.pads);
      continue;
    }
    ProcessMessage();
    const int read = GetMouseInput() | (CheckHitKey(kKeyEscape) != 0 ? kEscape : 0) |
                     (IsMuted(Kit().input.fold) ? kMuted : 0);
    seen.append(" ").append(std::to_string(read));
    passed = passed && read == step.read;
  }
  if (sequence.modifier != 0) HoldModifier(sequence.modifier, false);
  Check(passed, std::string(sequence.name).append(" (read").append(seen).append(")"));
}

// The window's pixels that are `color`, within the box around (x, y, width, height).
int CountOf(KitColor color, int x, int y, int width, int height) {
  const KitScreen& screen = Kit().screen;
  int count = 0;
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      count += GetPixel(screen.memory, column, row) == ToColorRef(color);
    }
  }
  return count;
}

// Without word from Windows, a pad plugged in is found within a second.
void PadFoundUnasked() {
  WritePads("");
  ProcessMessage();
  WritePads("south");
  int pumps = 0;
  do {
    ProcessMessage();
    ++pumps;
  } while (GetMouseInput() != kMouseLeft && pumps <= 61);
  Check(pumps <= 61,
        "a pad plugged in unannounced plays within 61 pumps (" + std::to_string(pumps) + ")");
  WritePads("");
  ProcessMessage();
}

void TextChecks() {
  Check(GetDrawStringWidth("0cm", -1, 0) == -1, "a negative byte count is no text: width -1");
  Check(GetDrawStringWidth("0cm", 100, 0) == GetDrawStringWidth("0cm", 3, 0),
        "a byte count past the text's end measures to its end");
  const KitColor white = GetColor(255, 255, 255);
  const KitColor edge = GetColor(0, 0, 0);
  const auto edgePixels = [&](KitColor edgeColor) {
    ClearDrawScreen(nullptr);
    DrawString(40, 30, "0cm", white, edgeColor);
    return CountOf(edge, 30, 20, 60, 40);
  };
  Check(edgePixels(0) == 0, "edge colour 0 draws no edge");
  Check(edgePixels(edge) > 20, "an edge colour outlines the text");
}

}  // namespace

int main() {
  Check(ChangeWindowMode(0) == -1, "full screen is refused");
  SetGraphMode(300, 100, 32, 60);
  SetMainWindowText("Quimbleroo kit test");
  SetBackgroundColor(12, 34, 56);
  if (DxLib_Init() == -1) {
    Check(false, "the kit starts");
    return 1;
  }
  SetDrawScreen(kBackScreen);
  const HWND window = Kit().screen.window;
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  Check((style & WS_CAPTION) == WS_CAPTION, "the game runs in a window with a caption");
  ProcessMessage();  // what the window got as it opened
  ProcessMessage();
  Check(Kit().input.pads.library != nullptr, "XInput loads (the stand-in beside this program)");
  for (const Sequence& sequence : kSequences) Play(window, sequence);
  PadFoundUnasked();
  TextChecks();
  DxLib_End();
  return failures == 0 ? 0 : 1;
}
