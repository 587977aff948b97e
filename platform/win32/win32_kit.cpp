// The kit's start and end, its settings and the frame: the window, the back
// screen at the display's scale, clearing, presenting and lines. Text, sound,
// events and the frame clock have files of their own.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/win32_kit_state.h"
#include "platform/win32/win32_resources.h"

namespace {

constexpr int kLargestWindowSide = 16384;
constexpr wchar_t kWindowClass[] = L"QuimblerooWindow";
// A window of fixed size: no resizing border, no maximise box.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

KitState kitState;

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = KitWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(QUIMBLEROO_ICON_ID));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(QUIMBLEROO_ICON_ID), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = kWindowClass;
  // No background brush: every paint copies the whole back screen.
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The window's outer size for a drawing area of the back screen's size.
SIZE OuterSize(const KitScreen& screen, UINT dpi) {
  RECT rect{0, 0, screen.pixelWidth, screen.pixelHeight};
  AdjustWindowRectExForDpi(&rect, kWindowStyle, FALSE, 0, dpi);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void ReleaseBackScreen(KitScreen& screen) {
  if (screen.memory != nullptr) {
    SelectObject(screen.memory, screen.bitmapBefore);
    DeleteDC(screen.memory);
  }
  if (screen.bitmap != nullptr) DeleteObject(screen.bitmap);
  screen.memory = nullptr;
  screen.bitmap = nullptr;
}

// A back screen of the game's size at this many dots per inch (96 is 100 %).
bool MakeBackScreen(KitState& kit, UINT dpi) {
  KitScreen& screen = kit.screen;
  ReleaseBackScreen(screen);
  screen.dpi = static_cast<int>(dpi);
  screen.pixelWidth = ScaledToScreen(screen, kit.settings.width);
  screen.pixelHeight = ScaledToScreen(screen, kit.settings.height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = screen.pixelWidth;
  info.bmiHeader.biHeight = -screen.pixelHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  screen.memory = CreateCompatibleDC(nullptr);
  screen.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (screen.memory == nullptr || screen.bitmap == nullptr) {
    ReleaseBackScreen(screen);
    return false;
  }
  screen.bitmapBefore = SelectObject(screen.memory, screen.bitmap);
  SetBkMode(screen.memory, TRANSPARENT);
  return true;
}

// The primary display may have taken another scale since the session began
// (the system's scale is the one at sign-in): the window's own one counts.
bool FitToWindowScale(KitState& kit, UINT dpiUsed) {
  const UINT windowDpi = GetDpiForWindow(kit.screen.window);
  if (windowDpi == 0 || windowDpi == dpiUsed) return true;
  if (!MakeBackScreen(kit, windowDpi)) return false;
  const SIZE outer = OuterSize(kit.screen, windowDpi);
  SetWindowPos(kit.screen.window, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool OpenWindow(KitState& kit) {
  const KitSettings& settings = kit.settings;
  if (settings.width <= 0 || settings.height <= 0 || settings.width > kLargestWindowSide ||
      settings.height > kLargestWindowSide) {
    KitReportStartFailure("The window cannot have the size the game asks for.");
    return false;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance)) {
    KitReportStartFailure("The window class cannot be registered.");
    return false;
  }
  // The window opens on the primary display, at that display's scale.
  const UINT dpi = GetDpiForSystem();
  if (!MakeBackScreen(kit, dpi)) {
    KitReportStartFailure("There is no memory for the back screen.");
    return false;
  }
  const SIZE outer = OuterSize(kit.screen, dpi);
  const int left = std::max(LONG{0}, (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2);
  const int top = std::max(LONG{0}, (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2);
  kit.screen.window = CreateWindowExW(0, kWindowClass, settings.caption.c_str(), kWindowStyle, left,
                                      top, outer.cx, outer.cy, nullptr, nullptr, instance, nullptr);
  if (kit.screen.window == nullptr) {
    KitReportStartFailure("The window cannot be opened.");
    return false;
  }
  if (!FitToWindowScale(kit, dpi)) {
    KitReportStartFailure("There is no memory for the back screen.");
    return false;
  }
  ShowWindow(kit.screen.window, SW_SHOW);
  SetForegroundWindow(kit.screen.window);
  return true;
}

void FillBox(KitScreen& screen, int left, int top, int right, int bottom, KitColor color) {
  const RECT box{ScaledToScreen(screen, left), ScaledToScreen(screen, top),
                 ScaledToScreen(screen, right), ScaledToScreen(screen, bottom)};
  SetDCBrushColor(screen.memory, ToColorRef(color));
  FillRect(screen.memory, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

KitState& Kit() {
  return kitState;
}

std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::span<const std::uint8_t> LinkedData(const wchar_t* name) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, name, RT_RCDATA);
  if (found == nullptr) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const auto* data =
      static_cast<const std::uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  if (data == nullptr) return {};
  return {data, SizeofResource(module, found)};
}

void KitReportStartFailure(const char* what) {
  std::fprintf(stderr, "quimbleroo: %s\n", what);
  MessageBoxW(nullptr, Utf16(what).c_str(), L"Quimbleroo", MB_OK | MB_ICONERROR);
}

int ScaledToScreen(const KitScreen& screen, int gamePixels) {
  return MulDiv(gamePixels, screen.dpi, USER_DEFAULT_SCREEN_DPI);
}

int ScaledToGame(const KitScreen& screen, int screenPixels) {
  return MulDiv(screenPixels, USER_DEFAULT_SCREEN_DPI, screen.dpi);
}

// In the game's pixels: the display's width at its scale, so that the window
// keeps the game's layout on a display at 150 % or 200 %.
int GetPrimaryScreenWidth() {
  return MulDiv(GetSystemMetrics(SM_CXSCREEN), USER_DEFAULT_SCREEN_DPI,
                static_cast<int>(GetDpiForSystem()));
}

int SetGraphMode(int width, int height, int /*colorBits*/, int /*refreshRate*/) {
  Kit().settings.width = width;
  Kit().settings.height = height;
  return 0;
}

// The kit never writes a log file, so there is nothing to switch off.
int SetOutApplicationLogValidFlag(int /*enabled*/) {
  return 0;
}

int SetMainWindowText(const char* caption) {
  Kit().settings.caption = Utf16(caption != nullptr ? caption : "");
  return 0;
}

int SetBackgroundColor(int red, int green, int blue) {
  Kit().settings.background = GetColor(red, green, blue);
  return 0;
}

int DxLib_Init() {
  KitState& kit = Kit();
  if (!OpenWindow(kit) || !TextOpen(kit)) {
    DxLib_End();
    return -1;
  }
  SoundOpen();
  FrameClockRestart();
  PadsOpen(kit.input.pads);
  return 0;
}

int DxLib_End() {
  KitState& kit = Kit();
  PadsClose(kit.input.pads);
  SoundClose();
  TextRelease(kit);
  if (kit.screen.window != nullptr) DestroyWindow(kit.screen.window);
  ReleaseBackScreen(kit.screen);
  FrameClockClose();
  kit = KitState{};
  return 0;
}

bool ScaleBackScreen(KitState& kit, UINT dpi) {
  TextClose(kit);
  return MakeBackScreen(kit, dpi) && TextOpen(kit);
}

void ShowBackScreen(const KitScreen& screen, HDC target) {
  BitBlt(target, 0, 0, screen.pixelWidth, screen.pixelHeight, screen.memory, 0, 0, SRCCOPY);
}

int SetDrawScreen(int screen) {
  return screen == kBackScreen ? 0 : -1;
}

// The game draws no images, so there is nothing to filter.
int SetDrawMode(int /*mode*/) {
  return 0;
}

// Only the whole screen is ever cleared; a clip rectangle is not supported.
int ClearDrawScreen(const void* clipRect) {
  KitState& kit = Kit();
  if (kit.screen.memory == nullptr || clipRect != nullptr) return -1;
  FillBox(kit.screen, 0, 0, kit.settings.width, kit.settings.height, kit.settings.background);
  return 0;
}

int ScreenFlip() {
  KitScreen& screen = Kit().screen;
  if (screen.window == nullptr) return -1;
  if (HDC target = GetDC(screen.window)) {
    ShowBackScreen(screen, target);
    ReleaseDC(screen.window, target);
  }
  FrameClockWaitForNextTick();
  return 0;
}

// Lines are one game pixel wide, which is as many screen pixels as the scale
// makes it. Horizontal and vertical ones (all the game draws) are filled
// boxes spanning both end points; others are drawn from end to end.
int DrawLine(int x1, int y1, int x2, int y2, KitColor color, int /*thickness*/) {
  KitScreen& screen = Kit().screen;
  if (screen.memory == nullptr) return -1;
  if (x1 == x2 || y1 == y2) {
    FillBox(screen, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1,
            color);
    return 0;
  }
  const HPEN pen = CreatePen(PS_SOLID, ScaledToScreen(screen, 1), ToColorRef(color));
  const HGDIOBJ penBefore = SelectObject(screen.memory, pen);
  const int half = ScaledToScreen(screen, 1) / 2;
  MoveToEx(screen.memory, ScaledToScreen(screen, x1) + half, ScaledToScreen(screen, y1) + half,
           nullptr);
  LineTo(screen.memory, ScaledToScreen(screen, x2) + half, ScaledToScreen(screen, y2) + half);
  FillBox(screen, x2, y2, x2 + 1, y2 + 1, color);  // LineTo leaves the last point out
  SelectObject(screen.memory, penBefore);
  DeleteObject(pen);
  return 0;
}
