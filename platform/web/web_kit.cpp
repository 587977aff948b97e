// The browser kit's C++ side. Each operation of platform/kit.h that needs the
// page is handed to its JavaScript side (kit.js) through the imports declared
// in kit_imports.js; the settings kept until the start are held here, and
// colours and formatting are shared with the desktop kit (platform/kit_shared.cpp).
#include <cstring>

#include "platform/kit.h"

extern "C" {
// The page's viewport width in CSS pixels.
int web_screen_width();
void web_set_caption(const char* caption);
// Sizes the canvas and loads the font, waiting for it; -1 when the page
// cannot draw (it then says why).
int web_open(int width, int height, KitColor background);
void web_close();
void web_clear();
// Lets the browser show the frame, and waits for the next tick's animation frame.
void web_present();
// Waits while the page is away; -1 once the game cannot go on.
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

struct WebKitSettings {
  int width = 640;
  int height = 480;
  KitColor background = 0xFF000000;
};

WebKitSettings settings;
bool started = false;

}  // namespace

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
  if (web_open(settings.width, settings.height, settings.background) == -1) return -1;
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

int ProcessMessage() {
  return started ? web_pump() : -1;
}

int CheckHitKey(int keyCode) {
  return started && keyCode == kKeyEscape ? web_escape_down() : 0;
}

int GetMouseInput() {
  return started ? web_mouse_buttons() : 0;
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
