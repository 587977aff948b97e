// Window messages and input: Windows' messages, and the gamepads as XInput
// reports them each pump (win32_pads.cpp), mapped onto the fold that every
// kit shares (platform/kit_input.h). The game polls once a frame; while the
// window is not in use the kit holds it in ProcessMessage instead of drawing
// unseen.
#include "platform/win32/win32_kit_state.h"

namespace {

bool IsActive(const KitInput& input) {
  return input.active && !input.minimised;
}

bool IsDown(int virtualKey) {
  return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// What is down now, wherever the pointer is, and what the pads hold.
// GetAsyncKeyState reads the physical buttons; with the buttons swapped, the
// right one is the primary.
ControlSet ControlsDownNow(KitInput& input) {
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const auto bitIf = [](bool down, Control control) { return down ? ControlBit(control) : 0u; };
  return bitIf(IsDown(swapped ? VK_RBUTTON : VK_LBUTTON), Control::kLeftMouseButton) |
         bitIf(IsDown(swapped ? VK_LBUTTON : VK_RBUTTON), Control::kRightMouseButton) |
         bitIf(IsDown(VK_SPACE), Control::kSpace) | bitIf(IsDown(VK_RETURN), Control::kEnter) |
         bitIf(IsDown('R'), Control::kR) | bitIf(IsDown('M'), Control::kM) |
         bitIf(IsDown(VK_ESCAPE), Control::kEscape) | PadsDownNow(input.pads);
}

// By the key's meaning: R is R on any layout. VK_RETURN is either Enter key.
bool ControlForKey(WPARAM virtualKey, Control& control) {
  switch (virtualKey) {
    case VK_SPACE:
      control = Control::kSpace;
      return true;
    case VK_RETURN:
      control = Control::kEnter;
      return true;
    case 'R':
      control = Control::kR;
      return true;
    case 'M':
      control = Control::kM;
      return true;
    case VK_ESCAPE:
      control = Control::kEscape;
      return true;
    default:
      return false;
  }
}

// Bit 30 of a key message's lParam: the key was already down, an auto-repeat.
// GetKeyState: the modifiers as they were when this message was sent.
Press PressOf(LPARAM lParam) {
  if ((static_cast<unsigned long long>(lParam) & (1ull << 30)) != 0) return Press::kAutoRepeat;
  const auto held = [](int virtualKey) { return GetKeyState(virtualKey) < 0; };
  if (held(VK_CONTROL) || held(VK_MENU) || held(VK_LWIN) || held(VK_RWIN)) {
    return Press::kWithCommandKey;
  }
  return Press::kPlain;
}

void HandleKey(KitInput& input, WPARAM virtualKey, LPARAM lParam, bool down) {
  Control control{};
  if (!ControlForKey(virtualKey, control)) return;
  if (down) {
    PressControl(input.fold, control, PressOf(lParam));
  } else {
    ReleaseControl(input.fold, control);
  }
}

void HandleButton(HWND window, KitInput& input, Control button, bool down) {
  if (down) {
    PressControl(input.fold, button);
  } else {
    ReleaseControl(input.fold, button);
  }
  // A release outside the window still reaches it.
  const ControlSet mouse =
      ControlBit(Control::kLeftMouseButton) | ControlBit(Control::kRightMouseButton);
  if ((input.fold.held & mouse) != 0) {
    SetCapture(window);
  } else {
    ReleaseCapture();
  }
}

// Back in use, the buttons and keys down now are asked for: a button's
// down of the click that brought the window back may come after the
// activation, and counts only once let go.
void HandleActivation(HWND window, KitInput& input, WPARAM wParam) {
  const bool wasActive = IsActive(input);
  input.active = LOWORD(wParam) != WA_INACTIVE;
  input.minimised = HIWORD(wParam) != 0;
  if (IsActive(input) == wasActive) return;
  if (!IsActive(input)) {
    GoAway(input.fold);
    return;
  }
  ComeBack(input.fold, ControlsDownNow(input));
  // WM_ACTIVATE is sent, not posted, and GetMessage waits on after a sent
  // message: a posted one wakes the wait in ProcessMessage.
  PostMessageW(window, WM_NULL, 0, 0);
}

void HandleDpiChange(HWND window, WPARAM wParam, LPARAM lParam) {
  KitState& kit = Kit();
  if (!ScaleBackScreen(kit, LOWORD(wParam))) {
    kit.input.closed = true;  // no back screen to draw on at the new scale
    return;
  }
  const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND window) {
  PAINTSTRUCT paint{};
  if (HDC target = BeginPaint(window, &paint)) {
    if (Kit().screen.memory != nullptr) ShowBackScreen(Kit().screen, target);
    EndPaint(window, &paint);
  }
}

void WaitWhileAway(KitInput& input) {
  MSG message{};
  while (!IsActive(input) && !input.closed && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The time away is not frames owed: pacing starts over from now.
  FrameClockRestart();
}

}  // namespace

LRESULT CALLBACK KitWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  KitInput& input = Kit().input;
  switch (message) {
    case WM_CLOSE:
      input.closed = true;  // DxLib_End destroys the window
      return 0;
    case WM_ACTIVATE:
      HandleActivation(window, input, wParam);
      break;
    case WM_MOUSEACTIVATE:
      // The click that brings the window back is not a move in the game.
      return MA_ACTIVATEANDEAT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      HandleButton(window, input, Control::kLeftMouseButton, message == WM_LBUTTONDOWN);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      HandleButton(window, input, Control::kRightMouseButton, message == WM_RBUTTONDOWN);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      HandleKey(input, wParam, lParam, message == WM_KEYDOWN);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // With Alt held: no press, though a key let go counts; the system
      // keeps its own (Alt+F4 closes, Alt+Space opens the window's menu).
      HandleKey(input, wParam, lParam, message == WM_SYSKEYDOWN);
      break;
    case WM_DPICHANGED:
      HandleDpiChange(window, wParam, lParam);
      return 0;
    case WM_DEVICECHANGE:
      // Sent to every window when a device comes or goes: a pad plugged
      // in plays from the next pump on.
      PadsSearchSoon(input.pads);
      break;
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_PAINT:
      Paint(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int ProcessMessage() {
  KitState& kit = Kit();
  if (kit.screen.window == nullptr) return -1;
  KitInput& input = kit.input;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) input.closed = true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (!IsActive(input) && !input.closed) WaitWhileAway(input);
  PadsRead(input);
  EndPump(input.fold);
  SoundMute(IsMuted(input.fold));
  return input.closed ? -1 : 0;
}

int GetMouseInput() {
  return ReadButtons(Kit().input.fold);
}

int CheckHitKey(int keyCode) {
  return ReadKey(Kit().input.fold, keyCode);
}
