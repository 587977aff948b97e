// Functions that run inside the benchmarked pages. Playwright sends them as
// source text, so each one stands alone: no outer names, no imports.

// Init script: from the document's start, looks at the canvas #screen at
// the end of every animation frame's main-thread work and notes the time
// (performance.now(), ms from navigation) when it first carries anything
// opaque ("shown"), when the game's first frame is shown ("gameFrame": the
// first look once <html data-game> says "running", which the kit sets in the
// animation frame it draws that frame in; a page that says nothing of a game,
// the floor, at "shown"), and when it first carries a light pixel ("ink":
// the game's title text, the floor's line). The look comes after all of the
// frame's animation-frame callbacks, so what it sees is what the frame
// paints: a ResizeObserver, called after them in the same rendering update,
// watches a hidden element whose width flips on every frame. (Not the
// frame's own timestamp: that is when the frame began, which can be long
// before a busy main thread gets to it.) The canvas is copied into one of
// its own before reading, so the page's canvas is never read back itself.
// Also notes when <html data-game> changes. Once it has what `until` names
// ("ink") it stops and logs the marks to the console as
// "bench-first-frames {...}": the benchmark waits for that line instead of
// asking the page, since Playwright's first question to a page compiles a
// large script on its main thread.
export function watchFirstFrames(until) {
  const marks = {};
  window.__benchFirstFrames = marks;
  new MutationObserver(() => {
    const state = document.documentElement.dataset.game;
    if (state && !(state in marks)) marks[state] = performance.now();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-game"] });

  let probe = null;
  function look() {
    const canvas = document.getElementById("screen");
    if (!canvas || canvas.width === 0 || canvas.height === 0) return;
    // The top of the canvas, where the first title frame's marquee is.
    const width = Math.min(canvas.width, 400);
    const height = Math.min(canvas.height, 24);
    probe ??= new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
    probe.clearRect(0, 0, width, height);
    probe.drawImage(canvas, 0, 0, width, height, 0, 0, width, height);
    const now = performance.now();
    const { data } = probe.getImageData(0, 0, width, height);
    for (let i = 0; i < data.length; i += 4) {
      if (data[i + 3] > 0) marks.shown ??= now;
      if (data[i] > 128 || data[i + 1] > 128 || data[i + 2] > 128) {
        marks.ink ??= now;
        break;
      }
    }
    const state = document.documentElement.dataset.game;
    if (marks.shown !== undefined && (state === undefined || state === "running")) marks.gameFrame ??= now;
  }

  const flipper = document.createElement("div");
  flipper.style.cssText =
    "position:absolute;left:0;top:0;height:1px;width:1px;visibility:hidden;pointer-events:none";
  const observer = new ResizeObserver(look);
  function frame() {
    if (until in marks) {
      observer.disconnect();
      flipper.remove();
      console.debug(`bench-first-frames ${JSON.stringify(marks)}`);
      return;
    }
    if (!flipper.isConnected) {
      document.documentElement.append(flipper);
      observer.observe(flipper);
    }
    flipper.style.width = flipper.style.width === "1px" ? "2px" : "1px";
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
}

// Init script: counts animation frames from the document's start.
export function countAnimationFrames() {
  window.__benchAnimationFrames = 0;
  const tick = () => {
    window.__benchAnimationFrames++;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Resolves after `count` animation frames.
export function animationFrames(count) {
  return new Promise((resolve) => {
    let seen = 0;
    const tick = () => (++seen >= count ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  });
}

// What the canvas #screen shows now, in a few counts of lit pixels (any
// channel above 64), in CSS-pixel regions of the game's layout:
//   leftFigure: x 0-16, y 0-20, where the Ready and Charge figures stand;
//   top: the whole width, y 0-20, the marquee or a figure;
//   ruler: x 200-1000, y 31-35, the base line of the ruler (the title's
//          "Click Start" at (0, 25) is left of it);
//   reddened: pixels of the top rows with red well above green (Charge);
// and a hash of all its pixels, to tell a still picture from a moving one.
export function readScreen() {
  const canvas = document.getElementById("screen");
  const { width, height } = canvas;
  const scale = width / canvas.clientWidth;
  const copy = new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
  copy.drawImage(canvas, 0, 0);
  const { data } = copy.getImageData(0, 0, width, height);
  const count = (x0, y0, x1, y1, test) => {
    let lit = 0;
    for (let y = Math.floor(y0 * scale); y < Math.min(height, Math.ceil(y1 * scale)); y++) {
      for (let x = Math.floor(x0 * scale); x < Math.min(width, Math.ceil(x1 * scale)); x++) {
        const i = (y * width + x) * 4;
        if (test(data[i], data[i + 1], data[i + 2])) lit++;
      }
    }
    return lit;
  };
  const isLit = (r, g, b) => r > 64 || g > 64 || b > 64;
  let hash = 2166136261;
  for (let i = 0; i < data.length; i++) hash = Math.imul(hash ^ data[i], 16777619);
  return {
    leftFigure: count(0, 0, 16, 20, isLit),
    top: count(0, 0, width / scale, 20, isLit),
    ruler: count(200, 31, 1000, 35, isLit),
    reddened: count(0, 0, width / scale, 20, (r, g) => r > 128 && g < r - 32),
    hash: hash >>> 0,
  };
}

// Steps of the load up to `shownAt` (ms from navigation), from the
// Navigation and Resource Timing entries: when the HTML was in, how many of
// the files it names had come by then and when the last of them was in, and
// when DOMContentLoaded was over, and the first contentful paint. Files
// that scripts fetch (the voices) are left out: the first frame does not
// wait for them.
export async function loadSteps(shownAt) {
  // The paint's entry is made once the frame is presented, which may be after now.
  const firstContentfulPaint = await new Promise((resolve) => {
    new PerformanceObserver((list, observer) => {
      const [entry] = list.getEntriesByName("first-contentful-paint");
      if (!entry) return;
      observer.disconnect();
      resolve(entry.startTime);
    }).observe({ type: "paint", buffered: true });
  });
  const navigation = performance.getEntriesByType("navigation")[0];
  const files = performance
    .getEntriesByType("resource")
    .filter((entry) => entry.initiatorType !== "fetch")
    .filter((entry) => entry.responseEnd > 0 && entry.responseEnd <= shownAt);
  return {
    htmlIn: navigation.responseEnd,
    filesIn: files.length,
    lastFileIn: Math.max(navigation.responseEnd, ...files.map((entry) => entry.responseEnd)),
    domContentLoaded: navigation.domContentLoadedEventEnd,
    firstContentfulPaint,
  };
}
