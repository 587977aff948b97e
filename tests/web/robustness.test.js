// The page when things are missing: voices that are not there or are not
// MP3, a browser without a 2D canvas, and no network after a first visit.

import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { openGame, serveAndLaunch, waitForGameState, withGame } from "./lib/browser.js";
import {
  chargeFor,
  leaveTitle,
  mouseButtons,
  played,
  waitForScene,
  waitForVoicesDecoded,
} from "./lib/game.js";
import { copySite, serveSite } from "./lib/site.js";

// The offline test stops a server of its own; the others use this one's browser.
const shared = serveAndLaunch();

// Serves `site` (a folder) for the length of `body`.
async function serving(dir, body) {
  const server = await serveSite(dir);
  try {
    await body(server);
  } finally {
    await server.stop();
  }
}

// A jump from the title to a landing, with the mouse.
async function jump(page) {
  await leaveTitle(page);
  await chargeFor(page, mouseButtons(page), 60);
  await waitForScene(page, "landed");
}

describe("the game plays on, silent where a voice cannot be had", () => {
  const notMp3 = "This is no MP3 file, only text where a voice should be.\n".repeat(40);
  const cases = [
    { name: "the charge voice missing", changes: { "voice/heya.mp3": null }, heard: ["flight"] },
    { name: "the flight voice not MP3", changes: { "voice/hoouuuuuuuu.mp3": notMp3 }, heard: ["charge"] },
    {
      name: "both voices missing",
      changes: { "voice/heya.mp3": null, "voice/hoouuuuuuuu.mp3": null },
      heard: [],
    },
  ];
  for (const { name, changes, heard } of cases) {
    test(name, async () => {
      const site = await copySite(changes);
      try {
        await serving(site.dir, async (server) => {
          await withGame(shared.browser, server.url, {}, async (page) => {
            await waitForVoicesDecoded(page, heard.length);
            await jump(page);
            // The landing can come before the last voice has started; wait
            // for the voices the site still has, then look at them all.
            await page.waitFor((count) => window.__quimblerooTest.played.length >= count, heard.length, {
              what: `${heard.length} voices played`,
            });
            assert.deepEqual(await played(page), heard);
          });
        });
      } finally {
        await site.remove();
      }
    });
  }
});

test("without Web Audio the game plays on, silent", async () => {
  await withGame(shared.browser, shared.server.url, { tools: { noWebAudio: true } }, async (page) => {
    await jump(page);
    assert.deepEqual(await played(page), []);
  });
});

test("without its font the game draws in the system's monospace, and says so once", async () => {
  const site = await copySite({ "font/quimbleroo.woff": null });
  try {
    await serving(site.dir, async (server) => {
      await withGame(shared.browser, server.url, {}, async (page) => {
        await jump(page);
        // The kit's own lines, not a browser's about the missing file.
        const fontWarnings = (await page.warnings()).filter((line) => line.startsWith("quimbleroo:") && /font/i.test(line));
        assert.equal(fontWarnings.length, 1, fontWarnings.join("\n"));
      });
    });
  } finally {
    await site.remove();
  }
});

test("without a 2D canvas the game does not start and says why in one line", async () => {
  const options = { tools: { noCanvas2d: true }, until: "failed" };
  await withGame(shared.browser, shared.server.url, options, async (page) => {
    const status = (await page.text("#status")).trim();
    assert.ok(status.length > 0, "the page says something");
    assert.doesNotMatch(status, /\n/);
    assert.match(status, /canvas/i);
  });
});

test("after one visit a reload works offline: the game still runs, font and voices too", async () => {
  await serving(undefined, async (server) => {
    await withGame(shared.browser, server.url, {}, async (page) => {
      // The service worker has kept the site once it controls the page.
      await page.waitFor(() => Boolean(navigator.serviceWorker?.controller), null, {
        what: "the service worker to control the page",
      });
      await server.stop();
      await assert.rejects(fetch(server.url), "the server is gone");
      await page.reload();
      await waitForGameState(page, "running");
      await waitForVoicesDecoded(page, 2);
      await jump(page);
      assert.deepEqual(await played(page), ["charge", "flight"]);
      assert.deepEqual(
        (await page.warnings()).filter((line) => /font/i.test(line)),
        [],
        "the font came from the kept site",
      );
    });
  });
});

test("a game that never draws fails to open, saying how long it waited for a frame", async () => {
  const options = { tools: { noDrawing: true }, firstFrameWithin: 3 };
  await assert.rejects(openGame(shared.browser, shared.server.url, options), {
    message: "no frame drawn within 3 s after the kit opened",
  });
});
