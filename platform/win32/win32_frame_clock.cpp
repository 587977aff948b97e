// The steady 60 Hz clock that paces the frames, whatever the display's rate.
#include <cstdint>

#include "platform/win32/win32_kit_state.h"
// After windows.h, which it needs.
#include <mmsystem.h>

namespace {

constexpr std::int64_t kTicksPerSecond = 60;

struct FrameClock {
  std::int64_t counterPerSecond = 0;
  std::int64_t origin = 0;
  std::int64_t ticksSinceOrigin = 0;
  bool started = false;
  bool timerPeriodSet = false;
};

FrameClock frameClock;

std::int64_t CounterNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Tick k is due at origin + k/60 s, computed from the origin each time so that
// rounding never accumulates into drift.
std::int64_t TickDue(std::int64_t tick) {
  return frameClock.origin + tick * frameClock.counterPerSecond / kTicksPerSecond;
}

// Sleep wakes on the system timer: 1 ms once timeBeginPeriod(1) asks for it,
// 15.6 ms otherwise, far too coarse for a frame of 16.7 ms.
void SleepUntil(std::int64_t deadline) {
  for (std::int64_t now = CounterNow(); now < deadline; now = CounterNow()) {
    const std::int64_t millisecondsLeft = (deadline - now) * 1000 / frameClock.counterPerSecond;
    Sleep(millisecondsLeft > 1 ? static_cast<DWORD>(millisecondsLeft - 1) : 0);
  }
}

}  // namespace

void FrameClockRestart() {
  if (frameClock.counterPerSecond == 0) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    frameClock.counterPerSecond = frequency.QuadPart;
  }
  if (!frameClock.timerPeriodSet) frameClock.timerPeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;
  frameClock.origin = CounterNow();
  frameClock.ticksSinceOrigin = 0;
  frameClock.started = true;
}

void FrameClockWaitForNextTick() {
  if (!frameClock.started) FrameClockRestart();
  // A frame that overran its tick (the first one, which loads the voices, or a
  // stall) is not caught up on: the ticks start again from now, so the next
  // frame comes a whole frame after this late one.
  if (CounterNow() > TickDue(frameClock.ticksSinceOrigin + 1)) FrameClockRestart();
  ++frameClock.ticksSinceOrigin;
  SleepUntil(TickDue(frameClock.ticksSinceOrigin));
}

void FrameClockClose() {
  if (frameClock.timerPeriodSet) timeEndPeriod(1);
  frameClock = FrameClock{};
}
