/*
 * Keeps one handler, replaced by each set, and runs it synchronously, so the frame continues only
 * after it returns.
 */
#include "tests/soak/soak_frame_clock.h"

#include "platform/sdl/sdl_frame_clock.h"

namespace {
FrameTickHandler tickHandler = nullptr;
}  // namespace

void SetFrameTickHandler(FrameTickHandler handler) {
  tickHandler = handler;
}

void FrameClockRestart() {}

void FrameClockWaitForNextTick() {
  if (tickHandler != nullptr) tickHandler();
}
