// The arithmetic of the steady 60 Hz clock that paces every kit's frames,
// whatever the display's rate. Each kit reads its own platform's clock, in
// its own units, and waits in its own way (a sleep; an animation frame); the
// ticks are reckoned here.
#pragma once

#include <cstdint>

inline constexpr std::int64_t kFrameTicksPerSecond = 60;

// Tick k falls at origin + k/60 s. A clock not started (as made, or put back
// to FrameTicks{} after a time away, which is not frames owed) starts at the
// next frame.
struct FrameTicks {
  std::int64_t origin = 0;  // in the platform clock's units
  std::int64_t count = 0;   // ticks since the origin
  bool started = false;
};

// The frame shown at `now` has taken its tick: returns when the next frame is
// due, on a clock of `perSecond` units to the second. A frame later than the
// tick after its own (the first, which loads the voices, or a stall) is not
// caught up on: the next frame would follow it at once, a stutter of its own,
// and the game, which moves a step a frame, would hurry. The ticks start
// again from it, so the next frame comes a whole tick later, as after a
// missed vertical sync.
std::int64_t NextFrameDue(FrameTicks& ticks, std::int64_t now, std::int64_t perSecond);
