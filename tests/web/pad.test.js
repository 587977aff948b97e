// The game played with a gamepad, the page reading it once a frame: the
// South face button (buttons[0] of the standard mapping) as the left button,
// the East one (buttons[1]) as the right; any pad connected counts, one
// plugged in during play plays at once, one pulled out lets go, and a button
// held across a time away plays as a held mouse button does. Each engine's
// pads are named in the tests' names: Firefox's own, through its gamepad
// test service, or Chromium's page-script stand-in for navigator.getGamepads.

import assert from "node:assert/strict";
import { test } from "node:test";
import { cannot, padSource, serveAndLaunch, withGame } from "./lib/browser.js";
import {
  assertLandedAtTarget,
  chargeGreens,
  startProbe,
  stopProbe,
  targetOfLastGreen,
  waitForGameFrames,
  waitForRedness,
  waitForScene,
} from "./lib/game.js";

const shared = serveAndLaunch();
const skip = cannot("gamepad");
const withPads = (body) => withGame(shared.browser, shared.server.url, { gamepad: true }, body);

// A tap on the pad's button, seen by the game: held until `scene` shows,
// then let go and the release taken.
async function tap(page, pad, button, ...scenes) {
  await pad.press(button);
  await waitForScene(page, ...scenes);
  await pad.letGo(button);
  await waitForGameFrames(page, 2);
}

test(`South leaves the title, charges and jumps to 3n - 86, East brings the figure back; the hint names them (${padSource})`, { skip }, async () => {
  await withPads(async (page) => {
    await waitForScene(page, "title");
    const pad = await page.plugInPad();
    await tap(page, pad, "south", "ready");
    assert.match(await page.text("#hint"), /bottom face button \(A, Cross\).*right one \(B, Circle\).*M mutes/, "the hint names the pad's buttons");

    await startProbe(page);
    await pad.press("south");
    await waitForRedness(page, 256 - 60);
    await pad.letGo("south");
    const landed = await waitForScene(page, "landed");
    const greens = chargeGreens((await stopProbe(page)).frames);
    await assertLandedAtTarget(page, landed, targetOfLastGreen(greens.at(-1)).target);

    await tap(page, pad, "east", "ready");
  });
});

test(`a pad plugged in during play plays at once; one pulled out in a charge lets go, and the figure jumps; any pad counts (${padSource})`, { skip }, async () => {
  await withPads(async (page) => {
    await waitForScene(page, "title");
    await waitForGameFrames(page, 10);
    const first = await page.plugInPad();
    await tap(page, first, "south", "ready");
    await first.press("south");
    await waitForRedness(page, 256 - 40);
    await first.pullOut();
    await waitForScene(page, "flight", "landed", "nobody");

    // Two pads at once: the charge goes on while either holds South.
    const second = await page.plugInPad();
    await tap(page, second, "east", "ready");
    const third = await page.plugInPad();
    await second.press("south");
    await waitForRedness(page, 256 - 40);
    await third.press("south");
    await second.letGo("south");
    await waitForGameFrames(page, 5);
    assert.equal((await waitForScene(page, "charge", "flight", "landed", "nobody")).scene, "charge", "one pad let go ended the other's charge");
    await third.letGo("south");
    await waitForScene(page, "flight", "landed", "nobody");
  });
});

test(`a pad button held while the page is away goes on charging on its return; one pressed while away counts only once let go (${padSource})`, { skip }, async () => {
  await withPads(async (page) => {
    await waitForScene(page, "title");
    const pad = await page.plugInPad();
    await tap(page, pad, "south", "ready");
    await pad.press("south");
    await waitForRedness(page, 256 - 30);
    await page.goAway();
    await page.comeBack();
    await waitForRedness(page, 256 - 60);
    await pad.letGo("south");
    await waitForScene(page, "flight", "landed", "nobody");
    await tap(page, pad, "east", "ready");

    await page.goAway();
    await pad.press("south");
    await page.comeBack();
    await waitForGameFrames(page, 10);
    assert.equal((await waitForScene(page, "ready", "charge")).scene, "ready", "a press while away started a charge");
    await pad.letGo("south");
    await waitForGameFrames(page, 2);
    await pad.press("south");
    await waitForRedness(page, 256 - 10);
    await pad.letGo("south");
  });
});
