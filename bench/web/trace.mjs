// Main-thread cost per animation frame, read from a Chromium trace taken with
// the devtools.timeline categories.
//
// The renderer's main thread (CrRendererMain) of the page's process is busy
// whenever one of its top-level events runs: the scheduler's tasks (RunTask)
// and what it runs outside them (microtask checkpoints and the like). Busy
// time is the union of those events, so nested events never count twice.
// Frames are cut at BeginMainThreadFrame, the start of each animation frame's
// work on the main thread.

export const traceCategories = [
  "-*",
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "disabled-by-default-devtools.timeline.frame",
  "toplevel",
];

// The trace's events, whichever of the two JSON shapes Chromium wrote.
export function traceEvents(buffer) {
  const trace = JSON.parse(buffer.toString("utf8"));
  return Array.isArray(trace) ? trace : trace.traceEvents;
}

// pid and tid of the main thread of the renderer that shows `pageUrl`.
function pageMainThread(events, pageUrl) {
  const pids = new Set();
  for (const event of events) {
    if (event.name !== "TracingStartedInBrowser") continue;
    for (const frame of event.args?.data?.frames ?? []) {
      if (frame.url === pageUrl && frame.processId) pids.add(frame.processId);
    }
  }
  const mains = events.filter(
    (event) =>
      event.ph === "M" && event.name === "thread_name" && event.args?.name === "CrRendererMain",
  );
  const main = mains.find((event) => pids.has(event.pid)) ?? (mains.length === 1 ? mains[0] : null);
  if (!main) throw new Error(`trace: no main thread found for ${pageUrl}`);
  return { pid: main.pid, tid: main.tid };
}

function isTopLevel(event) {
  return event.ph === "X" && (event.name === "RunTask" || /(^|,)toplevel(,|$)/.test(event.cat));
}

// Merges [start, end) intervals (microseconds) into disjoint, sorted ones.
function unionOf(intervals) {
  const sorted = [...intervals].sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const [start, end] of sorted) {
    const last = merged.at(-1);
    if (last && start <= last[1]) last[1] = Math.max(last[1], end);
    else merged.push([start, end]);
  }
  return merged;
}

// Busy microseconds of the merged intervals inside [from, to), each interval
// clipped to it; `cursor` carries the scan position across calls in order.
function busyWithin(merged, from, to, cursor) {
  while (cursor.index < merged.length && merged[cursor.index][1] <= from) cursor.index++;
  let busy = 0;
  for (let i = cursor.index; i < merged.length && merged[i][0] < to; i++) {
    busy += Math.min(merged[i][1], to) - Math.max(merged[i][0], from);
  }
  return busy;
}

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

// Main-thread busy time of `frames` consecutive animation frames, the last
// ones of the trace with one frame to spare at the end (the trace may stop
// inside the final frame). Milliseconds; throws if the trace has too few.
export function mainThreadPerFrame(events, pageUrl, frames) {
  const { pid, tid } = pageMainThread(events, pageUrl);
  const own = events.filter((event) => event.pid === pid && event.tid === tid);
  const frameStarts = own
    .filter((event) => event.name === "BeginMainThreadFrame")
    .map((event) => event.ts)
    .sort((a, b) => a - b);
  if (frameStarts.length < frames + 2) {
    throw new Error(`trace: ${frameStarts.length} animation frames, ${frames + 2} needed`);
  }
  const cuts = frameStarts.slice(-(frames + 2), -1);
  const merged = unionOf(own.filter(isTopLevel).map((event) => [event.ts, event.ts + event.dur]));
  const cursor = { index: 0 };
  const perFrame = [];
  for (let i = 0; i + 1 < cuts.length; i++) {
    perFrame.push(busyWithin(merged, cuts[i], cuts[i + 1], cursor) / 1000);
  }
  const sorted = [...perFrame].sort((a, b) => a - b);
  const spanSeconds = (cuts.at(-1) - cuts[0]) / 1e6;
  const rafCallbacks = own.filter(
    (event) => event.name === "FireAnimationFrame" && event.ts >= cuts[0] && event.ts < cuts.at(-1),
  ).length;
  return {
    frames: perFrame.length,
    meanMs: perFrame.reduce((sum, ms) => sum + ms, 0) / perFrame.length,
    medianMs: percentile(sorted, 0.5),
    p95Ms: percentile(sorted, 0.95),
    maxMs: sorted.at(-1),
    framesPerSecond: perFrame.length / spanSeconds,
    rafCallbacksPerFrame: rafCallbacks / perFrame.length,
  };
}
