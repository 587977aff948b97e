// What every real kit does the same way, whatever its platform: colour
// values and formatted text handed on to the kit's own DrawString. (The
// buttons and keys are folded in kit_input.cpp, the frame clock's ticks
// reckoned in kit_frame_ticks.cpp.)
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "platform/kit.h"

namespace {

constexpr std::size_t kFormattedTextBytes = 256;

}  // namespace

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
