// The browser kit on its own, for tests/web/kit.test.js: its C++ side
// (platform/web/web_kit.cpp and what it shares with every kit) with this in
// the game's place, which lets the test page call the kit's operations as
// the game would. The calls that wait (the start, a flip, a pump) suspend as
// the game's do; the page makes them with ccall's async option.
#include <emscripten/em_macros.h>

#include <span>
#include <string>
#include <string_view>

#include "platform/kit.h"
#include "platform/web/web_kit.h"

extern "C" {
// Says to the page that the probe's calls can be made (kit_probe_imports.js).
void probe_ready();
}

namespace {

// Says, for each frame shown, how many texts it drew and the first of them.
std::string line;
const char* CountTexts(std::span<const std::string_view> texts) {
  line = std::to_string(texts.size()) + (texts.empty() ? "" : " " + std::string(texts.front()));
  return line.c_str();
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE int probe_start(int width, int height) {
  SetGraphMode(width, height, 32, 60);
  SetBackgroundColor(12, 34, 56);
  return DxLib_Init();
}
EMSCRIPTEN_KEEPALIVE int probe_end() {
  return DxLib_End();
}
EMSCRIPTEN_KEEPALIVE int probe_pump() {
  return ProcessMessage();
}
EMSCRIPTEN_KEEPALIVE int probe_clear() {
  return ClearDrawScreen(nullptr);
}
EMSCRIPTEN_KEEPALIVE int probe_flip() {
  return ScreenFlip();
}
EMSCRIPTEN_KEEPALIVE int probe_buttons() {
  return GetMouseInput();
}
EMSCRIPTEN_KEEPALIVE int probe_key(int keyCode) {
  return CheckHitKey(keyCode);
}
EMSCRIPTEN_KEEPALIVE int probe_window_mode(int windowed) {
  return ChangeWindowMode(windowed);
}
EMSCRIPTEN_KEEPALIVE int probe_text_width(const char* text, int byteLength) {
  return GetDrawStringWidth(text, byteLength, 0);
}
EMSCRIPTEN_KEEPALIVE int probe_draw_text(int x, int y, const char* text, int edgeRed) {
  const KitColor edge = edgeRed < 0 ? 0 : GetColor(edgeRed, 0, 0);
  return DrawString(x, y, text, GetColor(255, 255, 255), edge);
}
EMSCRIPTEN_KEEPALIVE void probe_describe_frames() {
  DescribeFramesWith(CountTexts);
}
}

int main() {
  probe_ready();
  return 0;
}
