// Playing the game through the page as a player does, and reading back what
// the page shows, on top of the instrumentation of page-tools.js.

import assert from "node:assert/strict";
import { WaitTimeout } from "./engines/page.js";

const WAIT_MS = 30_000; // generous: a loaded two-core machine is slow, not wrong

// The voices, told apart by their length.
const voiceLengths = { charge: 0.52, flight: 1.71 };
function voiceOf(seconds) {
  const [name] = Object.entries(voiceLengths).find(([, length]) => Math.abs(seconds - length) < 0.1) ?? ["unknown"];
  return name;
}

export const look = (page) => page.evaluate(() => window.__quimblerooTest.look());
export const played = async (page) =>
  (await page.evaluate(() => window.__quimblerooTest.played)).map(({ seconds }) => voiceOf(seconds));

// Waits until what the canvas shows passes `test`, run in the page on
// tools.look() with `arg`; returns that look.
// A wait that runs out says what the page showed and whether it was in use.
export async function waitForLook(page, test, arg, { timeout = WAIT_MS, what = String(test) } = {}) {
  try {
    // The test is written into the function sent, not evaluated by the page,
    // whose policy (no 'unsafe-eval') would refuse that.
    const passes = (0, eval)(`((arg) => {
      const seen = window.__quimblerooTest.look();
      return (${test})(seen, arg) ? seen : false;
    })`);
    return await page.waitFor(passes, arg, { timeout, what });
  } catch (error) {
    if (!(error instanceof WaitTimeout)) throw error;
    const state = await page.evaluate(() => {
      const tools = window.__quimblerooTest;
      const { scene, figure } = tools.look();
      return { scene, green: figure?.green, focus: document.hasFocus(), hidden: document.hidden, input: tools.inputEvents.slice(-4) };
    });
    error.message += `; the page shows ${JSON.stringify(state)}`;
    throw error;
  }
}

export const waitForScene = (page, ...scenes) =>
  waitForLook(page, (seen, wanted) => wanted.includes(seen.scene), scenes, { what: `the scene ${scenes.join(" or ")}` });

// Waits until the charge figure is at least as red as a green of `green`,
// that is, until the charge has lasted 256 - green frames.
export const waitForRedness = (page, green) =>
  waitForLook(page, (seen, wanted) => seen.scene === "charge" && seen.figure.green <= wanted, green, {
    what: `a charge figure of green ${green} or less`,
  });

export const inkOf = (page, text) => page.evaluate((t) => window.__quimblerooTest.inkOf(t), text);

// Waits for `count` more animation frames of the page: a span of the
// display's time, however slow the machine.
export async function waitForAnimationFrames(page, count) {
  const start = await page.evaluate(() => window.__quimblerooTest.animationFrame);
  await page.waitFor((end) => window.__quimblerooTest.animationFrame >= end, start + count, {
    timeout: WAIT_MS,
    what: `${count} animation frames`,
  });
}

// Waits for `count` more frames of the game: each begins after a pump, which
// reads what the player holds (a gamepad, read once a frame, among it).
export async function waitForGameFrames(page, count) {
  const start = await page.evaluate(() => window.__quimblerooTest.framesDrawn);
  await page.waitFor((end) => window.__quimblerooTest.framesDrawn >= end, start + count, {
    timeout: WAIT_MS,
    what: `${count} frames of the game`,
  });
}

// Waits until the page's one audio context runs: its sound has started.
export function waitForSound(page) {
  return page.waitFor(
    () => {
      const contexts = window.__quimblerooTest.audioContexts;
      return contexts.length === 1 && contexts[0].state === "running";
    },
    null,
    { what: "one audio context, running" },
  );
}

export function waitForVoicesDecoded(page, count) {
  return page.waitFor((wanted) => window.__quimblerooTest.decoded.ok >= wanted, count, {
    timeout: WAIT_MS,
    what: `${count} voices decoded`,
  });
}

export const canvasBox = (page) => page.box("#screen");

// Where the stage (the canvas) and the hint line are, in CSS pixels of the
// page's viewport, and the viewport's size.
export const stagePlace = (page) =>
  page.evaluate(() => {
    const box = (id) => {
      const { x, y, width, height } = document.getElementById(id).getBoundingClientRect();
      return { x, y, width, height };
    };
    return { canvas: box("screen"), hint: box("hint"), width: innerWidth, height: innerHeight };
  });

// The stage is the game's size (the page's width less 20, 100 high), in
// the middle of the page's height, and the hint line just under it, on the
// page; `width` is the page's width when the game started, which set the
// stage's.
export function assertStageCentred({ canvas, hint, height }, width, what) {
  const where = `${what}: ${JSON.stringify({ canvas, hint, height })}`;
  assert.deepEqual({ x: canvas.x, width: canvas.width, height: canvas.height }, { x: 10, width: width - 20, height: 100 }, where);
  assert.ok(Math.abs(canvas.y - (height - 100) / 2) <= 0.5, `the stage is not in the middle of the page's height; ${where}`);
  const gap = hint.y - (canvas.y + canvas.height);
  assert.ok(gap >= 0 && gap <= 12, `the hint line is not just under the stage; ${where}`);
  assert.ok(hint.height > 0 && hint.y + hint.height <= height, `the hint line is not on the page; ${where}`);
}

// A point inside the canvas, away from its edges.
export async function canvasPoint(page, dx = 200, dy = 50) {
  const box = await canvasBox(page);
  return { x: box.x + Math.min(dx, box.width / 2), y: box.y + dy };
}

const inputEventCount = (page) => page.evaluate(() => window.__quimblerooTest.inputEvents.length);

// Waits until the page has seen `count` input events and the game has
// begun a frame since the last of all it has seen: the game has taken them
// (on a loaded machine a driver's release can come late).
function waitForInputTaken(page, count) {
  return page.waitFor(
    (wanted) => {
      const { inputEvents, framesDrawn } = window.__quimblerooTest;
      return inputEvents.length >= wanted && framesDrawn > inputEvents.at(-1).drawn;
    },
    count,
    { what: `the game to take input event ${count}` },
  );
}

// A press and a release of the left button, as the game takes them.
async function pressAndRelease(page, buttons) {
  const before = await inputEventCount(page);
  await buttons.pressLeft();
  await buttons.releaseLeft();
  await waitForInputTaken(page, before + 2);
}

export async function leaveTitle(page, buttons = mouseButtons(page)) {
  await waitForScene(page, "title");
  await pressAndRelease(page, buttons);
  return waitForScene(page, "ready");
}

export const startProbe = (page) => page.evaluate(() => window.__quimblerooTest.startProbe());
export const stopProbe = (page) => page.evaluate(() => window.__quimblerooTest.stopProbe());

// The charge frames the probe saw, in order: their greens tell how long the
// charge had lasted when each was shown (255 on the first, one less a frame).
export function chargeGreens(frames) {
  return frames.filter((frame) => frame.minX <= 3 && frame.width >= 70).map((frame) => frame.green);
}

// The landing a charge earns: the release frame is the last charge frame,
// and the n-th charge frame is drawn with green 256 - n; the target is 3n - 86.
export function targetOfLastGreen(green) {
  const frames = 256 - green;
  return { frames, target: 3 * frames - 86 };
}

// The game's two buttons as a mouse gives them, and as fingers do (one
// finger is the left button, a second one at the same time the right),
// pressed inside the canvas unless told where: the mouse's at place(page),
// the fingers at the points `first` and `second`. releaseAndPressLeft lets
// the left one go and presses it again at once.
export function mouseButtons(page, place = canvasPoint) {
  return {
    async pressLeft() {
      const { x, y } = await place(page);
      await page.mouse.move(x, y);
      await page.mouse.down();
    },
    releaseLeft: () => page.mouse.up(),
    releaseAndPressLeft: () => page.mouse.upAndDown(),
    pressRight: () => page.mouse.down("right"),
    releaseRight: () => page.mouse.up("right"),
  };
}

export async function fingers(page, first = null, second = null) {
  first ??= await canvasPoint(page, 200);
  second ??= await canvasPoint(page, 300);
  return {
    pressLeft: () => page.touch([first]),
    releaseLeft: () => page.touch([]),
    releaseAndPressLeft: () => page.touchAgain([first]),
    pressRight: () => page.touch([first, second]),
    releaseRight: () => page.touch([]),
  };
}

// The game's two buttons as the keyboard gives them: `left` ("Space" or
// "Enter") as the left one, R as the right one.
export function keyButtons(page, left = "Space") {
  return {
    pressLeft: () => page.keyDown(left),
    releaseLeft: () => page.keyUp(left),
    pressRight: () => page.keyDown("r"),
    releaseRight: () => page.keyUp("r"),
  };
}

// Presses the left button, holds it until the charge has lasted at least
// `frames` frames, and lets go.
export async function chargeFor(page, buttons, frames) {
  await buttons.pressLeft();
  await waitForRedness(page, 256 - frames);
  await buttons.releaseLeft();
}

// The landed figure is drawn at x = target: its ink begins where the
// font's "Z" begins. The probe may miss the release frame itself, which
// would make the reckoned target one frame (3 cm) short. Returns x.
export async function assertLandedAtTarget(page, landed, target) {
  const bearing = (await inkOf(page, "Z")).left;
  const x = landed.figure.minX - bearing;
  assert.ok(x >= target && x <= target + 3, `landed at x = ${x}, the charge earned ${target}`);
  const readout = landed.readout.at(-1)[1] - landed.readout[0][0] + 1;
  const expected = (await inkOf(page, `${x}cm`)).width;
  assert.ok(Math.abs(readout - expected) <= 1, `read-out ${readout} px wide, "${x}cm" is ${expected}`);
  return x;
}
