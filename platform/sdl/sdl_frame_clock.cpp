#include "platform/sdl/sdl_frame_clock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kTicksPerSecond = 60;

struct FrameClock {
  std::int64_t originNanos = 0;
  std::int64_t ticksSinceOrigin = 0;
  bool started = false;
};

FrameClock frameClock;

std::int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

// Tick k is due at origin + k/60 s, computed from the origin each time so that
// rounding never accumulates into drift.
std::int64_t TickDueNanos(std::int64_t tick) {
  return frameClock.originNanos + tick * kNanosPerSecond / kTicksPerSecond;
}

void SleepUntil(std::int64_t deadlineNanos) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadlineNanos / kNanosPerSecond);
  deadline.tv_nsec = static_cast<long>(deadlineNanos % kNanosPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

void FrameClockRestart() {
  frameClock.originNanos = MonotonicNanos();
  frameClock.ticksSinceOrigin = 0;
  frameClock.started = true;
}

void FrameClockWaitForNextTick() {
  if (!frameClock.started) FrameClockRestart();
  // A frame that overran its tick (the first one, which loads the voices, or a
  // stall) is not caught up on: the next frame would follow it at once, a
  // stutter of its own after the stall, and the game, which moves a step a
  // frame, would hurry. The ticks start again from now, so the next frame
  // comes a whole frame after this late one, as with a missed vertical sync.
  if (MonotonicNanos() > TickDueNanos(frameClock.ticksSinceOrigin + 1)) FrameClockRestart();
  ++frameClock.ticksSinceOrigin;
  SleepUntil(TickDueNanos(frameClock.ticksSinceOrigin));
}
