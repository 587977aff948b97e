// The game played with a keyboard alone: Space or Enter as the left button
// (a tap leaves the title, a hold charges, the release jumps), R as the
// right one (back to Ready), a key's auto-repeat no press, and the keys
// that play doing nothing else on the page.

import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { serveAndLaunch, withGame } from "./lib/browser.js";
import {
  assertLandedAtTarget,
  chargeGreens,
  inkOf,
  keyButtons,
  leaveTitle,
  startProbe,
  stopProbe,
  targetOfLastGreen,
  waitForAnimationFrames,
  waitForRedness,
  waitForScene,
} from "./lib/game.js";

const shared = serveAndLaunch();

const readoutWidth = (seen) => seen.readout.at(-1)[1] - seen.readout[0][0] + 1;

// The key events the page has seen of `key`, each with whether the page
// kept it from its default (known once the page has handled it).
const keyEvents = (page, key) =>
  page.waitFor(
    (wanted) => {
      const events = window.__quimblerooTest.inputEvents.filter((event) => event.kind === wanted);
      return events.every((event) => "defaultPrevented" in event) && events;
    },
    key,
    { what: `the page to handle its ${key} events` },
  );

describe("a keyboard alone plays the whole game", () => {
  for (const { name, left, key } of [
    { name: "Space", left: "Space", key: " " },
    { name: "Enter", left: "Enter", key: "Enter" },
  ]) {
    test(`${name} leaves the title, charges and jumps to 3n - 86; R brings the figure back`, async () => {
      await withGame(shared.browser, shared.server.url, {}, async (page) => {
        const buttons = keyButtons(page, left);
        await leaveTitle(page, buttons);
        assert.match(await page.text("#hint"), /Space or Enter.*R/, "the hint gives the keys");

        await startProbe(page);
        await buttons.pressLeft();
        await waitForRedness(page, 256 - 60);
        await buttons.releaseLeft();
        const landed = await waitForScene(page, "landed");
        const greens = chargeGreens((await stopProbe(page)).frames);
        await assertLandedAtTarget(page, landed, targetOfLastGreen(greens.at(-1)).target);

        await buttons.pressRight();
        const back = await waitForScene(page, "ready");
        await buttons.releaseRight();
        assert.equal(readoutWidth(back), (await inkOf(page, "0cm")).width, "back at 0cm");

        const played = [...(await keyEvents(page, key)), ...(await keyEvents(page, "r"))];
        assert.ok(played.length >= 6, `the page saw ${played.length} presses and releases`);
        assert.deepEqual(
          played.filter((event) => !event.defaultPrevented),
          [],
          "a key that plays does nothing else (Space would scroll, Enter activate)",
        );
      });
    });
  }
});

test("a key's auto-repeat is no press: Space held through a focus loss starts no charge on its return", async () => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    const buttons = keyButtons(page, "Space");
    await waitForScene(page, "title");
    await buttons.pressLeft(); // held from here on
    await waitForScene(page, "ready");
    await page.goAway();
    await page.comeBack();
    // The browser says nothing of the key while away: it is let go on the
    // return, and what comes of it while still held is its auto-repeat.
    for (let repeat = 0; repeat < 5; repeat++) {
      await buttons.pressLeft();
      await waitForAnimationFrames(page, 3);
    }
    await waitForAnimationFrames(page, 20);
    assert.equal((await waitForScene(page, "ready", "charge")).scene, "ready", "the repeats started no charge");
    await buttons.releaseLeft();
    // A new press charges.
    await buttons.pressLeft();
    await waitForRedness(page, 256 - 40);
    await buttons.releaseLeft();
    await waitForScene(page, "flight", "landed", "nobody");
  });
});
