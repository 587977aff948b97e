// The browser kit's C++ side. Each operation of platform/kit.h that needs the
// page is handed to its JavaScript side (kit.js) through the imports declared
// in kit_imports.js; the page hands its input back through the exports below,
// which map it onto the fold every kit shares (platform/kit_input.h), and asks
// the frame clock's ticks of platform/kit_frame_ticks.h. The settings kept
// until the start, and the texts each frame draws for the live region, are
// held here.
#include "platform/web/web_kit.h"

#include <emscripten/em_macros.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/kit.h"
#include "platform/kit_frame_ticks.h"
#include "platform/kit_input.h"
#include "platform/kit_text.h"

extern "C" {
// The page's viewport width in CSS pixels.
int web_screen_width();
void web_set_caption(const char* caption);
// Sizes the canvas and loads the font, waiting for it; -1 when the page
// cannot draw (it then says why). From then on the page hands its input to
// the exports below, a key's name written into keyName.
int web_open(int width, int height, KitColor background, char* keyName, int keyNameSize);
void web_close();
void web_clear();
// Lets the browser show the frame, and waits for the animation frame of the
// next tick (which the page asks of web_next_frame_due).
void web_present();
// Waits while the page is away: kPumpBackFromAway after such a wait, else 0.
int web_pump();
// Puts a line in the live region.
void web_describe(const char* line);
// 1: every voice, those playing too, unheard from now on; 0: heard again.
void web_mute(int muted);
int web_load_sound(const char* path, int bufferCount);
int web_play_sound(int handle);
int web_text_width(const char* text, int byteLength);
void web_draw_text(int x, int y, const char* text, int byteLength, KitColor color);
void web_draw_line(int x1, int y1, int x2, int y2, KitColor color);
}

namespace {

constexpr int kPumpBackFromAway = 1;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr double kMicrosPerMilli = 1000.0;

struct WebKitSettings {
  int width = 640;
  int height = 480;
  KitColor background = 0xFF000000;
};

WebKitSettings settings;
bool started = false;

// The page's input comes between frames, in its handlers, and is folded in
// as it comes; each pump ends the frame's, as the desktop's pump does.
InputFold fold;
// What the page last said of the mouse's buttons and the fingers down: on
// the page's return, a browser cannot be asked which are down, and these
// stand until the next pointer event says otherwise.
ControlSet mouseDown = 0;
ControlSet fingersDown = 0;
// What the pads hold, as the page last read them (it can ask, and does on
// its return too).
ControlSet padsDown = 0;
bool mutedSaid = false;  // as the page was last told
// Long enough for every name that plays; a longer one is cut and plays not.
char keyName[16];

FrameTicks frameTicks;

// The texts drawn since the screen was last cleared, for the describer.
constexpr std::size_t kMostTextsDescribed = 8;
constexpr std::size_t kTextsDescribedBytes = 256;
struct FrameTexts {
  std::array<char, kTextsDescribedBytes> bytes{};
  std::size_t bytesUsed = 0;
  std::array<std::string_view, kMostTextsDescribed> texts{};
  std::size_t count = 0;
};
FrameTexts frameTexts;
FrameDescriber describer = nullptr;

// A text that does not fit is left out: the game's are all short. A text
// drawn with an edge comes nine times in a row, and counts once.
void NoteTextDrawn(const char* text) {
  const std::size_t length = std::strlen(text);
  if (frameTexts.count == kMostTextsDescribed ||
      length > frameTexts.bytes.size() - frameTexts.bytesUsed ||
      (frameTexts.count > 0 && frameTexts.texts[frameTexts.count - 1] == text)) {
    return;
  }
  char* copy = frameTexts.bytes.data() + frameTexts.bytesUsed;
  std::memcpy(copy, text, length);
  frameTexts.bytesUsed += length;
  frameTexts.texts[frameTexts.count++] = std::string_view(copy, length);
}

void DescribeFrame() {
  if (describer == nullptr) return;
  const char* line = describer(std::span(frameTexts.texts.data(), frameTexts.count));
  if (line != nullptr) web_describe(line);
}

// By the key's meaning (KeyboardEvent.key), not its place: R is R on any
// layout, and the number pad's Enter is Enter.
bool ControlForKey(const char* name, Control& control) {
  const struct {
    const char* name;
    Control control;
  } keys[] = {{" ", Control::kSpace},      {"Enter", Control::kEnter}, {"r", Control::kR},
              {"R", Control::kR},          {"m", Control::kM},         {"M", Control::kM},
              {"Escape", Control::kEscape}};
  for (const auto& key : keys) {
    if (std::strcmp(name, key.name) == 0) {
      control = key.control;
      return true;
    }
  }
  return false;
}

}  // namespace

void DescribeFramesWith(FrameDescriber frameDescriber) {
  describer = frameDescriber;
}

// A key went down (down 1; repeat 1 for its auto-repeat; commandKey 1 with
// Ctrl, Alt or Meta held) or up; keyName holds its name. 1 when the key
// plays, so that the page keeps it from doing what it would do there
// (Space scrolls, Enter activates); Escape keeps its own (leaving full
// screen), and so does a press that is not the game's.
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_event(int down, int repeat, int commandKey) {
  Control control{};
  if (!started || !ControlForKey(keyName, control)) return 0;
  if (down == 0) {
    ReleaseControl(fold, control);
  } else {
    PressControl(fold, control,
                 repeat != 0       ? Press::kAutoRepeat
                 : commandKey != 0 ? Press::kWithCommandKey
                                   : Press::kPlain);
  }
  const bool notTheGames = down != 0 && (commandKey != 0 || fold.away);
  return control != Control::kEscape && !notTheGames ? 1 : 0;
}

// A mouse's event, with its buttons as PointerEvent.buttons gives them (bit
// 0 the primary, bit 1 the secondary).
extern "C" EMSCRIPTEN_KEEPALIVE void web_mouse_event(int buttons) {
  mouseDown = ((buttons & 1) != 0 ? ControlBit(Control::kLeftMouseButton) : 0u) |
              ((buttons & 2) != 0 ? ControlBit(Control::kRightMouseButton) : 0u);
  if (started) {
    SetControls(fold,
                ControlBit(Control::kLeftMouseButton) | ControlBit(Control::kRightMouseButton),
                mouseDown);
  }
}

// How many touch or pen contacts are down: one is a finger, two at once a
// second one.
extern "C" EMSCRIPTEN_KEEPALIVE void web_fingers_event(int count) {
  fingersDown = (count >= 1 ? ControlBit(Control::kFirstFinger) : 0u) |
                (count >= 2 ? ControlBit(Control::kSecondFinger) : 0u);
  if (started) {
    SetControls(fold, ControlBit(Control::kFirstFinger) | ControlBit(Control::kSecondFinger),
                fingersDown);
  }
}

// The gamepads' South (bit 0) and East (bit 1) face buttons, held on any
// pad connected, as the page read them: each frame, and on its return.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pads_event(int buttons) {
  padsDown = ((buttons & 1) != 0 ? ControlBit(Control::kPadSouth) : 0u) |
             ((buttons & 2) != 0 ? ControlBit(Control::kPadEast) : 0u);
  if (started) SetControls(fold, kPadControls, padsDown);
}

// The page went out of use (0: hidden, or another window has the focus) or
// came back (1). A browser says nothing of keys let go meanwhile, nor which
// are down on its return: they are all let go then, and a key still held
// only comes back as auto-repeat, which is no press. The pads the page has
// just read.
extern "C" EMSCRIPTEN_KEEPALIVE void web_in_use(int inUse) {
  if (inUse != 0) {
    ComeBack(fold, mouseDown | fingersDown | padsDown);
  } else {
    GoAway(fold);
  }
}

// The frame drawn in the animation frame of time frameTime (ms) is shown:
// the animation frame time of the tick the next is due at.
extern "C" EMSCRIPTEN_KEEPALIVE double web_next_frame_due(double frameTime) {
  const auto now = static_cast<std::int64_t>(std::llround(frameTime * kMicrosPerMilli));
  return static_cast<double>(NextFrameDue(frameTicks, now, kMicrosPerSecond)) / kMicrosPerMilli;
}

int GetPrimaryScreenWidth() {
  return web_screen_width();
}

int SetGraphMode(int width, int height, int /*colorBits*/, int /*refreshRate*/) {
  settings.width = width;
  settings.height = height;
  return 0;
}

// The kit never writes a log file, so there is nothing to switch off.
int SetOutApplicationLogValidFlag(int /*enabled*/) {
  return 0;
}

int SetMainWindowText(const char* caption) {
  web_set_caption(caption != nullptr ? caption : "");
  return 0;
}

int SetBackgroundColor(int red, int green, int blue) {
  settings.background = GetColor(red, green, blue);
  return 0;
}

int DxLib_Init() {
  const int opened = web_open(settings.width, settings.height, settings.background, keyName,
                              static_cast<int>(sizeof keyName));
  if (opened == -1) return -1;
  started = true;
  return 0;
}

int DxLib_End() {
  if (started) web_close();
  started = false;
  fold = InputFold{};
  mouseDown = 0;
  fingersDown = 0;
  padsDown = 0;
  mutedSaid = false;
  frameTicks = FrameTicks{};
  return 0;
}

int SetDrawScreen(int screen) {
  return screen == kBackScreen ? 0 : -1;
}

// The kit draws no scaled images, so there is no filtering to choose.
int SetDrawMode(int /*mode*/) {
  return 0;
}

// Only the whole screen is ever cleared; a clip rectangle is not supported.
int ClearDrawScreen(const void* clipRect) {
  if (!started || clipRect != nullptr) return -1;
  web_clear();
  frameTexts = FrameTexts{};
  return 0;
}

int ScreenFlip() {
  if (!started) return -1;
  DescribeFrame();
  web_present();
  return 0;
}

int ProcessMessage() {
  if (!started) return -1;
  if (web_pump() == kPumpBackFromAway) frameTicks = FrameTicks{};
  EndPump(fold);
  if (IsMuted(fold) != mutedSaid) {
    mutedSaid = IsMuted(fold);
    web_mute(mutedSaid ? 1 : 0);
  }
  return 0;
}

int CheckHitKey(int keyCode) {
  return started ? ReadKey(fold, keyCode) : 0;
}

int GetMouseInput() {
  return started ? ReadButtons(fold) : 0;
}

int LoadSoundMem(const char* path, int bufferCount, int /*unused*/) {
  if (!started || path == nullptr || *path == '\0') return -1;
  return web_load_sound(path, bufferCount);
}

int PlaySoundMem(int handle, int /*playType*/, int /*fromStart*/) {
  return started ? web_play_sound(handle) : -1;
}

int KitTextWidth(const char* text, std::size_t bytes) {
  if (!started) return -1;
  return web_text_width(text, static_cast<int>(bytes));
}

int KitDrawText(int x, int y, const char* text, KitColor color) {
  if (!started) return -1;
  NoteTextDrawn(text);
  web_draw_text(x, y, text, static_cast<int>(std::strlen(text)), color);
  return 0;
}

int DrawLine(int x1, int y1, int x2, int y2, KitColor color, int /*thickness*/) {
  if (!started) return -1;
  web_draw_line(x1, y1, x2, y2, color);
  return 0;
}
