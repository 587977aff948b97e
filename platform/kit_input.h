// The player's buttons and keys as every kit keeps them between pumps, and
// how they change on the platform's events: a press counts only while the
// window is in use, one shorter than a frame is still seen for a frame, and a
// button held while the window is away stays held only if it is still down
// when the window is back. Each kit feeds it its own events.
#pragma once

#include "platform/kit_keys.h"

struct KitButtons {
  // kMouseLeft | kMouseRight, as seen in events. While the window is out of
  // use: the buttons held when it went, less those seen released since.
  int mouseButtons = 0;
  bool escapeDown = false;
  // Pressed during the last pump, even if released again within it.
  int mousePressedInPump = 0;
  bool escapePressedInPump = false;
  KeyboardButtons keys;  // Space, Enter and R, which play as the buttons
  // The window went out of use since the buttons were last asked for: the
  // ones held then are asked again once it is back.
  bool wasAway = false;
};

// At the start of each pump: its presses have been seen.
void StartButtonsPump(KitButtons& buttons);
// The window goes out of use: held buttons stay held, Escape is let go.
void ButtonsGoAway(KitButtons& buttons);
// The window is back: of what was held, only what the platform says is still
// down (pointerHeld: kMouse* bits; keysHeld: GameKeyBit bits) stays held.
void ButtonsComeBack(KitButtons& buttons, int pointerHeld, unsigned keysHeld);

// Events, with whether the window is in use now.
void MouseButtonEvent(KitButtons& buttons, int button, bool down, bool inUse);
void EscapeKeyEvent(KitButtons& buttons, bool down, bool inUse);
void GameKeyEvent(KitButtons& buttons, GameKey key, bool down, bool isRepeat, bool inUse);

// What GetMouseInput and CheckHitKey report.
int HeldMouseButtons(const KitButtons& buttons);
int EscapeHeld(const KitButtons& buttons);
