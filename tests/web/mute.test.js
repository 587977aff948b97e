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
  waitForSound as waitForHeard,
  withRecording,
} from "./lib/sound.js";

const shared = serveAndLaunch();
const CHARGE_MS = 520;
const FLIGHT_MS = 1710;
const CHARGE_AND_FLIGHT_MS = CHARGE_MS + FLIGHT_MS;
// A sound path that stalls under load breaks a voice and loses some of it
// at the break: still the voice, though shorter (WebKit's once came as 260
// and 236 ms, 4 s apart).
const HEARD_SLACK_MS = 100;

test("M silences a voice as it plays and the next jump; after M again the next charge is heard", () =>
  withRecording(shared.browser, (recording) =>
    withGame(shared.browser, shared.server.url, {}, async (page) => {
      await waitForVoicesDecoded(page, 2);
      const buttons = mouseButtons(page);
      await leaveTitle(page, buttons);
      await waitForSound(page);
      assert.match(await page.text("#hint"), /M mutes/, "the hint says M mutes");

      // A charge long enough that its voice has ended, then the flight
      // voice, M pressed as soon as the page has started that: it cuts the
      // flight voice short, however late a busy machine lets it come within
      // the voice's 1.7 s (heard whole, the two sound for 2230 ms as
      // sound_spans.py reckons them). M is timed on the page's word, not on
      // the recording, which a starved sound server hands over late; what is
      // heard is read once the recording reaches where the flight voice
      // would have ended, placed from where the charge voice begins in it
      // (the two go out alike, as far apart as the page played them). One
      // that lets M come only once the voice has ended by itself has the
      // jump played again (M unmuted first), up to five times: M that
      // silences nothing does so every time.
      let heard;
      for (let attempt = 1; ; attempt++) {
        const from = recording.bytes();
        const playsBefore = await page.evaluate(() => window.__quimblerooTest.played.length);
        await chargeFor(page, buttons, 60);
        const [charge, flight] = await page.waitFor(
          (count) => {
            const played = window.__quimblerooTest.played;
            return played.length >= count + 2 && played.slice(count, count + 2);
          },
          playsBefore,
          { what: "the charge voice and the flight's played" },
        );
        await page.press("m");
        const chargeHeard = await waitForHeard(
          recording,
          from,
          (sound) => heardMs(sound) >= CHARGE_MS - HEARD_SLACK_MS,
          "the charge voice",
        );
        const flightEnd = chargeHeard.spans[0].start + (flight.at - charge.at) + FLIGHT_MS + 300;
        heard = heardMs(await waitForHeard(recording, from, ({ end }) => end >= flightEnd, "the flight voice's time"));
        if (heard < CHARGE_AND_FLIGHT_MS - HEARD_SLACK_MS || attempt === 5) break;
        await page.press("m");
        await buttons.pressRight();
        await waitForScene(page, "ready");
        await buttons.releaseRight();
      }
      assert.ok(heard < CHARGE_AND_FLIGHT_MS - HEARD_SLACK_MS, `after M, ${heard} ms heard of the voices' ${CHARGE_AND_FLIGHT_MS}`);

      await buttons.pressRight();
      await waitForScene(page, "ready");
      await buttons.releaseRight();
      await assertSilentJump(page, recording, buttons, "muted");
      await page.press("m");
      await assertNextChargeHeard(page, recording, buttons, "after M again");
    }),
  ));
