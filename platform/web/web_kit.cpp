// The browser kit's C++ side. Each operation of platform/kit.h that needs the
// page is handed to its JavaScript side (kit.js) through the imports declared
// in kit_imports.js; the settings kept until the start are held here, and
// colours, formatting and the keys that play as the buttons are shared with
// the desktop kit (platform/kit_shared.cpp).
#include <emscripten/em_macros.h>

#include <cstring>

#include "platform/kit.h"
#include "platform/kit_keys.h"

extern "C" {
// The page's viewport width in CSS pixels.
int web_screen_width();
void web_set_caption(const char* caption);
// Sizes the canvas and loads the font, waiting for it; -1 when the page
// cannot draw (it then says why). From then on the page hands each key
// event to web_key_event, with the key's name written into keyName.
int web_open(int width, int height, KitColor background, char* keyName, int keyNameSize);
void web_close();
void web_clear();
// Lets the browser show the frame, and waits for the next tick's animation frame.
void web_present();
// Waits while the page is away: kPumpBackFromAway after such a wait, else 0.
int web_pump();
int web_mouse_buttons();
int web_escape_down();
int web_load_sound(const char* path, int bufferCount);
int web_play_sound(int handle);
int web_text_width(const char* text, int byteLength);
void web_draw_text(int x, int y, const char* text, int byteLength, KitColor color);
void web_draw_line(int x1, int y1, int x2, int y2, KitColor color);
}

namespace {

constexpr int kPumpBackFromAway = 1;

struct WebKitSettings {
  int width = 640;
  int height = 480;
  KitColor background = 0xFF000000;
};

WebKitSettings settings;
bool started = false;

// Key events come between frames, in the page's handlers, and are folded in
// as they come; each pump hands the game what came since the last one, as
// the desktop's pump does with its queued events.
KeyboardButtons keysSincePump;
KeyboardButtons keysThisFrame;
// Long enough for every name that plays; a longer one is cut and plays not.
char keyName[16];

// By the key's meaning (KeyboardEvent.key), not its place: R is R on any
// layout, and the number pad's Enter is Enter.
bool GameKeyFor(const char* name, GameKey& key) {
  if (std::strcmp(name, " ") == 0) {
    key = GameKey::kSpace;
  } else if (std::strcmp(name, "Enter") == 0) {
    key = GameKey::kEnter;
  } else if (std::strcmp(name, "r") == 0 || std::strcmp(name, "R") == 0) {
    key = GameKey::kR;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// A key went down (down 1, repeat 1 for its auto-repeat) or up; keyName
// holds its name. 1 when the key plays, so that the page keeps it from
// doing what it would do there (Space scrolls, Enter activates).
extern "C" EMSCRIPTEN_KEEPALIVE int web_key_event(int down, int repeat) {
  GameKey key{};
  if (!started || !GameKeyFor(keyName, key)) return 0;
  if (down != 0) {
    PressGameKey(keysSincePump, key, repeat != 0);
  } else {
    ReleaseGameKey(keysSincePump, key);
  }
  return 1;
}

int GetPrimaryScreenWidth() {
  return web_screen_width();
}

int SetGraphMode(int width, int height, int /*colorBits*/, int /*refreshRate*/) {
  settings.width = width;
  settings.height = height;
  return 0;
}

// The page is the window; there is no full screen to choose.
int ChangeWindowMode(int /*windowed*/) {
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
  return 0;
}

int ScreenFlip() {
  if (!started) return -1;
  web_present();
  return 0;
}

// A browser says nothing of keys let go while the page was away, nor which
// are down on its return: they are all let go then, and a key still held
// only comes back as auto-repeat, which is no press.
int ProcessMessage() {
  if (!started) return -1;
  if (web_pump() == kPumpBackFromAway) KeepGameKeysStillDown(keysSincePump, 0);
  keysThisFrame = keysSincePump;
  StartKeyboardPump(keysSincePump);
  return 0;
}

int CheckHitKey(int keyCode) {
  return started && keyCode == kKeyEscape ? web_escape_down() : 0;
}

int GetMouseInput() {
  return started ? web_mouse_buttons() | KeyboardMouseButtons(keysThisFrame) : 0;
}

int LoadSoundMem(const char* path, int bufferCount, int /*unused*/) {
  if (!started || path == nullptr || *path == '\0') return -1;
  return web_load_sound(path, bufferCount);
}

int PlaySoundMem(int handle, int /*playType*/, int /*fromStart*/) {
  return started ? web_play_sound(handle) : -1;
}

int GetDrawStringWidth(const char* text, int byteLength, int /*vertical*/) {
  if (!started || text == nullptr || byteLength < 0) return -1;
  return web_text_width(text, byteLength);
}

int DrawString(int x, int y, const char* text, KitColor color, KitColor /*edgeColor*/) {
  if (!started || text == nullptr) return -1;
  web_draw_text(x, y, text, static_cast<int>(std::strlen(text)), color);
  return 0;
}

int DrawLine(int x1, int y1, int x2, int y2, KitColor color, int /*thickness*/) {
  if (!started) return -1;
  web_draw_line(x1, y1, x2, y2, color);
  return 0;
}
