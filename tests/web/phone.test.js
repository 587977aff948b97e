// The game on a phone-sized touch screen, upright and on its side: the
// canvas fits the screen with nothing to scroll, in the middle of its
// height, and stays there when the phone is turned; a finger plays.

import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { cannot, serveAndLaunch, withGame } from "./lib/browser.js";
import {
  assertStageCentred,
  chargeFor,
  fingers,
  played,
  stagePlace,
  waitForScene,
  waitForSound,
  waitForVoicesDecoded,
} from "./lib/game.js";

const shared = serveAndLaunch();

const phones = [
  { name: "upright", viewport: { width: 390, height: 844 } },
  { name: "on its side", viewport: { width: 844, height: 390 } },
];

for (const { name, viewport } of phones) {
  describe(`a phone ${name} (${viewport.width} x ${viewport.height})`, () => {
    const options = { viewport, scale: 3, mobile: true, touch: true };

    test("the canvas fits, with nothing to scroll", async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        const screen = await page.evaluate(() => ({
          innerWidth: window.innerWidth,
          innerHeight: window.innerHeight,
          scrollWidth: document.documentElement.scrollWidth,
          scrollHeight: document.documentElement.scrollHeight,
          touchAction: getComputedStyle(document.getElementById("screen")).touchAction,
          backingWidth: document.getElementById("screen").width,
        }));
        assert.equal(screen.innerWidth, viewport.width, "the page is laid out at the phone's width");
        assertStageCentred(await stagePlace(page), viewport.width, "the phone as the game started");
        assert.equal(screen.backingWidth, (viewport.width - 20) * 3);
        assert.ok(screen.scrollWidth <= screen.innerWidth, "nothing to scroll sideways");
        assert.ok(screen.scrollHeight <= screen.innerHeight, "nothing to scroll down");
        assert.equal(screen.touchAction, "none");
      });
    });

    // The stage keeps its size, set by the page's width at the start, and
    // its place in the middle of the page's height.
    test("turned the other way, the stage is in the middle of the page's height again", async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        await waitForScene(page, "title");
        const turned = { width: viewport.height, height: viewport.width };
        await page.resize(turned);
        await page.waitFor((wanted) => innerHeight === wanted, turned.height, { what: "the page turned" });
        assertStageCentred(await stagePlace(page), viewport.width, `turned to ${turned.width} x ${turned.height}`);
        await page.resize(viewport);
        await page.waitFor((wanted) => innerHeight === wanted, viewport.height, { what: "the page turned back" });
        assertStageCentred(await stagePlace(page), viewport.width, "turned back");
      });
    });

    test("a tap and a hold play", { skip: cannot("touch") }, async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        await waitForVoicesDecoded(page, 2);
        await waitForScene(page, "title");
        const at = await page.evaluate(() => {
          const { left, top } = document.getElementById("screen").getBoundingClientRect();
          return { x: left + 100, y: top + 50 };
        });
        await page.tap(at);
        await waitForScene(page, "ready");
        await waitForSound(page); // the tap lets the page's sound start

        await chargeFor(page, await fingers(page), 40);
        await waitForScene(page, "landed");
        assert.deepEqual(await played(page), ["charge", "flight"]);
        assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
      });
    });
  });
}
