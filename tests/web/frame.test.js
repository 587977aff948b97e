// The site in a portal's cross-origin frame, as HTML5 game portals host the
// zip: a page on one loopback origin (localhost) frames the site on another
// (127.0.0.1). A click in the game gives it the keyboard, so that its keys
// and Escape reach it; a press on the game that brings the focus back from
// the portal's page counts; a press released over the portal's page ends
// the charge; sound starts on the first press, whether or not the portal
// lets the frame play sound by itself (allow="autoplay"); the portal's page
// mutes the game while it asks to, and nothing else can; a frame that may
// not read gamepads plays on without them; and the stage sits in the middle
// of a portal's usual 907 x 510 frame.

import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { cannot, launchBrowser, openPage, waitForGameState } from "./lib/browser.js";
import {
  assertStageCentred,
  chargeFor,
  keyButtons,
  leaveTitle,
  mouseButtons,
  played,
  stagePlace,
  waitForGameFrames,
  waitForRedness,
  waitForScene,
  waitForSound,
  waitForVoicesDecoded,
} from "./lib/game.js";
import { copySite, requireSite, serveSite } from "./lib/site.js";
import { assertNextChargeHeard, assertSilentJump, withRecording } from "./lib/sound.js";

const VIEWPORT = { width: 1000, height: 300 };
// The frame holds the top 200 CSS pixels; the portal's own page shows below.
const FRAME_HEIGHT = 200;
const ON_THE_PORTAL = { x: 500, y: 250 };
// On the game's canvas (10 px from the frame's left, 100 px high, in the
// middle of the frame's height), known without asking the frame.
const ON_THE_GAME = { x: 200, y: FRAME_HEIGHT / 2 };
// A portal's usual frame for a game, and a window with room for it.
const PORTAL_FRAME = { width: 907, height: 510 };
const PORTAL_VIEWPORT = { width: 1000, height: 700 };

// The portal's page: the game's frame at its top left, without a border, so
// that a point in the frame is the same point in the page, and a search
// field below it (a click on it takes the focus in every engine; WebKit
// leaves the focus in the frame for a click on the page's bare background).
// It is taller than the window, so that a key that scrolled would scroll it.
const portalPage = (site, { allow = null, width = "100%", height = `${FRAME_HEIGHT}px` } = {}) => `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>A portal</title>
<style>
  body { margin: 0; height: 3000px; }
  iframe, input { display: block; border: 0; margin: 0; width: 100%; }
  iframe { width: ${width}; height: ${height}; }
  input { height: 100px; }
</style>
</head><body><iframe src="${site}" title="Quimbleroo"${allow ? ` allow="${allow}"` : ""}></iframe>
<input aria-label="Search the portal"></body></html>`;

// A folder of its own for the portal's pages: with-autoplay.html and
// without-autoplay.html; without-gamepads.html, whose frame's
// Permissions-Policy refuses the gamepad feature; and usual-frame.html.
async function portalPages(site) {
  const dir = await mkdtemp(join(tmpdir(), "quimbleroo-portal-"));
  const pages = {
    "with-autoplay.html": { allow: "autoplay" },
    "without-autoplay.html": {},
    "without-gamepads.html": { allow: "autoplay; gamepad 'none'" },
    "usual-frame.html": { allow: "autoplay", width: `${PORTAL_FRAME.width}px`, height: `${PORTAL_FRAME.height}px` },
  };
  for (const [name, frame] of Object.entries(pages)) await writeFile(join(dir, name), portalPage(site, frame));
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}

let browser;
let site;
let siteServer;
let portalServer;
let portal;
before(async () => {
  requireSite();
  // The tests' instrumentation comes with the site's files: a frame gets no
  // init script in every driver, nor the tests' cookie from a page of
  // another site. The sound is held to the strictest rule a browser has.
  site = await copySite({}, { tools: { inFrame: true, strictAudio: true } });
  siteServer = await serveSite(site.dir);
  portal = await portalPages(siteServer.url);
  portalServer = await serveSite(portal.dir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await siteServer?.stop();
  await portalServer?.stop();
  await site?.remove();
  await portal?.remove();
});

// Opens the portal's page (with-autoplay.html or without-autoplay.html) and
// waits, from the portal's side, until the game in its frame runs; what
// follows runs in the frame.
async function openPortal(name, viewport = VIEWPORT) {
  const url = new URL(name, portalServer.url.replace("127.0.0.1", "localhost")).href;
  const page = await openPage(browser, url, { viewport });
  try {
    await page.waitFor(() => window.__quimblerooTest.frameGame === "running", null, { what: "the game in the frame to run" });
    await page.enterFrame();
  } catch (error) {
    await page.close();
    throw error;
  }
  return page;
}

async function withPortal(name, body, viewport = VIEWPORT) {
  const page = await openPortal(name, viewport);
  try {
    await body(page);
    assert.deepEqual(await page.errors(), [], "uncaught errors in the frame");
  } finally {
    await page.close();
  }
}

const frameHasFocus = (page) => page.waitFor(() => document.hasFocus(), null, { what: "the frame to have the focus" });

// A click on the portal's search field, below the frame, which takes the focus.
async function clickThePortal(page) {
  await page.leaveFrame();
  await page.click(ON_THE_PORTAL);
  await page.enterFrame();
  await page.waitFor(() => !document.hasFocus(), null, { what: "the portal's page to take the focus" });
}

test("a click in the game gives it the keyboard: the keys play, Space scrolls not the portal, Escape ends it", { skip: cannot("frameFocus") }, async () => {
  await withPortal("with-autoplay.html", async (page) => {
    await leaveTitle(page);
    await frameHasFocus(page);
    const keys = keyButtons(page, "Space");
    await chargeFor(page, keys, 40);
    await waitForScene(page, "landed");
    await keys.pressRight();
    await waitForScene(page, "ready");
    await keys.releaseRight();
    await page.leaveFrame();
    assert.equal(await page.evaluate(() => scrollY), 0, "the portal's page did not scroll");
    await page.enterFrame();
    await page.press("Escape");
    await waitForGameState(page, "ended");
  });
});

test("a press on the game that takes the focus back from the portal's page counts", { skip: cannot("frameFocus") }, async () => {
  await withPortal("with-autoplay.html", async (page) => {
    await leaveTitle(page);
    await clickThePortal(page);
    const buttons = mouseButtons(page);
    await buttons.pressLeft();
    await waitForRedness(page, 256 - 40);
    await buttons.releaseLeft();
    await waitForScene(page, "flight", "landed", "nobody");
    await frameHasFocus(page);
  });
});

test("a press in the game let go over the portal's page ends the charge", { skip: cannot("pressLeavingFrame") }, async () => {
  await withPortal("with-autoplay.html", async (page) => {
    await leaveTitle(page);
    const buttons = mouseButtons(page);
    await buttons.pressLeft();
    await waitForRedness(page, 256 - 40);
    await page.mouse.move(ON_THE_PORTAL.x, ON_THE_PORTAL.y);
    await buttons.releaseLeft();
    await waitForScene(page, "flight", "landed", "nobody");
  });
});

describe("sound starts on the first press", () => {
  for (const name of ["with-autoplay.html", "without-autoplay.html"]) {
    test(name.replace(".html", "").replace("-", " "), async () => {
      await withPortal(name, async (page) => {
        // Nothing has run in the frame before the press but what the page
        // itself runs, so the press is the only activation it has had.
        await page.mouse.move(ON_THE_GAME.x, ON_THE_GAME.y);
        await page.mouse.down();
        await page.mouse.up();
        await waitForSound(page);
        await waitForVoicesDecoded(page, 2);
        await waitForScene(page, "ready");
        await chargeFor(page, mouseButtons(page), 30);
        await waitForScene(page, "flight", "landed", "nobody");
        assert.deepEqual(await played(page), ["charge", "flight"]);
        const states = await page.evaluate(() => window.__quimblerooTest.played.map(({ state }) => state));
        assert.deepEqual(states, ["running", "running"], "both voices heard");
      });
    });
  }
});

// The portal's page says, with a message to the frame, what its mute switch
// says. Another window's message (the frame's own, here) mutes nothing.
test("the portal's page mutes the game while it asks to; the frame's own message does not", () =>
  withRecording(browser, (recording) =>
    withPortal("with-autoplay.html", async (page) => {
      const message = (muted) => ({ type: "quimbleroo:mute", muted });
      const hostSays = async (muted) => {
        await page.leaveFrame();
        await page.evaluate((data) => document.querySelector("iframe").contentWindow.postMessage(data, "*"), message(muted));
        await page.enterFrame();
        await waitForGameFrames(page, 3);
      };
      await waitForVoicesDecoded(page, 2);
      await leaveTitle(page);
      await waitForSound(page);
      const buttons = mouseButtons(page);
      await hostSays(true);
      await page.evaluate((data) => window.postMessage(data, "*"), message(false));
      await waitForGameFrames(page, 3);
      await assertSilentJump(page, recording, buttons, "the portal's page says mute");
      await hostSays(false);
      await assertNextChargeHeard(page, recording, buttons, "once the portal unmutes");
    }),
  ));

test("a frame whose Permissions-Policy refuses the gamepad feature plays on without pads, no error thrown", async (t) => {
  await withPortal("without-gamepads.html", async (page) => {
    const refused = await page.evaluate(() => {
      try {
        navigator.getGamepads();
        return false;
      } catch {
        return true;
      }
    });
    t.diagnostic(`navigator.getGamepads() in the frame ${refused ? "throws" : "answers"}`);
    await leaveTitle(page);
    await chargeFor(page, mouseButtons(page), 40);
    await waitForScene(page, "flight", "landed", "nobody");
  });
});

test("in a portal's usual 907 x 510 frame the stage is in the middle of its height, the hint just under it, and stays so as the frame changes size", async () => {
  await withPortal(
    "usual-frame.html",
    async (page) => {
      await waitForScene(page, "title");
      assertStageCentred(await stagePlace(page), PORTAL_FRAME.width, "907 x 510");
      await page.leaveFrame();
      await page.evaluate(() => (document.querySelector("iframe").style.height = "300px"));
      await page.enterFrame();
      await page.waitFor(() => innerHeight === 300, null, { what: "the frame 300 high" });
      assertStageCentred(await stagePlace(page), PORTAL_FRAME.width, "907 x 300");
    },
    PORTAL_VIEWPORT,
  );
});
