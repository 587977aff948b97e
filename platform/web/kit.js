// The browser kit: the page's side of the kit contract (platform/kit.h),
// called by the game through web_kit.cpp and kit_imports.js. The canvas is
// the window: it is drawn in device pixels, so that a one-pixel line is
// crisp on any display, while the game's coordinates stay CSS pixels.

import { createInput } from "./input.js";
import { createSound } from "./sound.js";

const FONT_FAMILY = "Quimbleroo";
const FONT_SIZE = 16; // CSS pixels, as the desktop draws
const TICKS_PER_SECOND = 60;
const TICK_MS = 1000 / TICKS_PER_SECOND;
// Animation frame times are rounded; a frame this close to its tick is on it.
const TICK_SLACK_MS = 1;
const LARGEST_SIDE = 16384;

// The page's one line about the game, and the state tests and styles can read.
function say(status, state, line) {
  document.documentElement.dataset.game = state;
  status.textContent = line;
}

function cssColor(color) {
  return `rgb(${(color >>> 16) & 0xff} ${(color >>> 8) & 0xff} ${color & 0xff})`;
}

async function loadFont(url) {
  try {
    const face = new FontFace(FONT_FAMILY, `url(${url})`);
    document.fonts.add(await face.load());
    return `"${FONT_FAMILY}", monospace`;
  } catch (error) {
    console.warn(`quimbleroo: the game's font did not load (${error.message ?? error}); drawing in the system's monospace`);
    return "monospace";
  }
}

export function createKit({ canvas, status, fontUrl }) {
  let context = null;
  let scale = 1; // device pixels per CSS pixel
  let background = "rgb(0 0 0)";
  let ascent = 0; // from a text's top to its baseline, in device pixels
  let input = null;
  let sound = null;
  const colors = new Map(); // the game uses a few hundred at most
  const clock = { origin: null, ticks: 0 };
  // The font comes while the game itself loads; the kit waits for it at the start.
  const fontFamilies = loadFont(fontUrl);

  function fillStyle(color) {
    let style = colors.get(color);
    if (style === undefined) {
      if (colors.size > 1024) colors.clear();
      style = cssColor(color);
      colors.set(color, style);
    }
    context.fillStyle = style;
  }

  function sizeCanvas(width, height) {
    scale = window.devicePixelRatio || 1;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
  }

  // Device-pixel edges of a span of whole CSS pixels.
  const edge = (cssPixel) => Math.round(cssPixel * scale);

  // Tick k falls at origin + k/60 s. A frame is let through on the first
  // animation frame at or after its tick; one that comes a whole tick late
  // (a stall, a busy machine) starts the ticks afresh rather than hurrying
  // the frames that follow.
  function onTick(resume) {
    requestAnimationFrame(function check(now) {
      if (clock.origin === null) {
        clock.origin = now;
        clock.ticks = 0;
        return resume();
      }
      const due = clock.origin + (clock.ticks + 1) * TICK_MS;
      if (now + TICK_SLACK_MS < due) return requestAnimationFrame(check);
      if (now > due + TICK_MS) {
        clock.origin = now;
        clock.ticks = 0;
      } else {
        clock.ticks += 1;
      }
      resume();
    });
  }

  return {
    screenWidth: () => Math.floor(window.innerWidth),
    setCaption(caption) {
      document.title = caption;
    },

    async open(width, height, backgroundColor) {
      if (!(width > 0 && height > 0 && width <= LARGEST_SIDE && height <= LARGEST_SIDE)) {
        say(status, "failed", `Quimbleroo cannot start: a ${width} x ${height} screen is too small to play on.`);
        return -1;
      }
      context = canvas.getContext?.("2d", { alpha: false }) ?? null;
      if (!context) {
        say(status, "failed", "Quimbleroo cannot start: this browser cannot draw on a 2D canvas.");
        return -1;
      }
      sizeCanvas(width, height);
      background = cssColor(backgroundColor);
      context.font = `${FONT_SIZE * scale}px ${await fontFamilies}`;
      context.textBaseline = "alphabetic";
      ascent = Math.round(context.measureText("M").fontBoundingBoxAscent ?? FONT_SIZE * scale * 0.8);
      sound = createSound();
      input = createInput(canvas, { onPress: () => sound.unlock() });
      say(status, "running", "");
      return 0;
    },

    close() {
      input?.close();
      sound?.close();
      say(status, "ended", "Quimbleroo has ended. Reload the page to play again.");
    },

    clear() {
      context.fillStyle = background;
      context.fillRect(0, 0, canvas.width, canvas.height);
    },

    // What the game drew shows when this animation frame ends; the game
    // goes on at the next tick.
    present(resume) {
      onTick(resume);
    },

    // While the page is hidden or another window has the focus the game
    // stands still here; the time away is not frames owed.
    pump(resume) {
      if (input.isActive()) {
        input.startFrame();
        return resume(0);
      }
      input.untilActive().then(() => {
        clock.origin = null;
        input.startFrame();
        resume(0);
      });
    },

    mouseButtons: () => input.mouseButtons(),
    escapeDown: () => input.escapeDown(),
    loadSound: (path, bufferCount) => sound.load(path, bufferCount),
    playSound: (handle) => sound.play(handle),

    textWidth: (text) => Math.round(context.measureText(text).width / scale),
    drawText(x, y, text, color) {
      fillStyle(color);
      context.fillText(text, edge(x), edge(y) + ascent);
    },

    // One CSS pixel wide, both end points drawn. The game draws only
    // horizontal and vertical lines: those fill whole device pixels.
    drawLine(x1, y1, x2, y2, color) {
      fillStyle(color);
      if (x1 === x2 || y1 === y2) {
        const left = edge(Math.min(x1, x2));
        const top = edge(Math.min(y1, y2));
        context.fillRect(left, top, edge(Math.max(x1, x2) + 1) - left, edge(Math.max(y1, y2) + 1) - top);
        return;
      }
      context.strokeStyle = context.fillStyle;
      context.lineWidth = scale;
      context.beginPath();
      context.moveTo((x1 + 0.5) * scale, (y1 + 0.5) * scale);
      context.lineTo((x2 + 0.5) * scale, (y2 + 0.5) * scale);
      context.stroke();
    },
  };
}
