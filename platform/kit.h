// The game kit: the one door through which the game and the start-up code
// reach the window, drawing, text, sound and input. Each kit lives in a folder
// of its own and is the only code that knows its platform: platform/sdl/ (SDL2,
// the desktop program), platform/win32/ (the Windows program: GDI, ACM,
// waveOut) and platform/web/ (the browser: canvas 2D, Web Audio, pointer
// events); what they do alike is written once beside this file, in C++ for
// every kit, the browser's included: the input fold (kit_input.h), the frame
// clock's ticks (kit_frame_ticks.h), and the rest in kit_shared.cpp. Each kit
// only maps its platform onto these. The tests link a recording fake
// (tests/fake/) in their place. Every operation returns -1 on failure unless
// its comment says otherwise; only DxLib_Init's result is ever checked.
#pragma once

#include <cstdint>

// Opaque colour value made by GetColor; only ever passed back to the kit.
using KitColor = std::uint32_t;

// --- Display and window settings (made before DxLib_Init) ---

// Width of the primary display in pixels, 0 if none answers.
int GetPrimaryScreenWidth();
// The window's drawing area to open; colour depth and refresh rate are the kit's own.
int SetGraphMode(int width, int height, int colorBits, int refreshRate);
// 1: a window, which every kit opens; 0 (full screen) returns -1 and changes
// nothing, since a page can go full screen only from a player's gesture.
int ChangeWindowMode(int windowed);
// 0: the kit writes no log file (it never does).
int SetOutApplicationLogValidFlag(int enabled);
// Window caption, UTF-8.
int SetMainWindowText(const char* caption);
// The colour ClearDrawScreen fills with.
int SetBackgroundColor(int red, int green, int blue);

// --- Start and end ---

// Opens the window, renderer, font and audio; -1 (and one stderr line) if it
// cannot. Without an audio device it still starts, and stays silent.
int DxLib_Init();
// Closes the window and releases everything the kit holds; safe at any time.
int DxLib_End();

// --- Frame ---

// -2: draw to the back screen.
int SetDrawScreen(int screen);
// Image filtering for scaled images (1: bilinear).
int SetDrawMode(int mode);
// nullptr: fill the whole back screen with the background colour.
int ClearDrawScreen(const void* clipRect);
// Shows the back screen, then waits for the next tick of the steady 60 Hz clock.
int ScreenFlip();
// Handles window events; while the window is inactive it waits there. -1 once
// closed or quit. Its end is a frame's input: what GetMouseInput and
// CheckHitKey report until the next.
int ProcessMessage();

// --- Input, the same in every kit (platform/kit_input.h) ---
//
// Each change of a button or key is seen for at least a frame, one change a
// frame: a tap shorter than a frame is down for one; a release and a press
// within one frame are up for one, then down. A key's auto-repeat is no
// press, nor is a key pressed with Ctrl, Alt or Meta held (the system's or
// the browser's: Ctrl+R reloads a page); letting go always counts. While the
// window is out of use no press counts, and Escape is let go. Back in use, a
// button or key held before is held only if it is still down: every kit asks
// its platform at once where it can (the desktop and Windows kits, for the
// buttons and keys; every kit, for a gamepad's); a browser cannot be asked
// of the others, so the web kit keeps a mouse button or a finger as its last
// pointer event left it until the next, which carries them all, and lets
// every key go. A button pressed while away, the click that brings the
// window back, counts only once let go and pressed again. A pad plugged in
// plays at once, and one pulled out lets go of what it held.

// Non-zero while the key is down (1: Escape).
int CheckHitKey(int keyCode);
// Buttons held now: bit 0 left, bit 1 right; the mouse's left button, a
// finger, Space, Enter and a gamepad's South face button hold the left one,
// and its right button, a second finger at the same time, R and the pad's
// East face button the right one.
int GetMouseInput();

// --- Sound ---

// Loads a file (WAV or MP3, relative to the working directory, with "/" or "\"
// as separator) as a sound whose plays can overlap bufferCount deep; handle or
// -1 (always -1 without an audio device). The handle may come before the file
// is decoded: a play waits for the decode, and a file that does not decode
// plays as nothing.
int LoadSoundMem(const char* path, int bufferCount, int unused);
// Starts the handle's next buffer from the top; once every buffer is playing,
// the oldest starts over. While the player has muted the kit (M), every
// voice plays unheard, those already playing too.
int PlaySoundMem(int handle, int playType, int fromStart);

// --- Drawing, in back-screen pixels with y growing downward ---

// Colour value for 8-bit red, green, blue.
KitColor GetColor(int red, int green, int blue);
// Width in the default font of the first byteLength bytes of text, or of the
// whole text if it is shorter; -1 for a negative byteLength.
int GetDrawStringWidth(const char* text, int byteLength, int vertical);
// UTF-8 text in the default font with its top-left at (x, y); an edgeColor
// other than 0 draws an edge round it first, the text in that colour one
// pixel off in every direction.
int DrawString(int x, int y, const char* text, KitColor color, KitColor edgeColor);
// printf into a bounded buffer, then DrawString.
int DrawFormatString(int x, int y, KitColor color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A one-pixel line with both end points drawn.
int DrawLine(int x1, int y1, int x2, int y2, KitColor color, int thickness);

// Kit constants the callers pass.
constexpr int kBackScreen = -2;
constexpr int kKeyEscape = 1;
constexpr int kMouseLeft = 1 << 0;
constexpr int kMouseRight = 1 << 1;
constexpr int kPlayBackground = 1;
