// The window's icon: the game's own, so that a task bar or a window switcher
// shows it whatever the window manager knows of the game's desktop entry.
#pragma once

#include <SDL.h>

#include <span>

// The game's 64x64 icon as a PNG file's bytes, built into the program.
extern const std::span<const unsigned char> kWindowIconPng;

// Gives the window the game's icon. A window without one still plays: a
// failure is reported and otherwise let be.
void SetGameWindowIcon(SDL_Window* window);
