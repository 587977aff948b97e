// What the canvas shows, pixel by pixel: the ruler's one-pixel lines crisp
// at the display's own resolution, and the figures' full-width and
// half-width characters drawn as glyphs, not as missing-glyph boxes.

import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { serveAndLaunch, withGame } from "./lib/browser.js";
import { leaveTitle, mouseButtons, waitForRedness, waitForScene } from "./lib/game.js";

const shared = serveAndLaunch();

describe("the ruler's lines are crisp: whole device pixels of full white, no grey", () => {
  const VIEWPORT = { width: 800, height: 300 };
  for (const scale of [1, 2]) {
    test(`on a display of ${scale} device pixel(s) per CSS pixel`, async () => {
      await withGame(shared.browser, shared.server.url, { viewport: VIEWPORT, scale }, async (page) => {
        await leaveTitle(page);
        const cssWidth = VIEWPORT.width - 20;
        const backing = await page.evaluate(() => {
          const { width, height } = document.getElementById("screen");
          return { width, height };
        });
        assert.deepEqual(backing, { width: cssWidth * scale, height: 100 * scale });

        // Device rows from CSS y = 27 to 35: the ticks (28 to 33) and the base line (33).
        const top = 27 * scale;
        const rows = 8 * scale;
        const pixels = await page.evaluate(
          ([x, y, w, h]) => window.__quimblerooTest.devicePixels(x, y, w, h),
          [0, top, backing.width, rows],
        );
        const at = (x, cssY, dy = 0) => pixels[(cssY * scale + dy - top) * backing.width + x];
        const full = (pixel) => pixel.every((channel) => channel >= 250);
        const black = (pixel) => pixel.every((channel) => channel <= 8);
        const ticks = Array.from({ length: Math.floor(VIEWPORT.width / 100) }, (_, i) => 60 + 100 * i);
        const inTick = (x) => ticks.some((tick) => x >= tick * scale && x < (tick + 1) * scale);
        const faults = [];
        const expect = (ok, what) => ok || faults.length > 20 || faults.push(what);

        for (let x = 60 * scale; x < backing.width; x++) {
          for (let dy = 0; dy < scale; dy++) {
            expect(full(at(x, 33, dy)), `base line at device (${x}, ${33 * scale + dy})`);
          }
          expect(black(at(x, 34)), `below the base line at device x ${x}: ${at(x, 34)}`);
          if (!inTick(x)) expect(black(at(x, 33, -1)), `above the base line at device x ${x}: ${at(x, 33, -1)}`);
        }
        expect(black(at(60 * scale - 1, 33)), "left of the base line's start");
        for (const tick of ticks) {
          for (let y = 28 * scale; y < 33 * scale; y++) {
            const row = Math.floor(y / scale);
            const dy = y % scale;
            for (let x = tick * scale; x < (tick + 1) * scale; x++) {
              expect(full(at(x, row, dy)), `tick ${tick} at device (${x}, ${y})`);
            }
            expect(black(at(tick * scale - 1, row, dy)), `left of tick ${tick} at device y ${y}`);
            expect(black(at((tick + 1) * scale, row, dy)), `right of tick ${tick} at device y ${y}`);
          }
          expect(black(at(tick * scale, 27, scale - 1)), `above tick ${tick}`);
        }
        assert.deepEqual(faults, []);
      });
    });
  }
});

// Two glyph masks are the same shape when they are the same size and
// differ in few pixels.
function sameShape(a, b) {
  if (a.length !== b.length || a[0].length !== b[0].length) return false;
  let differing = 0;
  let inked = 0;
  a.forEach((line, y) => {
    for (let x = 0; x < line.length; x++) {
      if (line[x] === "#" || b[y][x] === "#") inked++;
      if (line[x] !== b[y][x]) differing++;
    }
  });
  return differing <= inked * 0.1;
}

test("the figures' characters are drawn as glyphs: each its own shape, none a missing-glyph box", async () => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    const glyphs = (text, x) => page.evaluate(([t, at]) => window.__quimblerooTest.glyphs(t, at), [text, x]);
    const buttons = mouseButtons(page);
    await leaveTitle(page);
    const figures = [await glyphs("＿＿○_", 0)];
    await buttons.pressLeft();
    await waitForRedness(page, 256 - 150); // a long charge, for a flight long enough to look at
    figures.push(await glyphs("_|＼○_ ﾋｬｯ", 0));
    await buttons.releaseLeft();
    await waitForScene(page, "flight");
    figures.push(await glyphs("Zorbifly ﾎｰｳ!!", null));

    for (const { chars: all, missingGlyph } of figures) {
      for (const { char, mask } of all) assert.ok(mask[0].length > 0, `${char} left no ink`);
      // The full-width and half-width characters, which a font without
      // Japanese glyphs would draw as boxes.
      const chars = all.filter(({ char }) => char > "\x7f");
      for (const { char, mask } of chars) {
        assert.ok(!sameShape(mask, missingGlyph), `${char} is drawn as the missing-glyph box:\n${mask.join("\n")}`);
      }
      for (const [i, first] of chars.entries()) {
        for (const second of chars.slice(i + 1)) {
          if (first.char === second.char) continue;
          assert.ok(!sameShape(first.mask, second.mask), `${first.char} and ${second.char} look the same`);
        }
      }
    }
  });
});
