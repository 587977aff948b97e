// Window events and input. The game polls once a frame; while the window is
// not in use the kit holds it in ProcessMessage instead of drawing unseen.
#include "platform/sdl/sdl_frame_clock.h"
#include "platform/sdl/sdl_kit_state.h"

namespace {

bool IsActive(const KitInput& input) {
  return input.hasFocus && input.visible;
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
  ButtonsComeBack(input.buttons, PointerButtonsHeld(input), GameKeysHeld(input));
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
  GameKey key{};
  if (event.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    EscapeKeyEvent(input.buttons, down, IsActive(input));
  } else if (GameKeyFor(event.keysym.sym, key)) {
    GameKeyEvent(input.buttons, key, down, event.repeat != 0, IsActive(input));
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
      ButtonsGoAway(input.buttons);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      input.visible = false;
      ButtonsGoAway(input.buttons);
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
    case SDL_MOUSEBUTTONUP:
      // A click that only brings the window back is not a move in the game.
      MouseButtonEvent(input.buttons, MouseButtonBit(event.button.button),
                       event.type == SDL_MOUSEBUTTONDOWN, IsActive(input));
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
  StartButtonsPump(input.buttons);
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
  if (input.buttons.wasAway && IsActive(input)) Reactivate(input);
  return input.closed ? -1 : 0;
}

int GetMouseInput() {
  return HeldMouseButtons(Kit().input.buttons);
}

int CheckHitKey(int keyCode) {
  return keyCode == kKeyEscape ? EscapeHeld(Kit().input.buttons) : 0;
}
