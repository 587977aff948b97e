// The browser the tests run in, and the game's page opened in it with the
// test's instrumentation in place. QUIMBLEROO_BROWSER names the engine:
// chromium (the default), firefox or webkit; each has its driver in
// engines/, behind the calls engines/page.js lists. The tests see only these.

import assert from "node:assert/strict";
import { after, before } from "node:test";
import { WaitTimeout } from "./engines/page.js";
import { copySite, requireSite, serveSite } from "./site.js";

const engines = ["chromium", "firefox", "webkit"];
const engineName = process.env.QUIMBLEROO_BROWSER || "chromium";
if (!engines.includes(engineName)) {
  throw new Error(`QUIMBLEROO_BROWSER=${engineName}: the engines are ${engines.join(", ")}`);
}
const engine = await import(`./engines/${engineName}.js`);

// Why this engine's automation cannot do `feature` (touch, touchGestures:
// the browser scrolling and zooming for fingers, fastDisplay, lighthouse, frameFocus:
// leaving a frame's focus alone while looking into it, pressLeavingFrame: a
// mouse press in a frame let go outside it, gamepad), or false where it can:
// for a test's { skip }.
export const cannot = (feature) => (engine.limits[feature] ? `${engineName}: ${engine.limits[feature]}` : false);

// What plays the gamepads a page opened with { gamepad: true } has (the
// engine's own, or a stand-in), for the names of the tests that press them.
export const padSource = engine.padSource;

// Lighthouse's report on a page, where the engine has it (see cannot("lighthouse")).
export const runLighthouse = (url, options) => engine.runLighthouse(url, options);

// { fastDisplay: true } asks for animation frames as fast as the machine makes them.
export const launchBrowser = (options = {}) => engine.launch(options);

const DEFAULT_VIEWPORT = { width: 1366, height: 300 };
// Generous: a loaded two-core machine is slow, not wrong.
const RUNNING_WITHIN_MS = 30_000;
const FIRST_FRAME_WITHIN_S = 15;

// A page of its own (its own cache, storage and service worker), at `url`.
// Options: viewport { width, height } in CSS pixels, scale (device pixels to
// the CSS pixel), touch (a touch screen), mobile (laid out as a phone's
// browser does), gamepad (pads to plug in: page.plugInPad()), tools (handed
// to the page's instrumentation, page-tools.js).
export async function openPage(browser, url, { viewport = DEFAULT_VIEWPORT, ...options } = {}) {
  const page = await browser.newPage({ viewport, ...options });
  try {
    await page.goto(url);
  } catch (error) {
    await page.close();
    throw error;
  }
  return page;
}

export function waitForGameState(page, state, timeout = RUNNING_WITHIN_MS) {
  return page.waitFor((wanted) => document.documentElement.dataset.game === wanted, state, {
    timeout,
    what: `data-game "${state}"`,
  });
}

// Once the kit has opened, the game draws its first frame at once; a game
// that never does is a fault of its own, not a slow machine.
async function waitForFirstFrame(page, seconds) {
  try {
    await page.waitFor(() => window.__quimblerooTest.drawn(), null, { timeout: seconds * 1000 });
  } catch (error) {
    if (!(error instanceof WaitTimeout)) throw error;
    throw new Error(`no frame drawn within ${seconds} s after the kit opened`);
  }
}

// Opens the game and waits until its data-game says `until` ("running",
// and then its first frame too, unless told otherwise).
export async function openGame(browser, url, { until = "running", firstFrameWithin = FIRST_FRAME_WITHIN_S, ...options } = {}) {
  const page = await openPage(browser, url, options);
  try {
    if (until) await waitForGameState(page, until);
    if (until === "running") await waitForFirstFrame(page, firstFrameWithin);
  } catch (error) {
    await page.close();
    throw error;
  }
  return page;
}

// Runs `body` on a freshly opened game and closes its page afterwards.
// Whatever the test does, the page must throw no uncaught error.
export async function withGame(browser, url, options, body) {
  const page = await openGame(browser, url, options);
  try {
    await body(page);
    assert.deepEqual(await page.errors(), [], "uncaught errors in the page");
  } finally {
    await page.close();
  }
}

// The site served and a browser launched for all the tests of a file:
// `shared.server` and `shared.browser` are there once the tests run.
// `files` (path -> contents) are served beside the site's own.
export function serveAndLaunch({ files = null } = {}) {
  const shared = {};
  let copy = null;
  before(async () => {
    requireSite();
    copy = files && (await copySite(files));
    shared.server = await serveSite(copy?.dir);
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
    await copy?.remove();
  });
  return shared;
}
