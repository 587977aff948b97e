// The kit's 60 Hz frame clock. ScreenFlip waits on it after every present, and
// ProcessMessage restarts it when the window becomes active again.
//
// It lives in its own translation unit on purpose: a benchmark links another
// implementation of these two functions (unpaced, or scripted) in place of
// sdl_frame_clock.cpp, so the shipped program carries no switch for it.
#pragma once

// A fresh clock: the ticks start again from the next frame shown.
void FrameClockRestart();

// Sleeps until the next tick of the clock (platform/kit_frame_ticks.h). A
// caller that has overrun the tick gets a fresh origin and sleeps a whole
// frame, instead of a burst of frames.
void FrameClockWaitForNextTick();
