// The Windows kit on its own, under wine: window messages posted to its
// window as Windows would send them, each run against what the game then
// reads, and what every kit decides alike (the window mode, a text's edge and
// width). Prints a line a check, "ok - ..." or "not ok - ...", and ends with
// status 1 if any failed. (MinGW has no test framework of Debian's; the
// checks are few and plain.)
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/win32/win32_kit_state.h"

namespace {

int failures = 0;

void Check(bool passed, const std::string& what) {
  std::printf("%s - %s\n", passed ? "ok" : "not ok", what.c_str());
  std::fflush(stdout);
  if (!passed) ++failures;
}

// A message as the window gets it, or the end of a pump and what the game
// then reads: its buttons, and kEscape for Escape down.
constexpr int kEscape = 1 << 8;
struct Step {
  UINT message = 0;  // 0: a pump
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int read = 0;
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
};

void Play(HWND window, const Sequence& sequence) {
  if (sequence.modifier != 0) HoldModifier(sequence.modifier, true);
  bool passed = true;
  std::string seen;
  for (const Step& step : sequence.steps) {
    if (step.message != 0) {
      PostMessageW(window, step.message, step.wParam, step.lParam);
      continue;
    }
    ProcessMessage();
    const int read = GetMouseInput() | (CheckHitKey(kKeyEscape) != 0 ? kEscape : 0);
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
  for (const Sequence& sequence : kSequences) Play(window, sequence);
  TextChecks();
  DxLib_End();
  return failures == 0 ? 0 : 1;
}
