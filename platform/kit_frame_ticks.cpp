#include "platform/kit_frame_ticks.h"

namespace {

// Computed from the origin each time, so that rounding never adds up to drift.
std::int64_t TickDue(const FrameTicks& ticks, std::int64_t tick, std::int64_t perSecond) {
  return ticks.origin + tick * perSecond / kFrameTicksPerSecond;
}

}  // namespace

std::int64_t NextFrameDue(FrameTicks& ticks, std::int64_t now, std::int64_t perSecond) {
  if (!ticks.started || now > TickDue(ticks, ticks.count + 1, perSecond)) {
    ticks = FrameTicks{now, 0, true};
  }
  ++ticks.count;
  return TickDue(ticks, ticks.count, perSecond);
}
