/*
 * Takes the clock and memory readings for a benchmark run and prints the results as lines of text.
 * SteadyWindow is told of each frame in turn, and reads the process's CPU time when its warm-up
 * completes and again when its last frame is shown. The pacing half works on the monotonic clock
 * instead: one function sleeps to a 60 Hz grid, the other summarises the gaps between recorded
 * presents.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(what) static_cast<void>(what)
#endif

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t ClockNanos(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

}  // namespace

void MarkForProfile(const char* what) {
  CALLGRIND_DUMP_STATS_AT(what);
}

std::int64_t MonotonicNanos() {
  return ClockNanos(CLOCK_MONOTONIC);
}

std::int64_t ProcessCpuNanos() {
  return ClockNanos(CLOCK_PROCESS_CPUTIME_ID);
}

// Scans the kernel's status text for the one line that matches; -1 means the file didn't open or
// had no such line.
long PeakResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

SteadyWindow::Event SteadyWindow::FrameShown(bool measuredKind) {
  if (Ended()) return Event::kNone;
  if (!measuredKind) {
    const bool wasMeasuring = Measuring();
    // A new window needs the whole warm-up again, and its start overwrites startCpu_.
    streak_ = 0;
    return wasMeasuring ? Event::kBroken : Event::kNone;
  }
  ++streak_;
  if (streak_ == warmUpFrames_) {
    startCpu_ = ProcessCpuNanos();
    MarkForProfile("steady window starts");
    return Event::kStarted;
  }
  // With a warm-up of 10 and 60 frames, streak 10 starts the window and streak 70 ends it, so the
  // CPU difference spans the 60 frames after the tenth.
  if (Ended()) {
    MarkForProfile("steady window ends");
    endCpu_ = ProcessCpuNanos();
    return Event::kEnded;
  }
  return Event::kNone;
}

void Report(const char* name, std::int64_t value) {
  std::printf("%s=%" PRId64 "\n", name, value);
}

void Report(const char* name, double value) {
  std::printf("%s=%.6g\n", name, value);
}

void SleepUntilTick(std::int64_t originNanos, long frame) {
  constexpr std::int64_t kTicksPerSecond = 60;
  // Multiplying before dividing keeps rounding from adding up: frame 1 is due 16,666,666 ns after
  // the origin, frame 3 exactly 50,000,000.
  const std::int64_t due = originNanos + frame * kNanosPerSecond / kTicksPerSecond;
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(due / kNanosPerSecond);
  deadline.tv_nsec = static_cast<long>(due % kNanosPerSecond);
  // The deadline is absolute, so a sleep cut short by a signal resumes without growing longer, and
  // a tick already past returns at once.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

void ReportPacing(std::span<const std::int64_t> presentNanos) {
  constexpr double kNanosPerMilli = 1e6;
  constexpr double kFastestSteadyMs = 16.2;
  constexpr double kSlowestSteadyMs = 17.2;
  if (presentNanos.size() < 2) return;
  long steady = 0;
  double shortest = 1e9;
  double longest = 0;
  for (std::size_t i = 1; i < presentNanos.size(); ++i) {
    const double ms = static_cast<double>(presentNanos[i] - presentNanos[i - 1]) / kNanosPerMilli;
    steady += ms >= kFastestSteadyMs && ms <= kSlowestSteadyMs;
    shortest = std::min(shortest, ms);
    longest = std::max(longest, ms);
  }
  // There is one gap fewer than presents: times of 0, 16.7 and 50 ms give two gaps, 50 percent
  // steady and 40 frames per second.
  const auto intervals = static_cast<double>(presentNanos.size() - 1);
  const double seconds =
      static_cast<double>(presentNanos.back() - presentNanos.front()) / kNanosPerSecond;
  Report("presents_timed", static_cast<std::int64_t>(presentNanos.size()));
  Report("frames_per_second", intervals / seconds);
  Report("intervals_within_16.2_17.2ms_percent", 100.0 * static_cast<double>(steady) / intervals);
  Report("shortest_interval_ms", shortest);
  Report("longest_interval_ms", longest);
}
