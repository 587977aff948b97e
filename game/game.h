// The game: one record of state and one function run once a frame.
// Plain procedural code on purpose: everything that lives from frame to frame
// is a field of `gameState`, and the game reaches the window, sound and input
// only through platform/kit.h.
#pragma once

#include <cstdint>

#include "game/game_texts.h"  // kTitleText, the window caption

// Everything that persists between frames; all fields start at 0.
struct GameState {
  std::int32_t screenWidth;  // primary screen width in pixels, set once at start-up
  std::uint32_t white;       // colour value of white as the kit encodes it
  std::int32_t voiceCharge;  // sound handle of the charge voice
  std::int32_t voiceFlight;  // sound handle of the flight voice
  std::int32_t clickState;   // left-button edge state, one of the Click* values
  std::int32_t scene;        // current scene, one of the Scene* values
  std::int32_t charge;       // while charging: frames held; from release on: flight target in cm
  std::int32_t titleWidth;   // width in pixels of the title text
  std::int32_t distance;     // distance flown so far, in cm (one cm is one pixel)
  std::int32_t tickCount;    // number of ruler ticks, screenWidth / 100
  std::int32_t marqueeX;     // x of the scrolling title
};

// Scenes, in the order a run passes through them.
enum Scene : std::int32_t {
  SceneLoad = 0,    // a black frame; loads the voices and measures
  SceneTitle = 1,   // the scrolling title and "Click Start"
  SceneReady = 2,   // the waiting figure, the distance, the ruler
  SceneCharge = 3,  // the figure reddening while the left button is held
  SceneFlight = 4,  // the figure flying to the earned distance and landing
};

// Left-button edge states, from this frame's and the last frame's readings.
enum ClickState : std::int32_t {
  ClickNone = 0,      // up now, up last frame
  ClickPressed = 1,   // down now, up last frame
  ClickReleased = 2,  // up now, down last frame
  ClickHeld = 3,      // down now, down last frame
};

extern GameState gameState;

// Runs one frame of the game on a freshly cleared back screen; returns 1 to end
// the frame loop, anything else to go on (the game always returns 0).
int GameStep();

// Draws the ruler's tick marks, one every 100 pixels from x = 60.
void DrawRulerTicks();
