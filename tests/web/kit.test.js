// The browser kit on its own, without the game: its script and its C++ side
// (the probe, tests/web/kit_probe/, in the game's place) loaded into a bare
// page of the site and driven with made-up events, the way the SDL kit's own
// tests push events at it. What a player does through the whole program is
// in the other files.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.js";
import { copySite, kitScript, requireSite, serveSite } from "./lib/site.js";

// QUIMBLEROO_WEB_KIT_PROBE points the tests at another build of the probe.
const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const probeDir = resolve(process.env.QUIMBLEROO_WEB_KIT_PROBE ?? join(repoRoot, "build-web", "tests", "web", "kit_probe"));

// A page with a canvas, the kit opened on it (window.kit, its script's side)
// and window.probe(name, ...args), which calls the probe's probe_<name> as
// the game calls the kit, waiting where the game would.
const harness = `<!doctype html>
<canvas id="screen"></canvas><p id="status"></p><p id="scene"></p>
<script src="kit.js"></script>
<script>
  // window.inAnimationFrame: whether the page is inside an animation frame's
  // callbacks (and the promise jobs they start), where what is drawn is
  // painted before the next one. Any later task sees false. frameTime: the
  // time the last animation frame's callback was given.
  const request = window.requestAnimationFrame;
  window.inAnimationFrame = false;
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      window.inAnimationFrame = true;
      window.frameTime = time;
      setTimeout(() => (window.inAnimationFrame = false));
      callback(time);
    });
  // The font's bytes, held until that many animation frames after the kit
  // is opened (?fontAfterFrames=N): a font slower to come than the first frame.
  let started;
  const starting = new Promise((resolve) => (started = resolve));
  async function fontAfterFrames(frames) {
    const bytes = await fetch("font/quimbleroo.woff").then((response) => response.arrayBuffer());
    if (frames === 0) return bytes;
    await starting;
    for (let i = 0; i < frames; i += 1) await new Promise(request);
    await new Promise((resolve) => setTimeout(resolve)); // in a task of its own, as a fetch ends
    return bytes;
  }
  const kit = quimblerooKit.createKit({
    canvas: document.getElementById("screen"),
    status: document.getElementById("status"),
    scene: document.getElementById("scene"),
    font: fontAfterFrames(Number(new URLSearchParams(location.search).get("fontAfterFrames") ?? 0)),
  });
  window.kit = kit;
  const loaded = new Promise((resolve) => (window.Module = { kit, probeReady: resolve }));
  window.probe = (name, ...args) =>
    Module.ccall("probe_" + name, "number", args.map((arg) => (typeof arg === "string" ? "string" : "number")), args, {
      async: true,
    });
  window.opened = loaded.then(() => {
    const opening = probe("start", 300, 100);
    started();
    return opening;
  });
  window.openedInAnimationFrame = window.opened.then(() => window.inAnimationFrame);
</script>
<script src="kit_probe.js"></script>`;

let browser;
let site;
let server;
let shared; // the page most tests share, each with the kit started afresh
before(async () => {
  requireSite();
  if (!existsSync(join(probeDir, "kit_probe.wasm"))) {
    throw new Error(`no kit probe in ${probeDir}: build it with cmake --build build-web --target quimbleroo_web_kit_probe`);
  }
  site = await copySite({
    "kit-harness.html": harness,
    "kit.js": await readFile(kitScript),
    "kit_probe.js": await readFile(join(probeDir, "kit_probe.js")),
    "kit_probe.wasm": await readFile(join(probeDir, "kit_probe.wasm")),
  });
  server = await serveSite(site.dir);
  browser = await launchBrowser();
  shared = await openHarness();
});
after(async () => {
  await shared?.close();
  await browser?.close();
  await server?.stop();
  await site?.remove();
});

async function openHarness({ query = "", ...options } = {}) {
  const page = await openPage(browser, `${server.url}kit-harness.html${query}`, options);
  assert.equal(await page.evaluate(() => window.opened), 0);
  return page;
}

// Runs `body` with the kit started afresh: on the shared page, ended and
// started again (as the game's program could), or, given options, on a page
// of its own, the shared one closed meanwhile. (Each page WebKit opens is a
// browser of its own, slow to start, and it runs one at a time.)
async function withKit(body, options = null) {
  if (!options) {
    assert.equal(await shared.evaluate(async () => (await probe("end"), probe("start", 300, 100))), 0);
    return body(shared);
  }
  await shared.close();
  try {
    const page = await openHarness(options);
    try {
      await body(page);
    } finally {
      await page.close();
    }
  } finally {
    shared = await openHarness();
  }
}

const ESCAPE = 1; // CheckHitKey's code, and beside the buttons in what a frame reads
const ESCAPE_READ = 1 << 8;

// Plays `steps` in the page: event steps are dispatched at once; "frame"
// steps run the message pump and read the buttons (and Escape) as the game
// would that frame. Returns what each frame read, and for each key event
// whether the page kept it from its default.
function play(page, steps) {
  return page.evaluate(async ({ steps, escape, escapeRead }) => {
    const canvas = document.getElementById("screen");
    const frames = [];
    const prevented = [];
    for (const step of steps) {
      if (step === "frame") {
        await probe("pump");
        frames.push((await probe("buttons")) | ((await probe("key", escape)) ? escapeRead : 0));
      } else if (step.window) {
        window.dispatchEvent(new Event(step.window));
      } else if (step.key) {
        const event = new KeyboardEvent(step.type, { bubbles: true, cancelable: true, ...step });
        document.body.dispatchEvent(event);
        prevented.push(event.defaultPrevented);
      } else {
        const [type, init] = step;
        canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1, ...init }));
      }
    }
    return { frames, prevented };
  }, { steps, escape: ESCAPE, escapeRead: ESCAPE_READ });
}

const mouse = (type, buttons) => [type, { pointerType: "mouse", buttons }];
const finger = (type, pointerId) => [type, { pointerType: "touch", pointerId, buttons: type === "pointerup" ? 0 : 1 }];
const key = (type, name, init = {}) => ({ type, key: name, ...init });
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
      name: "a release and a press within one frame are up for a frame, then down again",
      steps: [mouse("pointerdown", 1), "frame", mouse("pointerup", 0), mouse("pointerdown", 1), "frame", "frame"],
      frames: [LEFT, 0, LEFT],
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
      name: "a finger lifted and put down again within one frame is up for a frame, then down again",
      steps: [finger("pointerdown", 11), "frame", finger("pointerup", 11), finger("pointerdown", 13), "frame", "frame"],
      frames: [LEFT, 0, LEFT],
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
    // A browser cannot be asked which buttons are down: a release the page
    // missed while away is put right by the pointer's next event, which
    // carries every button.
    {
      name: "a release missed while away is seen at the next pointer event",
      steps: [mouse("pointerdown", 1), "frame", { window: "blur" }, { window: "focus" }, "frame",
        mouse("pointermove", 0), "frame"],
      frames: [LEFT, LEFT, 0],
    },
    {
      name: "the button of the click that brought the page back counts only once let go",
      steps: [{ window: "blur" }, mouse("pointerdown", 1), { window: "focus" }, "frame", mouse("pointermove", 1), "frame",
        mouse("pointerup", 0), mouse("pointerdown", 1), "frame"],
      frames: [0, 0, LEFT],
    },
  ];
  for (const { name, steps, frames } of cases) {
    test(name, () => withKit(async (page) => assert.deepEqual((await play(page, steps)).frames, frames)));
  }
});

describe("keys as the game sees them, and whether the page keeps them from their default", () => {
  const cases = [
    {
      name: "Space, Enter and R play as the buttons, and do nothing else; auto-repeat is no press",
      steps: [key("keydown", " "), "frame", key("keydown", " ", { repeat: true }), "frame", key("keyup", " "), "frame",
        key("keydown", "Enter"), key("keydown", "r"), "frame", key("keyup", "Enter"), key("keyup", "r"), "frame"],
      frames: [LEFT, LEFT, 0, LEFT | RIGHT, 0],
      prevented: [true, true, true, true, true, true, true],
    },
    {
      name: "a key let go and pressed again within one frame is up for a frame, then down again",
      steps: [key("keydown", "Enter"), "frame", key("keyup", "Enter"), key("keydown", "Enter"), "frame", "frame"],
      frames: [LEFT, 0, LEFT],
      prevented: [true, true, true],
    },
    {
      name: "M is no button of the game's, and does nothing else",
      steps: [key("keydown", "m"), "frame", key("keyup", "m"), "frame"],
      frames: [0, 0],
      prevented: [true, true],
    },
    {
      name: "a key that does not play keeps its default",
      steps: [key("keydown", "x"), "frame", key("keyup", "x")],
      frames: [0],
      prevented: [false, false],
    },
    {
      name: "pressed with Ctrl, Alt or Meta a key is the browser's; its release counts",
      steps: [key("keydown", "r", { ctrlKey: true }), key("keydown", " ", { altKey: true }),
        key("keydown", "Enter", { metaKey: true }), "frame", key("keydown", "r"), "frame", key("keyup", "r", { ctrlKey: true }),
        "frame"],
      frames: [0, RIGHT, 0],
      prevented: [false, false, false, true, true],
    },
    {
      name: "a key pressed while another window has the focus is no move; its release is the game's",
      steps: [{ window: "blur" }, key("keydown", " "), key("keyup", " "), { window: "focus" }, "frame"],
      frames: [0],
      prevented: [false, true],
    },
    {
      name: "Escape is read while down, a tap for a frame, and keeps its default",
      steps: [key("keydown", "Escape"), "frame", key("keyup", "Escape"), "frame", key("keydown", "Escape"),
        key("keyup", "Escape"), "frame", "frame"],
      frames: [ESCAPE_READ, 0, ESCAPE_READ, 0],
      prevented: [false, false, false, false],
    },
    {
      name: "Escape with Ctrl held is the browser's",
      steps: [key("keydown", "Escape", { ctrlKey: true }), "frame"],
      frames: [0],
      prevented: [false],
    },
  ];
  for (const { name, steps, frames, prevented } of cases) {
    test(name, () => withKit(async (page) => assert.deepEqual(await play(page, steps), { frames, prevented })));
  }
});

test("the message pump holds the game while the page is away, and lets it go on return", () =>
  withKit(async (page) => {
    const held = await page.evaluate(async () => {
      window.dispatchEvent(new Event("blur"));
      let resumed = false;
      let resumedInAnimationFrame = null;
      const pumped = probe("pump").then(() => {
        resumed = true;
        resumedInAnimationFrame = window.inAnimationFrame;
      });
      // Several animation frames go by with the page away.
      for (let i = 0; i < 10; i += 1) await new Promise(requestAnimationFrame);
      const whileAway = resumed;
      // The page comes back in a task of its own, as a focus event does.
      await new Promise((resume) => setTimeout(resume));
      window.dispatchEvent(new Event("focus"));
      await pumped;
      return { whileAway, afterReturn: resumed, resumedInAnimationFrame };
    });
    assert.deepEqual(held, { whileAway: false, afterReturn: true, resumedInAnimationFrame: true });
  }));

// The first frame after the start, and after a return, is drawn where the
// browser paints it before the game draws the next: in an animation frame
// (the return is in the test above). The kit asks for that frame as it
// starts to open; a font that comes only after it has passed must not have
// the game draw outside the next one.
describe("the game's first frame is drawn in an animation frame, so that it is shown", () => {
  test("with the font in before the frame", async () =>
    assert.equal(await shared.evaluate(() => window.openedInAnimationFrame), true));
  test("with the font in three frames after", () =>
    withKit(async (page) => assert.equal(await page.evaluate(() => window.openedInAnimationFrame), true), {
      query: "?fontAfterFrames=3",
    }));
});

test("frames are let through at 60 a second by the clock, never before their tick", () =>
  withKit(async (page) => {
    // The time of the animation frame each flip let the game go on in, as
    // its callback was given it: what the kit goes by. (WebKit's
    // document.timeline, rounded to the millisecond apart, can be 1 ms off it.)
    const times = await page.evaluate(async () => {
      // Longer than two ticks after the start: the first flip below is late.
      await new Promise((resume) => setTimeout(resume, 100));
      const shown = [];
      for (let i = 0; i < 61; i += 1) {
        await probe("flip");
        shown.push(window.frameTime);
      }
      return shown;
    });
    // The first frame comes long after the start, which is not caught up
    // on: the ticks start afresh from it, and tick k of the 60 that follow
    // is due k/60 s later. A frame may be late on a loaded machine, never early
    // (beyond the rounding of animation frame times).
    let ticksSinceOrigin = 0;
    let originAt = times[0];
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
    const perSecond = (60 * 1000) / (times.at(-1) - times[0]);
    assert.ok(perSecond <= 61, `${perSecond.toFixed(1)} frames a second`);
  }));

test("text widths come from the game's font, in CSS pixels whatever the display", async () => {
  const widths = [];
  for (const scale of [1, 2]) {
    await withKit(async (page) => {
      widths.push(await page.evaluate(() => ["Quimbleroo", "＿＿○_", "_|＼○_ ﾋｬｯ"].map((text) => window.kit.textWidth(text))));
    }, scale === 1 ? null : { scale });
  }
  assert.deepEqual(widths[0], widths[1]);
  // The font is monospaced: an ASCII or half-width katakana character is 8
  // pixels at 16 px, and a full-width one twice that.
  assert.deepEqual(widths[0], [80, 56, 88]);
});

// What every kit decides alike (platform/kit.h).
describe("as every kit does", () => {
  test("the game runs in a window: full screen is refused", () =>
    withKit(async (page) => {
      assert.deepEqual(await page.evaluate(async () => [await probe("window_mode", 0), await probe("window_mode", 1)]), [-1, 0]);
    }));

  test("a text's width: -1 for a negative byte count, and a count past its end measures to its end", () =>
    withKit(async (page) => {
      const widths = await page.evaluate(async () => [
        await probe("text_width", "0cm", -1),
        await probe("text_width", "0cm", 100),
        await probe("text_width", "0cm", 3),
        await probe("text_width", "0cm", 1),
      ]);
      assert.deepEqual(widths, [-1, 24, 24, 8]);
    }));

  test("an edge colour outlines the text; edge colour 0 draws none", () =>
    withKit(async (page) => {
      const reds = await page.evaluate(async () => {
        const canvas = document.getElementById("screen");
        const redPixels = () => {
          const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
          let count = 0;
          for (let i = 0; i < data.length; i += 4) count += data[i] > 200 && data[i + 1] < 60 && data[i + 2] < 60;
          return count;
        };
        const drawn = [];
        for (const edgeRed of [-1, 255]) {
          await probe("clear");
          await probe("draw_text", 40, 30, "0cm", edgeRed);
          drawn.push(redPixels());
        }
        return drawn;
      });
      assert.equal(reds[0], 0);
      assert.ok(reds[1] > 20, `${reds[1]} pixels of the edge`);
    }));
});

test("each frame's texts are handed to the program's describer, and the line it gives is said", () =>
  withKit(async (page) => {
    const said = await page.evaluate(async () => {
      await probe("describe_frames");
      await probe("clear");
      await probe("draw_text", 0, 0, "Zorbifly", -1);
      await probe("draw_text", 0, 50, "0cm", 255); // with an edge: drawn nine times, one text
      await probe("flip");
      return document.getElementById("scene").textContent;
    });
    assert.equal(said, "2 Zorbifly");
  }));
