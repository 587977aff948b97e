// Pieces of GameStep that live in their own files.
#pragma once

// The Flight scene: advances the figure one step and draws it and the read-out.
void RunFlightScene();

// How far the figure moves this frame from `distance` towards `target`.
int FlightStep(int distance, int target);

// The ruler's base line and ticks, drawn last in every scene that has a ruler.
void DrawRuler();

// The distance read-out "%dcm" at the left of the third text line.
void DrawDistanceReadout();

// Text lines are laid out at these heights in the 100-pixel window.
inline constexpr int kTopLineY = 0;
inline constexpr int kSecondLineY = 25;
inline constexpr int kReadoutY = 50;
