// Window events and input: SDL's events mapped onto the fold that every kit
// shares (platform/kit_input.h). The game polls once a frame; while the
// window is not in use the kit holds it in ProcessMessage instead of drawing
// unseen.
#include "platform/sdl/sdl_frame_clock.h"
#include "platform/sdl/sdl_kit_state.h"

namespace {

bool IsActive(const KitInput& input) {
  return input.hasFocus && input.visible;
}

bool ControlForButton(Uint8 button, Control& control) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      control = Control::kLeftMouseButton;
      return true;
    case SDL_BUTTON_RIGHT:
      control = Control::kRightMouseButton;
      return true;
    default:
      return false;
  }
}

// By the key's meaning, not its place: R is R on any layout. Escape by its
// place, which every layout has.
bool ControlForKey(const SDL_Keysym& key, Control& control) {
  if (key.scancode == SDL_SCANCODE_ESCAPE) {
    control = Control::kEscape;
    return true;
  }
  switch (key.sym) {
    case SDLK_SPACE:
      control = Control::kSpace;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      control = Control::kEnter;
      return true;
    case SDLK_r:
      control = Control::kR;
      return true;
    default:
      return false;
  }
}

// What the display server says is down now, wherever the pointer is, and
// the game's keys SDL says are down.
ControlSet ControlsDownNow(const KitInput& input) {
  if (input.controlsDownForTests >= 0) return static_cast<ControlSet>(input.controlsDownForTests);
  const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const auto key = [keys](SDL_Keycode code) { return keys[SDL_GetScancodeFromKey(code)] != 0; };
  const auto bitIf = [](bool down, Control control) { return down ? ControlBit(control) : 0u; };
  return bitIf((buttons & SDL_BUTTON_LMASK) != 0, Control::kLeftMouseButton) |
         bitIf((buttons & SDL_BUTTON_RMASK) != 0, Control::kRightMouseButton) |
         bitIf(key(SDLK_SPACE), Control::kSpace) |
         bitIf(key(SDLK_RETURN) || key(SDLK_KP_ENTER), Control::kEnter) |
         bitIf(key(SDLK_r), Control::kR) | bitIf(keys[SDL_SCANCODE_ESCAPE] != 0, Control::kEscape);
}

Press PressOf(const SDL_KeyboardEvent& event) {
  if (event.repeat != 0) return Press::kAutoRepeat;
  if ((event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return Press::kWithCommandKey;
  return Press::kPlain;
}

void HandleKey(KitInput& input, const SDL_KeyboardEvent& event) {
  Control control{};
  if (!ControlForKey(event.keysym, control)) return;
  if (event.type == SDL_KEYDOWN) {
    PressControl(input.fold, control, PressOf(event));
  } else {
    ReleaseControl(input.fold, control);
  }
}

void HandleButton(KitInput& input, const SDL_MouseButtonEvent& event) {
  Control control{};
  if (!ControlForButton(event.button, control)) return;
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    PressControl(input.fold, control);
  } else {
    ReleaseControl(input.fold, control);
  }
}

void HandleWindowEvent(KitInput& input, const SDL_WindowEvent& event) {
  const bool wasActive = IsActive(input);
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input.closed = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      input.hasFocus = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input.hasFocus = false;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
      input.visible = false;
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      input.visible = true;
      break;
    default:
      break;
  }
  if (IsActive(input) == wasActive) return;
  if (IsActive(input)) {
    ComeBack(input.fold, ControlsDownNow(input));
  } else {
    GoAway(input.fold);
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
      HandleButton(input, event.button);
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
  EndPump(input.fold);
  return input.closed ? -1 : 0;
}

int GetMouseInput() {
  return ReadButtons(Kit().input.fold);
}

int CheckHitKey(int keyCode) {
  return ReadKey(Kit().input.fold, keyCode);
}
