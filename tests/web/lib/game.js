// Playing the game through the page as a player does, and reading back what
// the page shows, on top of the instrumentation of page-tools.js.

const WAIT_MS = 30_000; // generous: a loaded two-core machine is slow, not wrong

// The voices, told apart by their length.
const voiceLengths = { charge: 0.57, flight: 1.83 };
function voiceOf(seconds) {
  const [name] = Object.entries(voiceLengths).find(([, length]) => Math.abs(seconds - length) < 0.1) ?? ["unknown"];
  return name;
}

export const look = (page) => page.evaluate(() => window.__quimblerooTest.look());
export const played = async (page) =>
  (await page.evaluate(() => window.__quimblerooTest.played)).map(({ seconds }) => voiceOf(seconds));

// Waits until what the canvas shows passes `test`, run in the page on
// tools.look() with `arg`; returns that look.
export async function waitForLook(page, test, arg, timeout = WAIT_MS) {
  const source = `(${test})`;
  const handle = await page.waitForFunction(
    ({ source, arg }) => {
      const seen = window.__quimblerooTest.look();
      return (0, eval)(source)(seen, arg) ? seen : false;
    },
    { source, arg },
    { polling: 30, timeout },
  );
  return handle.jsonValue();
}

export const waitForScene = (page, ...scenes) =>
  waitForLook(page, (seen, wanted) => wanted.includes(seen.scene), scenes);

// Waits until the charge figure is at least as red as a green of `green`,
// that is, until the charge has lasted 256 - green frames.
export const waitForRedness = (page, green) =>
  waitForLook(page, (seen, wanted) => seen.scene === "charge" && seen.figure.green <= wanted, green);

export const inkOf = (page, text) => page.evaluate((t) => window.__quimblerooTest.inkOf(t), text);

// Waits for `count` more animation frames of the page: a span of the
// display's time, however slow the machine.
export async function waitForAnimationFrames(page, count) {
  const start = await page.evaluate(() => window.__quimblerooTest.animationFrame);
  await page.waitForFunction((end) => window.__quimblerooTest.animationFrame >= end, start + count, {
    polling: 30,
    timeout: WAIT_MS,
  });
}

export async function waitForVoicesDecoded(page, count) {
  await page.waitForFunction((wanted) => window.__quimblerooTest.decoded.ok >= wanted, count, {
    polling: 30,
    timeout: WAIT_MS,
  });
}

export async function canvasBox(page) {
  return page.locator("#screen").boundingBox();
}

// A point inside the canvas, away from its edges.
export async function canvasPoint(page, dx = 200, dy = 50) {
  const box = await canvasBox(page);
  return { x: box.x + Math.min(dx, box.width / 2), y: box.y + dy };
}

export async function clickCanvas(page) {
  const { x, y } = await canvasPoint(page);
  await page.mouse.click(x, y);
}

export async function leaveTitle(page) {
  await waitForScene(page, "title");
  await clickCanvas(page);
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

// --- Chrome DevTools Protocol: what Playwright has no call for.
export async function devtools(page) {
  return page.context().newCDPSession(page);
}

// Touches on the page, through the touch device Playwright emulates
// (a context with hasTouch). `points` are all contacts down after the event.
export async function touch(session, type, points) {
  await session.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(({ x, y }, id) => ({ x, y, id, radiusX: 2, radiusY: 2, force: 1 })),
  });
}

// The game's two buttons as a mouse gives them, and as fingers do (one
// finger is the left button, a second one at the same time the right).
export function mouseButtons(page) {
  return {
    async pressLeft() {
      const { x, y } = await canvasPoint(page);
      await page.mouse.move(x, y);
      await page.mouse.down();
    },
    releaseLeft: () => page.mouse.up(),
    pressRight: () => page.mouse.down({ button: "right" }),
    releaseRight: () => page.mouse.up({ button: "right" }),
  };
}

export async function fingers(page) {
  const session = await devtools(page);
  const first = await canvasPoint(page, 200);
  const second = await canvasPoint(page, 300);
  return {
    pressLeft: () => touch(session, "touchStart", [first]),
    releaseLeft: () => touch(session, "touchEnd", []),
    pressRight: () => touch(session, "touchStart", [first, second]),
    releaseRight: () => touch(session, "touchEnd", []),
  };
}

// Presses the left button, holds it until the charge has lasted at least
// `frames` frames, and lets go.
export async function chargeFor(page, buttons, frames) {
  await buttons.pressLeft();
  await waitForRedness(page, 256 - frames);
  await buttons.releaseLeft();
}
