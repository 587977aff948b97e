// The browser kit on its own, without the game: its script loaded into a
// bare page of the site, driven with made-up events, the way the SDL kit's
// own tests push events at it. What a player does through the whole program
// is in the other files.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.js";
import { copySite, requireSite, serveSite } from "./lib/site.js";

// A page with a canvas and the kit opened on it, as window.kit.
const harness = `<!doctype html>
<canvas id="screen"></canvas><p id="status"></p>
<script src="kit.js"></script>
<script>
  // window.inAnimationFrame: whether the page is inside an animation frame's
  // callbacks (and the promise jobs they start), where what is drawn is
  // painted before the next one. Any later task sees false.
  const request = window.requestAnimationFrame;
  window.inAnimationFrame = false;
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      window.inAnimationFrame = true;
      setTimeout(() => (window.inAnimationFrame = false));
      callback(time);
    });
  const kit = quimblerooKit.createKit({
    canvas: document.getElementById("screen"),
    status: document.getElementById("status"),
    font: fetch("font/quimbleroo.woff").then((response) => response.arrayBuffer()),
  });
  window.kit = kit;
  // The game's side of the keys, made up: it keeps what it is handed, and
  // "x" alone plays.
  window.handed = [];
  const handKey = (key, down, repeat) => {
    window.handed.push([key, down, repeat]);
    return key === "x";
  };
  window.opened = kit.open(300, 100, 0xff000000, handKey);
  window.openedInAnimationFrame = window.opened.then(() => window.inAnimationFrame);
</script>`;

let browser;
let site;
let server;
before(async () => {
  requireSite();
  site = await copySite({ "kit-harness.html": harness });
  server = await serveSite(site.dir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  await site?.remove();
});

// Runs `body` on a fresh page with the kit opened.
async function withKit(body, options = {}) {
  const page = await openPage(browser, `${server.url}kit-harness.html`, options);
  try {
    assert.equal(await page.evaluate(() => window.opened), 0);
    await body(page);
  } finally {
    await page.close();
  }
}

// Plays `steps` in the page: event steps are dispatched at once; "frame"
// steps run the message pump and read the buttons as the game would see
// them that frame. Returns the buttons of each frame.
function framesOf(page, steps) {
  return page.evaluate(async (steps) => {
    const canvas = document.getElementById("screen");
    const seen = [];
    for (const step of steps) {
      if (step === "frame") {
        await new Promise((resume) => window.kit.pump(resume));
        seen.push(window.kit.mouseButtons());
      } else if (step.window) {
        window.dispatchEvent(new Event(step.window));
      } else {
        const [type, init] = step;
        canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1, ...init }));
      }
    }
    return seen;
  }, steps);
}

const mouse = (type, buttons) => [type, { pointerType: "mouse", buttons }];
const finger = (type, pointerId) => [type, { pointerType: "touch", pointerId, buttons: type === "pointerup" ? 0 : 1 }];
const LEFT = 1;
const RIGHT = 2;

describe("buttons as the game sees them, frame by frame", () => {
  const cases = [
    {
      name: "a click shorter than a frame is seen for one frame",
      steps: ["frame", mouse("pointerdown", 1), mouse("pointerup", 0), "frame", "frame"],
      frames: [0, LEFT, 0],
    },
    {
      name: "a held left button stays down until released",
      steps: [mouse("pointerdown", 1), "frame", "frame", mouse("pointerup", 0), "frame"],
      frames: [LEFT, LEFT, 0],
    },
    {
      name: "the right button pressed while the left is held comes as a move",
      steps: [mouse("pointerdown", 1), "frame", mouse("pointermove", 3), "frame", mouse("pointerup", 0), "frame"],
      frames: [LEFT, LEFT | RIGHT, 0],
    },
    {
      name: "one finger is the left button, a second one at the same time the right",
      steps: [finger("pointerdown", 11), "frame", finger("pointerdown", 12), "frame", finger("pointerup", 12), "frame",
        finger("pointerup", 11), "frame"],
      frames: [LEFT, LEFT | RIGHT, LEFT, 0],
    },
    {
      name: "a two-finger tap shorter than a frame is still a right press",
      steps: [finger("pointerdown", 11), "frame", finger("pointerdown", 12), finger("pointerup", 12), "frame", "frame"],
      frames: [LEFT, LEFT | RIGHT, LEFT],
    },
    {
      name: "a press while another window has the focus does not count",
      steps: [{ window: "blur" }, mouse("pointerdown", 1), mouse("pointerup", 0), { window: "focus" }, "frame"],
      frames: [0],
    },
    {
      name: "a button held through a focus change stays down",
      steps: [mouse("pointerdown", 1), "frame", { window: "blur" }, { window: "focus" }, "frame"],
      frames: [LEFT, LEFT],
    },
    {
      name: "a button released while away is up on the first frame back",
      steps: [mouse("pointerdown", 1), "frame", { window: "blur" }, mouse("pointerup", 0), { window: "focus" }, "frame"],
      frames: [LEFT, 0],
    },
  ];
  for (const { name, steps, frames } of cases) {
    test(name, () => withKit(async (page) => assert.deepEqual(await framesOf(page, steps), frames)));
  }
});

test("the message pump holds the game while the page is away, and lets it go on return", () =>
  withKit(async (page) => {
    const held = await page.evaluate(async () => {
      window.dispatchEvent(new Event("blur"));
      let resumed = false;
      let resumedInAnimationFrame = null;
      let answer = null;
      const pumped = new Promise((resume) => window.kit.pump(resume)).then((value) => {
        resumed = true;
        resumedInAnimationFrame = window.inAnimationFrame;
        answer = value;
      });
      // Several animation frames go by with the page away.
      for (let i = 0; i < 10; i += 1) await new Promise(requestAnimationFrame);
      const whileAway = resumed;
      // The page comes back in a task of its own, as a focus event does.
      await new Promise((resume) => setTimeout(resume));
      window.dispatchEvent(new Event("focus"));
      await pumped;
      const whenInUse = await new Promise((resume) => window.kit.pump(resume));
      return { whileAway, afterReturn: resumed, resumedInAnimationFrame, answer, whenInUse };
    });
    // The game's side lets go of the keys after a wait (BACK_FROM_AWAY, 1).
    assert.deepEqual(held, { whileAway: false, afterReturn: true, resumedInAnimationFrame: true, answer: 1, whenInUse: 0 });
  }));

describe("keys: handed on to the game's side, which says which play", () => {
  // [type, init] key events on the window, or { window } focus events.
  const key = (type, init) => [type, { bubbles: true, cancelable: true, ...init }];
  const cases = [
    {
      name: "a key is handed on as it goes down and up, its auto-repeat marked; one that plays keeps no default",
      steps: [key("keydown", { key: "x" }), key("keydown", { key: "x", repeat: true }), key("keyup", { key: "x" })],
      handed: [["x", true, false], ["x", true, true], ["x", false, false]],
      prevented: [true, true, true],
    },
    {
      name: "a key that does not play keeps its default",
      steps: [key("keydown", { key: " " }), key("keyup", { key: " " })],
      handed: [[" ", true, false], [" ", false, false]],
      prevented: [false, false],
    },
    {
      name: "pressed with Ctrl, Alt or Meta a key is the browser's; its release is still handed on",
      steps: [key("keydown", { key: "x", ctrlKey: true }), key("keydown", { key: "x", altKey: true }),
        key("keydown", { key: "x", metaKey: true }), key("keyup", { key: "x", ctrlKey: true })],
      handed: [["x", false, false]],
      prevented: [false, false, false, true],
    },
    {
      name: "a key pressed while another window has the focus is no move; its release is handed on",
      steps: [{ window: "blur" }, key("keydown", { key: "x" }), key("keyup", { key: "x" }), { window: "focus" }],
      handed: [["x", false, false]],
      prevented: [false, true],
    },
    {
      name: "Escape stays the kit's own",
      steps: [key("keydown", { key: "Escape" }), key("keyup", { key: "Escape" })],
      handed: [],
      prevented: [false, false],
    },
  ];
  for (const { name, steps, handed, prevented } of cases) {
    test(name, () =>
      withKit(async (page) => {
        const seen = await page.evaluate((steps) => {
          const prevented = [];
          for (const step of steps) {
            if (step.window) {
              window.dispatchEvent(new Event(step.window));
              continue;
            }
            const [type, init] = step;
            const event = new KeyboardEvent(type, init);
            document.body.dispatchEvent(event);
            prevented.push(event.defaultPrevented);
          }
          return { handed: window.handed, prevented };
        }, steps);
        assert.deepEqual(seen, { handed, prevented });
      }));
  }
});

// The first frame after the start, and after a return, is drawn where the
// browser paints it before the game draws the next: in an animation frame
// (the return is in the test above).
test("the game's first frame is drawn in an animation frame, so that it is shown", () =>
  withKit(async (page) => assert.equal(await page.evaluate(() => window.openedInAnimationFrame), true)));

test("frames are let through at 60 a second by the clock, never before their tick", () =>
  withKit(async (page) => {
    const times = await page.evaluate(async () => {
      // The time of the animation frame the kit let each frame through on,
      // as its callback was given it: what the kit goes by. (WebKit's
      // document.timeline, rounded to the millisecond apart, can be 1 ms off it.)
      let frameTime = null;
      const request = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) =>
        request((time) => {
          frameTime = time;
          callback(time);
        });
      const shown = [];
      for (let i = 0; i < 61; i += 1) {
        await new Promise((resume) => window.kit.present(resume));
        shown.push(frameTime);
      }
      window.requestAnimationFrame = request;
      return shown;
    });
    // The first present starts the ticks; tick k of the 60 that follow is
    // due k/60 s later. A frame may be late on a loaded machine, never early
    // (beyond the rounding of animation frame times).
    const origin = times[0];
    let ticksSinceOrigin = 0;
    let originAt = origin;
    for (const time of times.slice(1)) {
      ticksSinceOrigin += 1;
      const due = originAt + (ticksSinceOrigin * 1000) / 60;
      assert.ok(time >= due - 1.5, `a frame at ${(time - originAt).toFixed(2)} ms, due at ${(due - originAt).toFixed(2)}`);
      // A frame a whole tick late starts the ticks afresh.
      if (time > due + 1000 / 60) {
        originAt = time;
        ticksSinceOrigin = 0;
      }
    }
    const perSecond = (60 * 1000) / (times.at(-1) - origin);
    assert.ok(perSecond <= 61, `${perSecond.toFixed(1)} frames a second`);
  }));

test("text widths come from the game's font, in CSS pixels whatever the display", async () => {
  const widths = [];
  for (const scale of [1, 2]) {
    await withKit(async (page) => {
      widths.push(await page.evaluate(() => ["Quimbleroo", "＿＿○_", "_|＼○_ ﾋｬｯ"].map((text) => window.kit.textWidth(text))));
    }, { scale });
  }
  assert.deepEqual(widths[0], widths[1]);
  // The font is monospaced: an ASCII or half-width katakana character is 8
  // pixels at 16 px, and a full-width one twice that.
  assert.deepEqual(widths[0], [80, 56, 88]);
});
