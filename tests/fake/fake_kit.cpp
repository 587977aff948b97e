/*
 * Implements the kit's functions as fakes that append their name, arguments and text to a single
 * log and answer from one shared Kit object, so a test can read back what a program drew, played
 * or set. Reset puts a fresh Kit in place and loads the input for frame 0. The program's calls
 * then read that input until ProcessMessage moves the frame counter on and loads the next entry.
 * CallsNamed and CallsInFrame return filtered copies of the log in call order, so a result stays
 * valid after a later Reset.
 */
#include "fake_kit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fake {

namespace {
Kit theKit;

// Stamps the entry with the current frame and returns a constant 0, so a fake with no result of
// its own can log and return in one statement.
int Log(std::string op, std::vector<long long> args = {}, std::string text = {}) {
  theKit.calls.push_back(Call{std::move(op), std::move(args), std::move(text), theKit.frame});
  return 0;
}

void LoadInputForFrame() {
  if (theKit.script.empty()) return;  // tests that drive GameStep set `input` themselves
  const auto index = static_cast<size_t>(theKit.frame);
  // With a two-entry script, frames 0 and 1 use the entries and frame 2 gets a closed window, on
  // which ProcessMessage returns -1.
  theKit.input = index < theKit.script.size() ? theKit.script[index] : FrameInput{.closed = true};
}
}  // namespace

Kit& kit() {
  return theKit;
}

void Reset(std::vector<FrameInput> script) {
  theKit = Kit{};
  // Set after the fresh Kit is assigned, which would otherwise wipe it; the frame is 0 by then, so
  // script[0] is loaded.
  theKit.script = std::move(script);
  LoadInputForFrame();
}

std::vector<Call> CallsNamed(const std::string& op) {
  std::vector<Call> found;
  for (const Call& call : theKit.calls) {
    if (call.op == op) found.push_back(call);
  }
  return found;
}

std::vector<Call> CallsInFrame(int frame) {
  std::vector<Call> found;
  for (const Call& call : theKit.calls) {
    if (call.frame == frame) found.push_back(call);
  }
  return found;
}

KitColor ColorOf(int red, int green, int blue) {
  // ColorOf(255, 0, 0) gives 0xFFFF0000: the top byte is always set.
  return 0xFF000000u | static_cast<KitColor>(red) << 16 | static_cast<KitColor>(green) << 8 |
         static_cast<KitColor>(blue);
}

}  // namespace fake

using fake::Log;
using fake::theKit;

int GetPrimaryScreenWidth() {
  Log("GetPrimaryScreenWidth");
  return theKit.screenWidth;
}
int SetGraphMode(int width, int height, int colorBits, int refreshRate) {
  return Log("SetGraphMode", {width, height, colorBits, refreshRate});
}
int ChangeWindowMode(int windowed) {
  return Log("ChangeWindowMode", {windowed});
}
int SetOutApplicationLogValidFlag(int enabled) {
  return Log("SetOutApplicationLogValidFlag", {enabled});
}
int SetMainWindowText(const char* caption) {
  return Log("SetMainWindowText", {}, caption);
}
int SetBackgroundColor(int red, int green, int blue) {
  return Log("SetBackgroundColor", {red, green, blue});
}
int DxLib_Init() {
  Log("DxLib_Init");
  return theKit.initResult;
}
int DxLib_End() {
  return Log("DxLib_End");
}
int SetDrawScreen(int screen) {
  return Log("SetDrawScreen", {screen});
}
int SetDrawMode(int mode) {
  return Log("SetDrawMode", {mode});
}
int ClearDrawScreen(const void* clipRect) {
  return Log("ClearDrawScreen", {clipRect == nullptr ? 0 : 1});
}
int ScreenFlip() {
  return Log("ScreenFlip");
}
// The end of a frame: a closed window ends here; otherwise the next frame's input arrives.
int ProcessMessage() {
  // Logged before the counter moves, so the call counts towards the frame it ends.
  Log("ProcessMessage");
  if (theKit.input.closed) return -1;
  ++theKit.frame;
  fake::LoadInputForFrame();
  return theKit.processMessageResult;
}
int CheckHitKey(int keyCode) {
  Log("CheckHitKey", {keyCode});
  return keyCode == kKeyEscape && theKit.input.escape ? 1 : 0;
}
int GetMouseInput() {
  Log("GetMouseInput");
  return theKit.input.mouse;
}
int LoadSoundMem(const char* path, int bufferCount, int unused) {
  Log("LoadSoundMem", {bufferCount, unused}, path);
  return theKit.nextSoundHandle++;
}
int PlaySoundMem(int handle, int playType, int fromStart) {
  return Log("PlaySoundMem", {handle, playType, fromStart});
}
KitColor GetColor(int red, int green, int blue) {
  Log("GetColor", {red, green, blue});
  return fake::ColorOf(red, green, blue);
}
int GetDrawStringWidth(const char* text, int byteLength, int vertical) {
  // The text is cut by byteLength, so it needs no terminator there.
  Log("GetDrawStringWidth", {byteLength, vertical},
      std::string(text, static_cast<size_t>(byteLength)));
  return byteLength * fake::kPixelsPerByte;
}
int DrawString(int x, int y, const char* text, KitColor color, KitColor edgeColor) {
  return Log("DrawString", {x, y, color, edgeColor}, text);
}
int DrawFormatString(int x, int y, KitColor color, const char* format, ...) {
  char formatted[256];
  va_list values;
  va_start(values, format);
  // Text longer than 255 bytes is cut to fit and still terminated.
  std::vsnprintf(formatted, sizeof formatted, format, values);
  va_end(values);
  return Log("DrawFormatString", {x, y, color}, formatted);
}
int DrawLine(int x1, int y1, int x2, int y2, KitColor color, int thickness) {
  return Log("DrawLine", {x1, y1, x2, y2, color, thickness});
}
