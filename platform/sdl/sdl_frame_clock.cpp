/*
 * Paces frames by sleeping until a due time on the monotonic clock, which NextFrameDue works out
 * from the ticks held here.
 */
#include "platform/sdl/sdl_frame_clock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/kit_frame_ticks.h"

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

FrameTicks frameTicks;

std::int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t deadlineNanos) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadlineNanos / kNanosPerSecond);
  deadline.tv_nsec = static_cast<long>(deadlineNanos % kNanosPerSecond);
  // The deadline is absolute, so a sleep interrupted by a signal starts again without adding to
  // the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

void FrameClockRestart() {
  frameTicks = FrameTicks{};
}

void FrameClockWaitForNextTick() {
  SleepUntil(NextFrameDue(frameTicks, MonotonicNanos(), kNanosPerSecond));
}
