// What every real kit does the same way, whatever its platform: colour
// values, formatted text handed on to the kit's own DrawString, the keys
// that play as the mouse buttons, and the buttons kept between pumps.
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "platform/kit.h"
#include "platform/kit_input.h"
#include "platform/kit_keys.h"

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

unsigned GameKeyBit(GameKey key) {
  return 1u << static_cast<unsigned>(key);
}

void PressGameKey(KeyboardButtons& keys, GameKey key, bool isRepeat) {
  if (isRepeat) return;
  keys.held |= GameKeyBit(key);
  keys.pressedInPump |= GameKeyBit(key);
}

void ReleaseGameKey(KeyboardButtons& keys, GameKey key) {
  keys.held &= ~GameKeyBit(key);
}

void StartKeyboardPump(KeyboardButtons& keys) {
  keys.pressedInPump = 0;
}

void KeepGameKeysStillDown(KeyboardButtons& keys, unsigned stillDown) {
  keys.held &= stillDown;
}

int KeyboardMouseButtons(const KeyboardButtons& keys) {
  const unsigned down = keys.held | keys.pressedInPump;
  const unsigned left = GameKeyBit(GameKey::kSpace) | GameKeyBit(GameKey::kEnter);
  return ((down & left) != 0 ? kMouseLeft : 0) |
         ((down & GameKeyBit(GameKey::kR)) != 0 ? kMouseRight : 0);
}

void StartButtonsPump(KitButtons& buttons) {
  buttons.mousePressedInPump = 0;
  buttons.escapePressedInPump = false;
  StartKeyboardPump(buttons.keys);
}

void ButtonsGoAway(KitButtons& buttons) {
  buttons.wasAway = true;
  buttons.escapeDown = false;
  StartButtonsPump(buttons);
}

void ButtonsComeBack(KitButtons& buttons, int pointerHeld, unsigned keysHeld) {
  buttons.mouseButtons &= pointerHeld;
  KeepGameKeysStillDown(buttons.keys, keysHeld);
  buttons.wasAway = false;
}

void MouseButtonEvent(KitButtons& buttons, int button, bool down, bool inUse) {
  if (!down) {
    buttons.mouseButtons &= ~button;
  } else if (inUse) {
    buttons.mouseButtons |= button;
    buttons.mousePressedInPump |= button;
  }
}

void EscapeKeyEvent(KitButtons& buttons, bool down, bool inUse) {
  buttons.escapeDown = down && inUse;
  if (buttons.escapeDown) buttons.escapePressedInPump = true;
}

void GameKeyEvent(KitButtons& buttons, GameKey key, bool down, bool isRepeat, bool inUse) {
  if (!down) {
    ReleaseGameKey(buttons.keys, key);
  } else if (inUse) {
    PressGameKey(buttons.keys, key, isRepeat);
  }
}

int HeldMouseButtons(const KitButtons& buttons) {
  return buttons.mouseButtons | buttons.mousePressedInPump | KeyboardMouseButtons(buttons.keys);
}

int EscapeHeld(const KitButtons& buttons) {
  return buttons.escapeDown || buttons.escapePressedInPump ? 1 : 0;
}
