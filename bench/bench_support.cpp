#include "bench/bench_support.h"

#include <cinttypes>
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
    streak_ = 0;
    return wasMeasuring ? Event::kBroken : Event::kNone;
  }
  ++streak_;
  if (streak_ == warmUpFrames_) {
    startCpu_ = ProcessCpuNanos();
    MarkForProfile("steady window starts");
    return Event::kStarted;
  }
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
