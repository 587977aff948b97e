// Everything the Windows kit holds between calls, in one place. Each kit
// source file works on the single KitState that Kit() returns; DxLib_End puts
// it back to its starting value.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/kit.h"
#include "platform/kit_input.h"

// What the settings calls asked for; DxLib_Init opens the window from it.
struct KitSettings {
  int width = 640;  // of the drawing area, in the game's pixels
  int height = 480;
  std::wstring caption = L"quimbleroo";
  KitColor background = 0xFF000000;
};

// The gamepads, through the XInput DLL loaded at the start, if one loads
// (win32_pads.cpp): which of its slots hold a pad, as last asked.
struct KitPads {
  HMODULE library = nullptr;
  FARPROC getState = nullptr;  // XInputGetState
  bool connected[4] = {};      // XUSER_MAX_COUNT slots
  int pumpsUntilSearch = 0;    // until the empty slots are asked again
};

struct KitInput {
  // The buttons and keys, folded as in every kit (platform/kit_input.h).
  InputFold fold;
  KitPads pads;
  // Active (the foreground window) and not minimised. A window is shown
  // active; WM_ACTIVATE says when it is not.
  bool active = true;
  bool minimised = false;
  bool closed = false;  // sticky: once closed, ProcessMessage keeps saying so
};

// The back screen: a top-down 32-bit DIB selected into a memory DC, at the
// display's scale (on a 200 % display, 192 dots per inch, every game pixel is
// 2x2 screen pixels), so that text and lines are drawn crisp at that size.
struct KitScreen {
  HWND window = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ bitmapBefore = nullptr;
  int dpi = USER_DEFAULT_SCREEN_DPI;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

struct KitText {
  HANDLE fontResource = nullptr;  // from AddFontMemResourceEx
  HFONT font = nullptr;           // at the screen's scale
  HGDIOBJ fontBefore = nullptr;
};

struct KitState {
  KitSettings settings;
  KitScreen screen;
  KitInput input;
  KitText text;
};

KitState& Kit();

// Says why the kit cannot start the way a Windows program does: a message box
// (and, for a caller that reads it, one stderr line).
void KitReportStartFailure(const char* what);

// UTF-8 as the UTF-16 that Windows' calls take (a byte that is not UTF-8
// becomes U+FFFD).
std::wstring Utf16(std::string_view utf8);
// The bytes of one of the exe's RCDATA resources (quimbleroo.rc.in), by id
// (MAKEINTRESOURCEW) or by name; empty if the exe has none of that name. They
// stay where they are until the process ends.
std::span<const std::uint8_t> LinkedData(const wchar_t* name);

// COLORREF of a KitColor (0xAARRGGBB, as GetColor makes it).
inline COLORREF ToColorRef(KitColor color) {
  return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Game pixels to the back screen's pixels, and back.
int ScaledToScreen(const KitScreen& screen, int gamePixels);
int ScaledToGame(const KitScreen& screen, int screenPixels);
// The window moved to a display of another scale: back screen and font anew.
bool ScaleBackScreen(KitState& kit, UINT dpi);
// Copies the back screen into the window's drawing area.
void ShowBackScreen(const KitScreen& screen, HDC target);

// Parts of start and end that live beside the operations they serve.
LRESULT CALLBACK KitWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool TextOpen(KitState& kit);     // the linked font at the screen's scale
void TextClose(KitState& kit);    // the font at this scale
void TextRelease(KitState& kit);  // and the linked font itself
void SoundOpen();                 // never fails the start: without a device the kit stays silent
void SoundClose();
void SoundMute(bool muted);    // every voice, those playing too
void PadsOpen(KitPads& pads);  // never fails the start: without XInput the kit plays on
void PadsClose(KitPads& pads);
void PadsRead(KitInput& input);         // each pump: the fold holds what the pads hold
ControlSet PadsDownNow(KitPads& pads);  // every slot asked
void PadsSearchSoon(KitPads& pads);     // devices changed: the empty slots at the next pump
void FrameClockRestart();
void FrameClockWaitForNextTick();
void FrameClockClose();
