// The frame clock the real-kit soak links in place of platform/sdl/sdl_frame_clock.cpp:
// it never waits, so frames run as fast as the kit can draw them, and each
// tick (one per ScreenFlip, after the present) calls the soak's handler.
#pragma once

using FrameTickHandler = void (*)();

// Called once a frame from ScreenFlip; nullptr for none.
void SetFrameTickHandler(FrameTickHandler handler);
