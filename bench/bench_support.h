// What the floor program and the game driver share: the marks at which
// callgrind splits its counts, the process's own read-outs of time and memory,
// and the window of steady frames a run measures.
#pragma once

#include <cstdint>
#include <span>

// Under callgrind, dumps the counts so far (a file per thread), named `what`;
// outside valgrind it does nothing.
void MarkForProfile(const char* what);

std::int64_t MonotonicNanos();
std::int64_t ProcessCpuNanos();
// The most memory the process has held resident (VmHWM), in KiB.
long PeakResidentKiB();

// A run of `frames` frames, taken once `warmUpFrames` frames in a row have
// been what the run measures (so that caches are full and the scene settled).
class SteadyWindow {
 public:
  SteadyWindow(long warmUpFrames, long frames) : warmUpFrames_(warmUpFrames), frames_(frames) {}

  enum class Event { kNone, kStarted, kEnded, kBroken };
  // Called once per frame shown: was that frame one of the kind measured?
  Event FrameShown(bool measuredKind);

  bool Measuring() const { return streak_ >= warmUpFrames_ && !Ended(); }
  bool Ended() const { return streak_ >= warmUpFrames_ + frames_; }
  long frames() const { return frames_; }
  std::int64_t CpuNanos() const { return endCpu_ - startCpu_; }

 private:
  long warmUpFrames_;
  long frames_;
  long streak_ = 0;  // frames of the measured kind in a row
  std::int64_t startCpu_ = 0;
  std::int64_t endCpu_ = 0;
};

// Sleeps until `frame` sixtieths of a second after `originNanos`, as the
// kit's frame clock does.
void SleepUntilTick(std::int64_t originNanos, long frame);

// Frame rate and steadiness of frames presented at these times: the share of
// intervals within 16.2 to 17.2 ms, the shortest and the longest.
void ReportPacing(std::span<const std::int64_t> presentNanos);

// One "name=value" line on stdout, the form bench/run.sh reads.
void Report(const char* name, std::int64_t value);
void Report(const char* name, double value);
