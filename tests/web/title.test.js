// The title marquee and the game's pace: "Quimbleroo" scrolls 4 px a frame
// from x = 0 and wraps around, at 60 frames a second by the clock, on a
// display that makes 60 animation frames a second and on one that makes
// them as fast as it can.

import assert from "node:assert/strict";
import { test } from "node:test";
import { cannot, launchBrowser, withGame } from "./lib/browser.js";
import { inkOf, waitForScene } from "./lib/game.js";
import { requireSite, serveSite } from "./lib/site.js";

// A narrow page, so that the title wraps around every 100 frames.
const VIEWPORT = { width: 400, height: 200 };
const FRAMES_WATCHED = 200;

// Where the title is drawn on each frame, by the game's rules: at marqueeX,
// then marqueeX += 4; once marqueeX >= screenWidth - titleWidth a copy is
// drawn at marqueeX - screenWidth, and once marqueeX >= screenWidth it
// starts over from the copy's place plus one step.
function expectedMarquee({ frames, screenWidth, titleWidth }) {
  const places = [];
  let marqueeX = 0;
  for (let frame = 0; frame < frames; frame++) {
    const drawn = [marqueeX];
    marqueeX += 4;
    if (marqueeX >= screenWidth - titleWidth) {
      drawn.unshift(marqueeX - screenWidth);
      if (marqueeX >= screenWidth) marqueeX = marqueeX - screenWidth + 4;
    }
    places.push(drawn);
  }
  return places;
}

// Whether runs of ink seen on the canvas are the title drawn at `places`:
// an edge inside the canvas is where the font puts it, an edge cut off by
// the canvas's side lies within the title (the cut may fall between letters).
function showsTitleAt(runs, places, { canvasWidth, ink }) {
  const copies = places
    .map((x) => ({ left: x + ink.left, right: x + ink.left + ink.width - 1 }))
    .filter(({ left, right }) => right >= 0 && left < canvasWidth);
  const whole = copies.filter(({ left, right }) => left >= 0 && right < canvasWidth);
  const fits = ([left, right], copy) =>
    (copy.left >= 0 ? left === copy.left : left >= 0 && left <= copy.right) &&
    (copy.right < canvasWidth ? right === copy.right : right < canvasWidth && right >= copy.left);
  return (
    runs.length <= copies.length &&
    runs.length >= whole.length &&
    runs.every((run) => copies.some((copy) => fits(run, copy))) &&
    whole.every((copy) => runs.some((run) => fits(run, copy)))
  );
}

// Places each frame the probe saw among the expected ones, in order; the
// probe may miss a frame now and then, never see one out of place.
function placeFrames(seen, expected, geometry) {
  const places = [];
  let next = 0;
  for (const frame of seen) {
    let place = next;
    while (place < next + 8 && !showsTitleAt(frame.runs, expected[place], geometry)) place++;
    assert.ok(
      place < next + 8,
      `frame ${places.length} showed ink at ${JSON.stringify(frame.runs)}, expected the title at ${expected[next]}`,
    );
    places.push(place);
    next = place + 1;
  }
  return places;
}

const displays = [
  { name: "a display of 60 frames a second", fast: false },
  { name: "a fast display", fast: true },
];

for (const display of displays) {
  const name = `the title scrolls 4 px a frame and wraps, at 60 frames a second, on ${display.name}`;
  test(name, { skip: display.fast && cannot("fastDisplay") }, async () => {
    requireSite();
    const server = await serveSite();
    const browser = await launchBrowser({ fastDisplay: display.fast });
    try {
      const options = { viewport: VIEWPORT, tools: { fastDisplay: display.fast, probeFromStart: true } };
      // A machine starved for a while (two cores shared by several browsers)
      // may draw fewer than half the frames offered for one stretch: the
      // game is loaded again, up to three times. A kit that drops every
      // other frame does so every time.
      for (let attempt = 1, slow = true; slow; attempt++) {
        slow = false;
        await withGame(browser, server.url, options, async (page) => {
          await waitForScene(page, "title");
          await page.waitFor((count) => window.__quimblerooTest.frames.length >= count, FRAMES_WATCHED, {
            timeout: 60_000,
            what: `${FRAMES_WATCHED} title frames`,
          });
          const { frames, rafCount } = await page.evaluate(() => window.__quimblerooTest.stopProbe());
          const title = frames.filter((frame) => frame.runs.length > 0);
          const geometry = await page.evaluate(() => ({
            screenWidth: window.innerWidth,
            canvasWidth: parseFloat(document.getElementById("screen").style.width),
          }));
          const ink = await inkOf(page, "Quimbleroo");
          const expected = expectedMarquee({
            frames: FRAMES_WATCHED * 8,
            screenWidth: geometry.screenWidth,
            titleWidth: Math.round(ink.advance),
          });

          const places = placeFrames(title, expected, { ...geometry, ink });
          assert.equal(places[0], 0, "the title starts at x = 0");
          const wraps = title.filter((frame) => frame.runs.length === 2).length;
          assert.ok(wraps > 0, "the title wrapped around");
          const missed = places.at(-1) + 1 - places.length;
          assert.ok(missed <= places.length / 20, `${missed} of ${places.at(-1) + 1} frames not seen`);

          // By the clock: the frames shown over the time they took.
          const seconds = (title.at(-1).time - title[0].time) / 1000;
          const perSecond = (places.at(-1) - places[0]) / seconds;
          assert.ok(perSecond <= 61, `${perSecond.toFixed(1)} frames a second`);
          // A busy machine may drop frames, but not half of those the page had
          // the animation frames for: 60 a second, or fewer where the machine
          // is so busy that the browser makes fewer animation frames than that.
          const animationFrames = rafCount / ((frames.at(-1).time - frames[0].time) / 1000);
          const offered = Math.min(60, animationFrames);
          const starved = perSecond < offered / 2 || (display.fast && animationFrames < 75);
          if (starved && attempt < 3) {
            slow = true;
            return;
          }
          assert.ok(
            perSecond >= offered / 2,
            `${perSecond.toFixed(1)} frames a second, of ${animationFrames.toFixed(1)} animation frames`,
          );
          // No frame ahead of its tick: between any two frames seen, no more
          // frames than 60 a second allow. A frame late by a little is followed
          // by one on time, so two may come close together; and the probe sees
          // each up to an animation frame late: two frames of slack.
          for (let i = 0; i < title.length; i++) {
            for (let j = i + 1; j < title.length; j++) {
              const allowed = ((title[j].time - title[i].time) * 60) / 1000 + 2;
              const ran = places[j] - places[i];
              assert.ok(ran <= allowed, `${ran} frames in ${(title[j].time - title[i].time).toFixed(1)} ms`);
            }
          }
          // The display must outrun 60 frames a second by enough that a kit
          // showing a frame on every animation frame would fail the count
          // above. A loaded two-core machine makes about 90 of the several
          // hundred it makes when idle, which is still plenty.
          if (display.fast) {
            assert.ok(animationFrames >= 75, `the display made only ${animationFrames.toFixed(0)} frames a second`);
          }
        });
      }
    } finally {
      await browser.close();
      await server.stop();
    }
  });
}
