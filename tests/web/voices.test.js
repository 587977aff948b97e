// The voices as the browser decodes them for the kit: each plays from its
// first sample to its last, without the MP3 encoder's gap around it that the
// file's LAME header gives (the engines' decoders skip it themselves). The
// buffer the kit plays is checked against the site's file by
// tests/voice/decoded_voice.py: as long as the header says the sound is,
// above -60 dBFS within 2 ms, and sample for sample as sox decodes the file.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { serveAndLaunch, withGame } from "./lib/browser.js";
import { leaveTitle, mouseButtons, played, waitForScene, waitForVoicesDecoded } from "./lib/game.js";
import { siteDir } from "./lib/site.js";

const checker = fileURLToPath(new URL("../voice/decoded_voice.py", import.meta.url));
const shared = serveAndLaunch();

test("each voice plays from its first sample to its last, without the encoder's gap", async (t) => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    await waitForVoicesDecoded(page, 2);
    await leaveTitle(page);
    // A press starts the charge voice; letting go at once is too short a
    // charge to fly, and starts the flight voice.
    const buttons = mouseButtons(page);
    await buttons.pressLeft();
    await waitForScene(page, "charge");
    await buttons.releaseLeft();
    await page.waitFor(() => window.__quimblerooTest.played.length >= 2, null, { what: "two voices played" });
    assert.deepEqual((await played(page)).slice(0, 2), ["charge", "flight"]);
    const buffers = await page.evaluate(() =>
      window.__quimblerooTest.playedBuffers.slice(0, 2).map((buffer) => ({
        rate: buffer.sampleRate,
        samples: Array.from(buffer.getChannelData(0), (v) => Math.max(-32768, Math.min(32767, Math.round(v * 32768)))),
      })),
    );
    const folder = await mkdtemp(join(tmpdir(), "quimbleroo-voices-"));
    try {
      for (const [voice, { rate, samples }] of [
        ["heya.mp3", buffers[0]],
        ["hoouuuuuuuu.mp3", buffers[1]],
      ]) {
        const decoded = join(folder, `${voice}.raw`);
        await writeFile(decoded, new Int16Array(samples));
        const file = join(siteDir, "voice", voice);
        try {
          const said = execFileSync("python3", [checker, decoded, "1", String(rate), file], { encoding: "utf8" });
          for (const line of said.trim().split("\n")) t.diagnostic(line);
        } catch (error) {
          assert.fail(`${voice} as the kit plays it: ${error.stdout}${error.stderr}`);
        }
      }
    } finally {
      await rm(folder, { recursive: true, force: true });
    }
  });
});
