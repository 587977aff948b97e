// The steady 60 Hz clock that paces the frames, whatever the display's rate.
#include <cstdint>

#include "platform/kit_frame_ticks.h"
#include "platform/win32/win32_kit_state.h"
// After windows.h, which it needs.
#include <mmsystem.h>

namespace {

struct FrameClock {
  std::int64_t counterPerSecond = 0;
  FrameTicks ticks;
  bool timerPeriodSet = false;
};

FrameClock frameClock;

std::int64_t CounterNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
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
  frameClock.ticks = FrameTicks{};
}

// The ticks are reckoned in platform/kit_frame_ticks.cpp.
void FrameClockWaitForNextTick() {
  if (frameClock.counterPerSecond == 0) FrameClockRestart();
  SleepUntil(NextFrameDue(frameClock.ticks, CounterNow(), frameClock.counterPerSecond));
}

void FrameClockClose() {
  if (frameClock.timerPeriodSet) timeEndPeriod(1);
  frameClock = FrameClock{};
}
