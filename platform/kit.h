// The game kit: the one door through which the game and the start-up code
// reach the window, drawing, text, sound and input. The shipped program links
// the SDL2 implementation (platform/sdl_*.cpp); the tests link a recording fake
// (tests/fake_kit.cpp) in its place. Every operation returns -1 on failure
// unless its line says otherwise; only DxLib_Init's result is ever checked.
#pragma once

#include <cstdint>

// Opaque colour value made by GetColor; only ever passed back to the kit.
using KitColor = std::uint32_t;

// --- Display and window settings (made before DxLib_Init) ---
int GetPrimaryScreenWidth();  // width of the primary display in pixels, 0 if none answers
int SetGraphMode(int width, int height, int colorBits,
                 int refreshRate);                     // window drawing area to open
int ChangeWindowMode(int windowed);                    // 1: a window rather than full screen
int SetOutApplicationLogValidFlag(int enabled);        // 0: the kit writes no log file
int SetMainWindowText(const char* caption);            // window caption, UTF-8
int SetBackgroundColor(int red, int green, int blue);  // colour ClearDrawScreen fills with

// --- Start and end ---
int DxLib_Init();  // opens the window, renderer, font and audio; -1 (and one stderr line) if it
                   // cannot
int DxLib_End();   // closes the window and releases everything the kit holds

// --- Frame ---
int SetDrawScreen(int screen);  // -2: draw to the back screen
int SetDrawMode(int mode);      // image filtering for scaled images (1: bilinear)
int ClearDrawScreen(
    const void* clipRect);  // nullptr: fill the whole back screen with the background colour
int ScreenFlip();  // show the back screen, then wait for the next tick of the steady 60 Hz clock
int ProcessMessage();  // handle window events (waits while the window is inactive); -1 once closed
                       // or quit

// --- Input ---
int CheckHitKey(int keyCode);  // non-zero while the key is down (1: Escape)
int GetMouseInput();           // buttons held now: bit 0 left, bit 1 right

// --- Sound ---
int LoadSoundMem(const char* path, int bufferCount,
                 int unused);  // decode a whole file; handle or -1
int PlaySoundMem(int handle, int playType,
                 int fromStart);  // start the handle's next buffer from the top

// --- Drawing, in back-screen pixels with y growing downward ---
KitColor GetColor(int red, int green, int blue);  // colour value for 8-bit red, green, blue
int GetDrawStringWidth(const char* text, int byteLength,
                       int vertical);  // width in the default font
int DrawString(int x, int y, const char* text, KitColor color,
               KitColor edgeColor);  // text, top-left at (x, y)
int DrawFormatString(int x, int y, KitColor color, const char* format,
                     ...)  // printf, then DrawString
    __attribute__((format(printf, 4, 5)));
int DrawLine(int x1, int y1, int x2, int y2, KitColor color,
             int thickness);  // both end points included

// Kit constants the callers pass.
constexpr int kBackScreen = -2;
constexpr int kKeyEscape = 1;
constexpr int kMouseLeft = 1 << 0;
constexpr int kMouseRight = 1 << 1;
constexpr int kPlayBackground = 1;
