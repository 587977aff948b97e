// What every real kit does the same way, whatever its platform: the window
// mode, colour values, and text on top of the kit's own drawing and
// measuring (kit_text.h). (The buttons and keys are folded in kit_input.cpp,
// the frame clock's ticks reckoned in kit_frame_ticks.cpp.)
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/kit.h"
#include "platform/kit_text.h"

namespace {

constexpr std::size_t kFormattedTextBytes = 256;

// An edge is the text in the edge colour drawn one pixel off in every direction.
struct Offset {
  int x, y;
};
constexpr std::array<Offset, 8> kEdgeOffsets = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

}  // namespace

// A page can go full screen only from a player's gesture, never at the
// start, and the game asks for a window: every kit opens one.
int ChangeWindowMode(int windowed) {
  return windowed != 0 ? 0 : -1;
}

// 0xAARRGGBB, opaque.
KitColor GetColor(int red, int green, int blue) {
  const auto channel = [](int value) { return static_cast<KitColor>(value & 0xFF); };
  return 0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

int DrawFormatString(int x, int y, KitColor color, const char* format, ...) {
  if (format == nullptr) return -1;
  std::array<char, kFormattedTextBytes> text{};
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  return DrawString(x, y, text.data(), color, 0);
}

int DrawString(int x, int y, const char* text, KitColor color, KitColor edgeColor) {
  if (text == nullptr) return -1;
  if (edgeColor != 0) {
    for (const Offset offset : kEdgeOffsets)
      KitDrawText(x + offset.x, y + offset.y, text, edgeColor);
  }
  return KitDrawText(x, y, text, color);
}

// A text shorter than byteLength is measured to its end, never past it.
int GetDrawStringWidth(const char* text, int byteLength, int /*vertical*/) {
  if (text == nullptr || byteLength < 0) return -1;
  return KitTextWidth(text, strnlen(text, static_cast<std::size_t>(byteLength)));
}
