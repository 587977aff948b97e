// Window messages and input. The game polls once a frame; while the window is
// not in use the kit holds it in ProcessMessage instead of drawing unseen.
#include "platform/win32/win32_kit_state.h"

namespace {

bool IsActive(const KitInput& input) {
  return input.active && !input.minimised;
}

bool IsDown(int virtualKey) {
  return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// The buttons down now, wherever the pointer is. GetAsyncKeyState reads the
// physical buttons; with the buttons swapped, the right one is the primary.
int PointerButtonsHeld() {
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  const bool primary = IsDown(swapped ? VK_RBUTTON : VK_LBUTTON);
  const bool secondary = IsDown(swapped ? VK_LBUTTON : VK_RBUTTON);
  return (primary ? kMouseLeft : 0) | (secondary ? kMouseRight : 0);
}

unsigned GameKeysHeld() {
  return (IsDown(VK_SPACE) ? GameKeyBit(GameKey::kSpace) : 0) |
         (IsDown(VK_RETURN) ? GameKeyBit(GameKey::kEnter) : 0) |
         (IsDown('R') ? GameKeyBit(GameKey::kR) : 0);
}

// Back in use: a button or key held since before the window went is still
// held if it is down now; one pressed while away is not a move in the game,
// nor is the click that brought the window back, whose button-down may come
// after the activation.
void Reactivate(KitInput& input) {
  const int held = PointerButtonsHeld();
  ButtonsComeBack(input.buttons, held, GameKeysHeld());
  input.buttonsPressedWhileAway = held & ~input.buttons.mouseButtons;
}

// By the key's meaning: R is R on any layout. VK_RETURN is either Enter key.
bool GameKeyFor(WPARAM virtualKey, GameKey& key) {
  switch (virtualKey) {
    case VK_SPACE:
      key = GameKey::kSpace;
      return true;
    case VK_RETURN:
      key = GameKey::kEnter;
      return true;
    case 'R':
      key = GameKey::kR;
      return true;
    default:
      return false;
  }
}

// Bit 30 of a key message's lParam: the key was already down, an auto-repeat.
bool IsAutoRepeat(LPARAM lParam) {
  return (static_cast<unsigned long long>(lParam) & (1ull << 30)) != 0;
}

void HandleKey(KitInput& input, WPARAM virtualKey, LPARAM lParam, bool down) {
  GameKey key{};
  if (virtualKey == VK_ESCAPE) {
    EscapeKeyEvent(input.buttons, down, IsActive(input));
  } else if (GameKeyFor(virtualKey, key)) {
    GameKeyEvent(input.buttons, key, down, IsAutoRepeat(lParam), IsActive(input));
  }
}

void HandleButton(HWND window, KitInput& input, int button, bool down) {
  const bool inUse = IsActive(input) && (input.buttonsPressedWhileAway & button) == 0;
  MouseButtonEvent(input.buttons, button, down, inUse);
  if (!down) input.buttonsPressedWhileAway &= ~button;
  // A release outside the window still reaches it.
  if (input.buttons.mouseButtons != 0) {
    SetCapture(window);
  } else {
    ReleaseCapture();
  }
}

void HandleActivation(HWND window, KitInput& input, WPARAM wParam) {
  input.active = LOWORD(wParam) != WA_INACTIVE;
  input.minimised = HIWORD(wParam) != 0;
  if (!IsActive(input)) {
    ButtonsGoAway(input.buttons);
  } else {
    // WM_ACTIVATE is sent, not posted, and GetMessage waits on after a sent
    // message: a posted one wakes the wait in ProcessMessage.
    PostMessageW(window, WM_NULL, 0, 0);
  }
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

// A button or key let go. The game asks for the buttons once a frame, and a
// frame late on a busy machine can find a release and the next press both
// waiting: the pump ends at the release, so that the game sees the button up
// for a frame and the press as a fresh one in the next.
bool IsLetGo(UINT message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_KEYUP;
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
      HandleButton(window, input, kMouseLeft, message == WM_LBUTTONDOWN);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      HandleButton(window, input, kMouseRight, message == WM_RBUTTONDOWN);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      HandleKey(input, wParam, lParam, message == WM_KEYDOWN);
      return 0;
    case WM_DPICHANGED:
      HandleDpiChange(window, wParam, lParam);
      return 0;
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
  StartButtonsPump(input.buttons);
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) input.closed = true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (IsLetGo(message.message)) break;
  }
  if (!IsActive(input) && !input.closed) WaitWhileAway(input);
  if (input.buttons.wasAway && IsActive(input)) Reactivate(input);
  return input.closed ? -1 : 0;
}

int GetMouseInput() {
  return HeldMouseButtons(Kit().input.buttons);
}

int CheckHitKey(int keyCode) {
  return keyCode == kKeyEscape ? EscapeHeld(Kit().input.buttons) : 0;
}
