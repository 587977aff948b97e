// Playing the browser build as a player does, with a mouse and with
// fingers: leaving the title, charging, jumping, landing, coming back for
// another go, the page losing the focus mid-charge, and Escape.

import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { cannot, serveAndLaunch, waitForGameState, withGame } from "./lib/browser.js";
import {
  assertLandedAtTarget,
  canvasBox,
  canvasPoint,
  chargeFor,
  chargeGreens,
  fingers,
  inkOf,
  leaveTitle,
  look,
  mouseButtons,
  played,
  startProbe,
  stopProbe,
  targetOfLastGreen,
  waitForAnimationFrames,
  waitForRedness,
  waitForScene,
  waitForVoicesDecoded,
} from "./lib/game.js";

const shared = serveAndLaunch();

test("a click leaves the title for Ready: the figure, 0cm and a tick every 100 px from x = 60", async () => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    assert.equal(await page.title(), "Quimbleroo");
    const innerWidth = await page.evaluate(() => window.innerWidth);
    const { width, height } = await canvasBox(page);
    assert.deepEqual({ width, height }, { width: innerWidth - 20, height: 100 });

    const ready = await leaveTitle(page);
    assert.equal(ready.figure.green, 255, "the figure is white");
    assert.equal(ready.figure.width, (await inkOf(page, "＿＿○_")).width);
    const readout = ready.readout.at(-1)[1] - ready.readout[0][0] + 1;
    assert.equal(readout, (await inkOf(page, "0cm")).width, "the read-out is 0cm");
    const ticks = Array.from({ length: Math.floor(innerWidth / 100) }, (_, i) => 60 + 100 * i);
    assert.deepEqual(ready.ticks, ticks);
  });
});

test("a hold plays the charge voice and reddens the figure; a release after about 2 s lands at 3n - 86", async () => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    await waitForVoicesDecoded(page, 2);
    await leaveTitle(page);
    await startProbe(page);
    const buttons = mouseButtons(page);
    const pressed = performance.now();
    await buttons.pressLeft();
    await waitForScene(page, "charge");
    assert.deepEqual(await played(page), ["charge"]);
    await waitForRedness(page, 256 - 120); // 120 frames: 2 s at 60 frames a second
    await buttons.releaseLeft();
    const heldSeconds = (performance.now() - pressed) / 1000;
    const landed = await waitForScene(page, "landed");
    const { frames } = await stopProbe(page);

    const greens = chargeGreens(frames);
    assert.ok(greens[0] >= 253, `the first charge frames are white, not green ${greens[0]}`);
    assert.ok(greens.every((green, i) => i === 0 || green < greens[i - 1]), "each charge frame is redder");
    const { frames: n, target } = targetOfLastGreen(greens.at(-1));
    assert.ok(n <= 60 * heldSeconds + 3, `${n} charge frames in a hold of ${heldSeconds.toFixed(2)} s`);
    await assertLandedAtTarget(page, landed, target);
    assert.deepEqual(await played(page), ["charge", "flight"]);
  });
});

describe("after a landing the figure comes back for another jump", () => {
  const cases = [
    { name: "the right mouse button", options: {}, buttons: async (page) => mouseButtons(page) },
    // Both fingers come down together: the first was lifted for the jump.
    { name: "a second finger on a touch screen", options: { touch: true }, buttons: fingers },
  ];
  for (const { name, options, buttons: makeButtons } of cases) {
    test(name, { skip: options.touch && cannot("touch") }, async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        const buttons = await makeButtons(page);
        await leaveTitle(page, buttons);

        await chargeFor(page, buttons, 40);
        await waitForScene(page, "landed");
        await buttons.pressRight();
        const back = await waitForScene(page, "ready");
        await buttons.releaseRight();
        assert.equal(back.readout.at(-1)[1] - back.readout[0][0] + 1, (await inkOf(page, "0cm")).width);

        // and the next jump goes as the first did
        await chargeFor(page, buttons, 35);
        await waitForScene(page, "landed");
      });
    });
  }
});

describe("a tap shorter than a frame is seen", () => {
  const cases = [
    { name: "a mouse click", options: {}, tap: (page, at) => page.click(at) },
    { name: "a touch", options: { touch: true }, tap: (page, at) => page.tap(at) },
  ];
  for (const { name, options, tap } of cases) {
    test(name, { skip: options.touch && cannot("touch") }, async (t) => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        const at = await canvasPoint(page);
        // Press and release inside one animation frame, so inside one game frame.
        const tapInOneFrame = async () => {
          const before = await page.evaluate(() => window.__quimblerooTest.inputEvents.length);
          await tap(page, at);
          const [down, up] = await page.evaluate(async (from) => {
            const { inputEvents } = window.__quimblerooTest;
            while (inputEvents.length < from + 2) await new Promise(requestAnimationFrame);
            return inputEvents.slice(from, from + 2);
          }, before);
          if (down.frame !== up.frame) t.diagnostic(`the tap spanned animation frames ${down.frame}-${up.frame}`);
        };
        await waitForVoicesDecoded(page, 2);
        await waitForScene(page, "title");
        await tapInOneFrame();
        await waitForScene(page, "ready");

        // In Ready the press starts a charge and the release on the next
        // frame ends it too short: both voices, and back to Ready.
        await tapInOneFrame();
        await page.waitFor(() => window.__quimblerooTest.played.length >= 2, null, { what: "two voices played" });
        assert.deepEqual(await played(page), ["charge", "flight"]);
        await waitForScene(page, "ready");
      });
    });
  }
});

// A player letting go and gripping again at once, or a frame a busy machine
// delays, gives the game a release and a press within one frame: the release
// jumps, and the press after it is one of its own.
describe("a release and a press within one frame: the jump is not lost", () => {
  const cases = [
    { name: "with a mouse", options: {}, buttons: async (page) => mouseButtons(page) },
    { name: "with a finger", options: { touch: true }, buttons: fingers },
  ];
  for (const { name, options, buttons: makeButtons } of cases) {
    test(name, { skip: options.touch && cannot("touch") }, async (t) => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        const buttons = await makeButtons(page);
        await leaveTitle(page, buttons);
        await startProbe(page);
        await buttons.pressLeft();
        await waitForRedness(page, 256 - 40);
        const before = await page.evaluate(() => window.__quimblerooTest.inputEvents.length);
        await buttons.releaseAndPressLeft();
        const [up, down] = await page.evaluate(async (from) => {
          const { inputEvents } = window.__quimblerooTest;
          while (inputEvents.length < from + 2) await new Promise(requestAnimationFrame);
          return inputEvents.slice(from, from + 2);
        }, before);
        assert.deepEqual([up.type, down.type], ["pointerup", "pointerdown"]);
        if (up.frame !== down.frame) t.diagnostic(`the release and the press spanned animation frames ${up.frame}-${down.frame}`);
        const landed = await waitForScene(page, "landed");
        const greens = chargeGreens((await stopProbe(page)).frames);
        await assertLandedAtTarget(page, landed, targetOfLastGreen(greens.at(-1)).target);
        await buttons.releaseLeft();
      });
    });
  }
});

// Watches a page that is away for `count` animation frames or `ms` of the
// clock, whichever ends first (a page in the background that draws may get
// no animation frames at all), or until the probe sees a game frame.
function watchAway(page, count, ms) {
  return page.evaluate(
    ([count, ms]) =>
      new Promise((done) => {
        const tools = window.__quimblerooTest;
        const [frames, end, deadline] = [tools.frames.length, tools.animationFrame + count, performance.now() + ms];
        const check = () =>
          tools.frames.length !== frames || tools.animationFrame >= end || performance.now() >= deadline
            ? done()
            : setTimeout(check, 20);
        check();
      }),
    [count, ms],
  );
}

describe("the page losing the focus mid-charge stands the game still", () => {
  // A release while away reaches the page as its browser lets it: in the
  // background, or missed and seen in the next mouse event on its return.
  const cases = [
    { name: "with the button held through it", releasedWhileAway: false },
    { name: "with the button let go while away", releasedWhileAway: true },
  ];
  for (const { name, releasedWhileAway } of cases) {
    test(name, async () => {
      await withGame(shared.browser, shared.server.url, {}, async (page) => {
        await leaveTitle(page);
        await startProbe(page);
        const buttons = mouseButtons(page);
        await buttons.pressLeft();
        await waitForRedness(page, 256 - 40);

        await page.goAway();
        const frameCount = () => page.evaluate(() => window.__quimblerooTest.frames.length);
        await watchAway(page, 10, 1000);
        const away = await look(page);
        const framesAway = await frameCount();
        await watchAway(page, 45, 3000);
        assert.equal(await frameCount(), framesAway, "no game frame ran while away");
        assert.deepEqual(await look(page), away);

        if (releasedWhileAway) {
          await buttons.releaseLeft();
          await page.comeBack();
        } else {
          await page.comeBack();
          // Still held: the charge goes on from where it stood.
          await waitForRedness(page, away.figure.green - 20);
          await buttons.releaseLeft();
        }
        const landed = await waitForScene(page, "landed");
        const greens = chargeGreens((await stopProbe(page)).frames);
        const next = greens.find((green) => green < away.figure.green);
        assert.ok(next >= away.figure.green - 3, `the charge went on from green ${away.figure.green} at ${next}`);
        await assertLandedAtTarget(page, landed, targetOfLastGreen(greens.at(-1)).target);
      });
    });
  }
});

test("Escape ends the game: the page says so and the loop stops", async () => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    await waitForScene(page, "title");
    await startProbe(page);
    await waitForAnimationFrames(page, 10);
    await page.press("Escape");
    await waitForGameState(page, "ended");
    const status = await page.text("#status");
    assert.match(status, /ended/i);
    assert.match(status, /reload/i);
    assert.doesNotMatch(status.trim(), /\n/);
    const frames = async () => (await page.evaluate(() => window.__quimblerooTest.frames.length));
    await waitForAnimationFrames(page, 5);
    const shown = await frames();
    assert.ok(shown > 5, "the title was scrolling before");
    await waitForAnimationFrames(page, 45);
    assert.equal(await frames(), shown, "nothing is drawn after the end");
  });
});
