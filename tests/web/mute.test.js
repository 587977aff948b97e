// M mutes and unmutes, heard in what the browser plays (its sound server's
// recording): M pressed while the flight voice plays silences it at once,
// the next charge and flight are silent, and after M again the next charge
// is heard. The hint line says so.

import assert from "node:assert/strict";
import { test } from "node:test";
import { serveAndLaunch, withGame } from "./lib/browser.js";
import { chargeFor, leaveTitle, mouseButtons, played, waitForScene, waitForSound, waitForVoicesDecoded } from "./lib/game.js";
import { heardMs, silentFor, waitForSound as waitForHeard } from "./lib/sound.js";

const shared = serveAndLaunch();
const CHARGE_AND_FLIGHT_MS = 520 + 1710;

test("M silences a voice as it plays and the next jump; after M again the next charge is heard", async () => {
  const recording = await shared.browser.recordSound();
  try {
    await withGame(shared.browser, shared.server.url, {}, async (page) => {
      await waitForVoicesDecoded(page, 2);
      const buttons = mouseButtons(page);
      await leaveTitle(page, buttons);
      await waitForSound(page);
      assert.match(await page.text("#hint"), /M mutes/, "the hint says M mutes");

      // A charge long enough that its voice has ended, then the flight
      // voice, M pressed once a tenth of that has been heard. A busy machine
      // may hold a voice back, so what is heard is reckoned in all.
      let from = recording.bytes();
      await chargeFor(page, buttons, 60);
      await waitForHeard(recording, from, (sound) => heardMs(sound) >= 700, "the charge voice and a tenth of the flight's");
      await page.press("m");
      const heard = heardMs(await waitForHeard(recording, from, silentFor(700), "silence after M"));
      assert.ok(heard < CHARGE_AND_FLIGHT_MS - 500, `after M, ${heard} ms heard of the voices' ${CHARGE_AND_FLIGHT_MS}`);

      await buttons.pressRight();
      await waitForScene(page, "ready");
      await buttons.releaseRight();
      from = recording.bytes();
      await chargeFor(page, buttons, 60);
      await waitForScene(page, "landed");
      const muted = await waitForHeard(recording, from, ({ end }) => end >= 2500, "2.5 s recorded");
      assert.deepEqual(muted.spans, [], "sound while muted");
      assert.deepEqual((await played(page)).slice(-2), ["charge", "flight"], "the voices played, unheard");

      await page.press("m");
      await buttons.pressRight();
      await waitForScene(page, "ready");
      await buttons.releaseRight();
      from = recording.bytes();
      await buttons.pressLeft();
      await waitForHeard(recording, from, (sound) => heardMs(sound) >= 100, "the charge voice after M again");
      await buttons.releaseLeft();
    });
  } finally {
    await recording.stop();
  }
});
