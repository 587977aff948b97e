// The keyboard as the game's two buttons, the same in every kit: Space and
// Enter are the left button (held to charge, let go to jump, tapped to leave
// the title), R is the right one (back to Ready). Each kit turns its own key
// codes into a GameKey and hands on every press and release; GetMouseInput
// then reports the buttons the keys hold beside the mouse's own.
#pragma once

enum class GameKey { kSpace, kEnter, kR };

struct KeyboardButtons {
  unsigned held = 0;           // keys down now, one bit per GameKey
  unsigned pressedInPump = 0;  // went down during the last pump, even if up again
};

// A key's auto-repeat (isRepeat) is never a new press, not even of a key held
// down since before the window was in use.
void PressGameKey(KeyboardButtons& keys, GameKey key, bool isRepeat);
void ReleaseGameKey(KeyboardButtons& keys, GameKey key);
// At the start of each pump: the presses of the last one have been seen.
void StartKeyboardPump(KeyboardButtons& keys);
// The window is back in use: keys let go while it was away are let go here.
// stillDown has a bit per GameKey (GameKeyBit), as the platform reports them now.
void KeepGameKeysStillDown(KeyboardButtons& keys, unsigned stillDown);
unsigned GameKeyBit(GameKey key);
// kMouseLeft | kMouseRight: the buttons the keys hold, or pressed in the last pump.
int KeyboardMouseButtons(const KeyboardButtons& keys);
