// Window events and input: SDL's events, the gamepads' (SDL's game
// controllers) among them, mapped onto the fold that every kit shares
// (platform/kit_input.h). The game polls once a frame; while the window is
// not in use the kit holds it in ProcessMessage instead of drawing unseen.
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
    case SDLK_m:
      control = Control::kM;
      return true;
    default:
      return false;
  }
}

ControlSet BitIf(bool down, Control control) {
  return down ? ControlBit(control) : 0u;
}

// --- Gamepads. SDL names a controller's buttons by their place on an Xbox
// pad (and, with its button labels off, on any other): A is the South one.

ControlSet PadButtonsDown(SDL_GameController* controller) {
  const auto held = [controller](SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
  };
  return BitIf(held(SDL_CONTROLLER_BUTTON_A), Control::kPadSouth) |
         BitIf(held(SDL_CONTROLLER_BUTTON_B), Control::kPadEast);
}

// The fold holds what any pad connected holds.
void FoldPads(KitInput& input) {
  ControlSet down = 0;
  for (const KitPad& pad : input.pads) down |= pad.down;
  SetControls(input.fold, kPadControls, down);
}

KitPad* PadOf(KitInput& input, SDL_JoystickID id) {
  for (KitPad& pad : input.pads) {
    if (pad.controller != nullptr && pad.id == id) return &pad;
  }
  return nullptr;
}

// A pad plugged in (or there at the start) plays at once, with whatever it
// holds; one more than the kit has room for is left alone.
void AddPad(KitInput& input, int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (PadOf(input, id) != nullptr) return;
  for (KitPad& pad : input.pads) {
    if (pad.controller != nullptr) continue;
    pad.controller = SDL_GameControllerOpen(deviceIndex);
    if (pad.controller == nullptr) return;
    pad.id = id;
    pad.down = PadButtonsDown(pad.controller);
    FoldPads(input);
    return;
  }
}

// A pad pulled out lets go of what it held.
void RemovePad(KitInput& input, SDL_JoystickID id) {
  KitPad* pad = PadOf(input, id);
  if (pad == nullptr) return;
  SDL_GameControllerClose(pad->controller);
  *pad = KitPad{};
  FoldPads(input);
}

void HandlePadButton(KitInput& input, const SDL_ControllerButtonEvent& event) {
  KitPad* pad = PadOf(input, event.which);
  if (pad == nullptr) return;
  const bool south = event.button == SDL_CONTROLLER_BUTTON_A;
  if (!south && event.button != SDL_CONTROLLER_BUTTON_B) return;
  const ControlSet bit = ControlBit(south ? Control::kPadSouth : Control::kPadEast);
  pad->down = event.state == SDL_PRESSED ? pad->down | bit : pad->down & ~bit;
  FoldPads(input);
}

// What every pad holds now, as SDL says.
ControlSet PadsDownNow(KitInput& input) {
  ControlSet down = 0;
  for (KitPad& pad : input.pads) {
    if (pad.controller == nullptr) continue;
    pad.down = PadButtonsDown(pad.controller);
    down |= pad.down;
  }
  return down;
}

// What the display server says is down now, wherever the pointer is, the
// game's keys SDL says are down, and the pads' buttons.
ControlSet ControlsDownNow(KitInput& input) {
  if (input.controlsDownForTests >= 0) {
    return static_cast<ControlSet>(input.controlsDownForTests) | PadsDownNow(input);
  }
  const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const auto key = [keys](SDL_Keycode code) { return keys[SDL_GetScancodeFromKey(code)] != 0; };
  return BitIf((buttons & SDL_BUTTON_LMASK) != 0, Control::kLeftMouseButton) |
         BitIf((buttons & SDL_BUTTON_RMASK) != 0, Control::kRightMouseButton) |
         BitIf(key(SDLK_SPACE), Control::kSpace) |
         BitIf(key(SDLK_RETURN) || key(SDLK_KP_ENTER), Control::kEnter) |
         BitIf(key(SDLK_r), Control::kR) | BitIf(key(SDLK_m), Control::kM) |
         BitIf(keys[SDL_SCANCODE_ESCAPE] != 0, Control::kEscape) | PadsDownNow(input);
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
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(input, event.cdevice.which);  // a device index
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(input, event.cdevice.which);  // an instance id
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      HandlePadButton(input, event.cbutton);
      break;
    default:
      break;
  }
}

// Started at the first pump, once the first frame is shown: SDL reads its
// database of controllers as it starts them, which the start need not wait
// for. The pads it finds come as devices added, as those plugged in later
// do. Their events come while the window is away too, so that a release
// there is heard; the fold counts no press meanwhile. By place, not label:
// on a Nintendo pad too the South button is the left one. Without them the
// kit plays on.
void PadsOpen(KitInput& input) {
  input.padsOpened = true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) KitReport("no gamepads", SDL_GetError());
}

}  // namespace

int ProcessMessage() {
  KitState& kit = Kit();
  if (kit.window == nullptr) return -1;
  KitInput& input = kit.input;
  if (!input.padsOpened) PadsOpen(input);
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
  SoundMute(kit, IsMuted(input.fold));
  return input.closed ? -1 : 0;
}

void PadsClose(KitState& kit) {
  for (KitPad& pad : kit.input.pads) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    pad = KitPad{};
  }
}

int GetMouseInput() {
  return ReadButtons(Kit().input.fold);
}

int CheckHitKey(int keyCode) {
  return ReadKey(Kit().input.fold, keyCode);
}
