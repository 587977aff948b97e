// M mutes and unmutes, heard in what the browser plays (its sound server's
// recording): M pressed while the flight voice plays silences it at once,
// the next charge and flight are silent, and after M again the next charge
// is heard. The hint line says so.

import assert from "node:assert/strict";
import { test } from "node:test";
import { serveAndLaunch, withGame } from "./lib/browser.js";
import { chargeFor, leaveTitle, mouseButtons, waitForScene, waitForSound, waitForVoicesDecoded } from "./lib/game.js";
import {
  assertNextChargeHeard,
  assertSilentJump,
  heardMs,
  silentFor,
  waitForSound as waitForHeard,
  withRecording,
} from "./lib/sound.js";

const shared = serveAndLaunch();
const CHARGE_AND_FLIGHT_MS = 520 + 1710;

test("M silences a voice as it plays and the next jump; after M again the next charge is heard", () =>
  withRecording(shared.browser, (recording) =>
    withGame(shared.browser, shared.server.url, {}, async (page) => {
      await waitForVoicesDecoded(page, 2);
      const buttons = mouseButtons(page);
      await leaveTitle(page, buttons);
      await waitForSound(page);
      assert.match(await page.text("#hint"), /M mutes/, "the hint says M mutes");

      // A charge long enough that its voice has ended, then the flight
      // voice, M pressed as soon as that is heard: it cuts the flight voice
      // short, however late a busy machine lets it come within the voice's
      // 1.7 s (heard whole, the two sound for 2230 ms as sound_spans.py
      // reckons them). A busy machine may hold a voice back, so what is
      // heard is reckoned in all; one that lets M come only once the voice
      // has ended by itself has the jump played again (M unmuted first), up
      // to five times: M that silences nothing does so every time.
      let heard;
      for (let attempt = 1; ; attempt++) {
        const from = recording.bytes();
        await chargeFor(page, buttons, 60);
        await waitForHeard(recording, from, (sound) => heardMs(sound) >= 570, "the charge voice and the flight's beginning");
        await page.press("m");
        heard = heardMs(await waitForHeard(recording, from, silentFor(700), "silence after M"));
        if (heard < CHARGE_AND_FLIGHT_MS - 100 || attempt === 5) break;
        await page.press("m");
        await buttons.pressRight();
        await waitForScene(page, "ready");
        await buttons.releaseRight();
      }
      assert.ok(heard < CHARGE_AND_FLIGHT_MS - 100, `after M, ${heard} ms heard of the voices' ${CHARGE_AND_FLIGHT_MS}`);

      await buttons.pressRight();
      await waitForScene(page, "ready");
      await buttons.releaseRight();
      await assertSilentJump(page, recording, buttons, "muted");
      await page.press("m");
      await assertNextChargeHeard(page, recording, buttons, "after M again");
    }),
  ));
