// A recording stand-in for the kit: input is scripted per frame, and every
// call the program makes is logged, so any frame can be checked without a window.
#pragma once

#include <string>
#include <vector>

#include "platform/kit.h"

namespace fake {

// What the player does during one frame.
struct FrameInput {
  int mouse = 0;        // kMouseLeft | kMouseRight bits held
  bool escape = false;  // Escape held
  bool closed = false;  // the window has been closed
};

// One logged kit call. `args` holds the integer arguments in order; `text`
// holds the string argument (for DrawFormatString: the formatted result).
struct Call {
  std::string op;
  std::vector<long long> args;
  std::string text;
  int frame = 0;  // the frame it was made in: ProcessMessage ends each frame
};

struct Kit {
  int screenWidth = 1366;
  int initResult = 0;  // what DxLib_Init returns
  int processMessageResult = 0;
  // Input during frame i: what GameStep reads, what the Escape check after the
  // flip sees and whether ProcessMessage then reports the window closed. Past
  // its end the window is closed. Left empty, tests set `input` themselves.
  std::vector<FrameInput> script;
  FrameInput input;  // this frame's input
  int frame = 0;
  int nextSoundHandle = 100;
  std::vector<Call> calls;
};

// The one fake kit; Reset() gives a fresh one with `script` loaded.
Kit& kit();
void Reset(std::vector<FrameInput> script = {});

// Width the fake gives every text: 10 pixels a byte, so tests can reckon with it.
inline constexpr int kPixelsPerByte = 10;

// The calls named `op`; the calls made in frame `frame`.
std::vector<Call> CallsNamed(const std::string& op);
std::vector<Call> CallsInFrame(int frame);

// Colour value the fake GetColor gives (the same encoding as the real kit).
KitColor ColorOf(int red, int green, int blue);

}  // namespace fake
