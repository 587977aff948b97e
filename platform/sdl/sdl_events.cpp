// Window events and input. The game polls once a frame; while the window is
// not in use the kit holds it in ProcessMessage instead of drawing unseen.
#include "platform/sdl/sdl_frame_clock.h"
#include "platform/sdl/sdl_kit_state.h"

namespace {

bool IsActive(const KitInput& input) {
  return input.hasFocus && input.visible;
}

// A button held as the window goes out of use stays held: a charge resumes
// where it stopped. Its release may happen where the window never hears of
// it, so the display server is asked again on the way back. Escape is let go.
void Deactivate(KitInput& input) {
  input.wasAway = true;
  input.escapeDown = false;
  input.mousePressedInPump = 0;
  input.escapePressedInPump = false;
  StartKeyboardPump(input.keys);
}

int MouseButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return kMouseRight;
    default:
      return 0;
  }
}

// The buttons the display server says are down now, wherever the pointer is.
int PointerButtonsHeld(const KitInput& input) {
  if (input.pointerButtonsForTests >= 0) return input.pointerButtonsForTests;
  const Uint32 held = SDL_GetGlobalMouseState(nullptr, nullptr);
  return ((held & SDL_BUTTON_LMASK) != 0 ? kMouseLeft : 0) |
         ((held & SDL_BUTTON_RMASK) != 0 ? kMouseRight : 0);
}

// The game's keys that SDL says are down now.
unsigned GameKeysHeld(const KitInput& input) {
  if (input.gameKeysForTests >= 0) return static_cast<unsigned>(input.gameKeysForTests);
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  const auto down = [state](SDL_Keycode key) { return state[SDL_GetScancodeFromKey(key)] != 0; };
  return (down(SDLK_SPACE) ? GameKeyBit(GameKey::kSpace) : 0) |
         (down(SDLK_RETURN) || down(SDLK_KP_ENTER) ? GameKeyBit(GameKey::kEnter) : 0) |
         (down(SDLK_r) ? GameKeyBit(GameKey::kR) : 0);
}

// Back in use: a button or key held since before the window went is still
// held if it is down now; one pressed while away (the click that brought the
// window back, say) is not a move in the game.
void Reactivate(KitInput& input) {
  input.mouseButtons &= PointerButtonsHeld(input);
  KeepGameKeysStillDown(input.keys, GameKeysHeld(input));
  input.wasAway = false;
}

// By the key's meaning, not its place: R is R on any layout.
bool GameKeyFor(SDL_Keycode code, GameKey& key) {
  switch (code) {
    case SDLK_SPACE:
      key = GameKey::kSpace;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = GameKey::kEnter;
      return true;
    case SDLK_r:
      key = GameKey::kR;
      return true;
    default:
      return false;
  }
}

void HandleKey(KitInput& input, const SDL_KeyboardEvent& event) {
  const bool down = event.type == SDL_KEYDOWN;
  if (event.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    input.escapeDown = down && IsActive(input);
    if (input.escapeDown) input.escapePressedInPump = true;
    return;
  }
  GameKey key{};
  if (!GameKeyFor(event.keysym.sym, key)) return;
  if (!down) {
    ReleaseGameKey(input.keys, key);
  } else if (IsActive(input)) {
    PressGameKey(input.keys, key, event.repeat != 0);
  }
}

void HandleWindowEvent(KitInput& input, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input.closed = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      input.hasFocus = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input.hasFocus = false;
      Deactivate(input);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      input.visible = false;
      Deactivate(input);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      input.visible = true;
      break;
    default:
      break;
  }
}

void HandleEvent(KitInput& input, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      input.closed = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(input, event.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A click that only brings the window back is not a move in the game.
      if (IsActive(input)) {
        input.mouseButtons |= MouseButtonBit(event.button.button);
        input.mousePressedInPump |= MouseButtonBit(event.button.button);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      input.mouseButtons &= ~MouseButtonBit(event.button.button);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(input, event.key);
      break;
    default:
      break;
  }
}

}  // namespace

int ProcessMessage() {
  KitState& kit = Kit();
  if (kit.window == nullptr) return -1;
  KitInput& input = kit.input;
  input.mousePressedInPump = 0;
  input.escapePressedInPump = false;
  StartKeyboardPump(input.keys);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleEvent(input, event);
  if (!IsActive(input) && !input.closed) {
    // SDL_WaitEvent sleeps between events; nothing runs while the player is away.
    while (!IsActive(input) && !input.closed && SDL_WaitEvent(&event) != 0) {
      HandleEvent(input, event);
    }
    // The time away is not frames owed: pacing starts over from now.
    FrameClockRestart();
  }
  if (input.wasAway && IsActive(input)) Reactivate(input);
  return input.closed ? -1 : 0;
}

int GetMouseInput() {
  const KitInput& input = Kit().input;
  return input.mouseButtons | input.mousePressedInPump | KeyboardMouseButtons(input.keys);
}

int CheckHitKey(int keyCode) {
  const KitInput& input = Kit().input;
  return keyCode == kKeyEscape && (input.escapeDown || input.escapePressedInPump) ? 1 : 0;
}
