// The page as the game's window, as a phone player holds it: a press
// anywhere on the page counts, a long press selects nothing and nothing
// scrolls or zooms, the voices start with touches alone under the strictest
// rule a browser applies to sound, and a quiet line below the canvas says
// how to play with what the player has.

import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { cannot, openPage, serveAndLaunch, waitForGameState, withGame } from "./lib/browser.js";
import {
  assertStageCentred,
  canvasPoint,
  chargeFor,
  fingers,
  leaveTitle,
  mouseButtons,
  played,
  waitForRedness,
  waitForScene,
  waitForSound,
  stagePlace,
  waitForVoicesDecoded,
} from "./lib/game.js";

// A page of the site's origin without the game, for the rule for sound alone.
const BLANK = "blank.html";
const shared = serveAndLaunch({ files: { [BLANK]: "<!doctype html><p>A blank page</p>" } });

const desktop = { viewport: { width: 1366, height: 300 } };
const phone = (width, height) => ({ viewport: { width, height }, scale: 3, mobile: true, touch: true });
const upright = phone(390, 844);
const onItsSide = phone(844, 390);
const strictAudio = (options) => ({ ...options, tools: { strictAudio: true } });
// What a case played with its fingers needs of the engine's automation.
const skipUnless = (input) => input === "fingers" && cannot("touch");

// --- Where on the page: points outside the canvas, in CSS pixels.

// The black above the canvas, half way up to the page's top.
const abovePoint = (page, dx = 0) =>
  page.evaluate((dx) => ({ x: innerWidth / 2 + dx, y: document.getElementById("screen").getBoundingClientRect().top / 2 }), dx);

// The black below everything the page shows, half way down what is left.
const blackPoint = (page, dx = 0) =>
  page.evaluate((dx) => {
    const bottom = Math.max(...[...document.body.children].map((element) => element.getBoundingClientRect().bottom));
    return { x: innerWidth / 2 + dx, y: (bottom + innerHeight) / 2 };
  }, dx);

// The kit writes the hint line once the game's first frames are painted.
const hintShown = (page) =>
  page.waitFor(() => document.getElementById("hint").textContent !== "", null, { what: "the hint line" });

// On the hint line's text.
async function hintPoint(page, dx = 0) {
  await hintShown(page);
  const box = await page.box("#hint");
  return { x: box.x + 20 + dx, y: box.y + Math.min(8, box.height / 2) };
}

const elementAt = (page, at) => page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.localName, at);

// A press on the canvas, on the hint and on the black below.
const pressPoints = async (page) => [await canvasPoint(page), await hintPoint(page), await blackPoint(page)];

// The game's two buttons pressed at `where`: the mouse's, or a finger there
// and a second one 60 px to its right.
async function buttonsAt(page, input, where) {
  return input === "mouse" ? mouseButtons(page, where) : fingers(page, await where(page), await where(page, 60));
}

// A tap, a jump, and the figure back for another: the whole game's input.
async function playThrough(page, buttons) {
  await leaveTitle(page, buttons);
  await chargeFor(page, buttons, 30);
  await waitForScene(page, "landed");
  await buttons.pressRight();
  await waitForScene(page, "ready");
  await buttons.releaseRight();
}

describe("a press anywhere on the page counts, as anywhere in a desktop window", () => {
  const cases = [
    { name: "the mouse on the black below the canvas", options: desktop, where: blackPoint, input: "mouse" },
    { name: "the mouse on the black above the canvas", options: desktop, where: abovePoint, input: "mouse" },
    { name: "the mouse on the hint line", options: desktop, where: hintPoint, input: "mouse" },
    { name: "fingers on the black below the canvas", options: upright, where: blackPoint, input: "fingers" },
    { name: "fingers on the hint line", options: upright, where: hintPoint, input: "fingers" },
    { name: "fingers below the canvas, the phone on its side", options: onItsSide, where: blackPoint, input: "fingers" },
  ];
  for (const { name, options, where, input } of cases) {
    test(name, { skip: skipUnless(input) }, async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        await waitForScene(page, "title");
        for (const at of [await where(page), await where(page, 60)]) assert.notEqual(await elementAt(page, at), "canvas");
        await playThrough(page, await buttonsAt(page, input, where));
      });
    });
  }

  test("a mouse pressed below the canvas and let go on it", async () => {
    await withGame(shared.browser, shared.server.url, desktop, async (page) => {
      const buttons = mouseButtons(page, blackPoint);
      await leaveTitle(page, buttons);
      await buttons.pressLeft();
      await waitForRedness(page, 256 - 30);
      const { x, y } = await canvasPoint(page);
      await page.mouse.move(x, y);
      await buttons.releaseLeft();
      await waitForScene(page, "landed");
    });
  });
});

// --- Nothing selects, nothing scrolls or zooms.

// The styles that decide what a press may do, of the elements at `points`,
// as far as the engine knows them: WebKit has no unprefixed user-select, and
// only WebKit on a phone knows the callout.
const PRESS_PROPERTIES = ["user-select", "-webkit-user-select", "-webkit-touch-callout", "touch-action"];
function pressStyles(page, points) {
  return page.evaluate(
    ({ points, properties }) =>
      points.map(({ x, y }) => {
        const element = document.elementFromPoint(x, y);
        const style = getComputedStyle(element);
        const known = properties.filter((name) => CSS.supports(name, "none"));
        return { element: element.id || element.localName, ...Object.fromEntries(known.map((name) => [name, style.getPropertyValue(name)])) };
      }),
    { points, properties: PRESS_PROPERTIES },
  );
}

const selection = (page) => page.evaluate(() => String(getSelection()));
const inputEventsSeen = (page) => page.evaluate(() => window.__quimblerooTest.inputEvents.length);
const cancelledPointers = (page) =>
  page.evaluate(() => window.__quimblerooTest.inputEvents.filter((event) => event.type === "pointercancel").length);
const viewportPlace = (page) =>
  page.evaluate(() => ({
    scroll: [scrollX, scrollY],
    zoom: visualViewport.scale,
    pan: [visualViewport.offsetLeft, visualViewport.offsetTop],
    fits: document.documentElement.scrollHeight <= innerHeight && document.documentElement.scrollWidth <= innerWidth,
  }));
const unmoved = { scroll: [0, 0], zoom: 1, pan: [0, 0], fits: true };

for (const [name, options] of [
  ["upright", upright],
  ["on its side", onItsSide],
]) {
  test(`a phone ${name}: no element of the page selects, calls up a callout, or lets the browser take a touch`, async () => {
    await withGame(shared.browser, shared.server.url, options, async (page) => {
      await waitForScene(page, "title");
      for (const { element, ...values } of await pressStyles(page, await pressPoints(page))) {
        assert.ok("user-select" in values || "-webkit-user-select" in values, "the engine knows user-select");
        assert.ok("touch-action" in values, "the engine knows touch-action");
        for (const [property, value] of Object.entries(values)) assert.equal(value, "none", `${property} at the ${element}`);
      }
    });
  });
}

// Records the events of `types` the page is dispatched, for waiting on them.
const recordEvents = (page, types) =>
  page.evaluate((types) => {
    window.seenEvents = [];
    for (const type of types) addEventListener(type, () => window.seenEvents.push(type), true);
  }, types);
// Waits for an event of `type`, and starts the record afresh.
const waitForEvent = (page, type) =>
  page.waitFor(
    (wanted) => {
      const seen = window.seenEvents.includes(wanted);
      if (seen) window.seenEvents.length = 0;
      return seen;
    },
    type,
    { what: `a ${type} event` },
  );

test("a mouse dragged across the hint line, a double click on it, or select-all selects nothing", async () => {
  await withGame(shared.browser, shared.server.url, desktop, async (page) => {
    await waitForScene(page, "title");
    await recordEvents(page, ["pointerup", "dblclick", "keyup"]);
    await hintShown(page);
    const box = await page.box("#hint");
    const row = box.y + box.height / 2;
    const steps = 10;
    await page.mouse.move(box.x + 2, row);
    await page.mouse.down();
    for (let step = 1; step <= steps; step++) await page.mouse.move(box.x + 2 + ((box.width - 4) * step) / steps, row);
    await page.mouse.up();
    await waitForEvent(page, "pointerup");
    assert.equal(await selection(page), "", "after a drag");
    await page.doubleClick({ x: box.x + 30, y: row });
    await waitForEvent(page, "dblclick");
    assert.equal(await selection(page), "", "after a double click");
    await page.press("Control+a");
    await waitForEvent(page, "keyup");
    assert.equal(await selection(page), "", "after select-all");
  });
});

test("the right button calls up no menu, anywhere on the page", async () => {
  await withGame(shared.browser, shared.server.url, desktop, async (page) => {
    await waitForScene(page, "title");
    // Seen last, as the event leaves the page: whether anything kept the menu away.
    await page.evaluate(() => {
      window.menus = [];
      addEventListener("contextmenu", (event) => window.menus.push(event.defaultPrevented));
    });
    const points = await pressPoints(page);
    for (const { x, y } of points) {
      await page.mouse.move(x, y);
      await page.mouse.down("right");
      await page.mouse.up("right");
    }
    await page.waitFor((count) => window.menus.length >= count, points.length, { what: `${points.length} menus asked for` });
    assert.deepEqual(await page.evaluate(() => window.menus), [true, true, true]);
  });
});

// Waits until the charge has lasted `frames` frames, or until the browser
// has cancelled a pointer (a touch it took for itself), and says which.
function chargedOrCancelled(page, frames) {
  return page.waitFor(
    (green) => {
      const tools = window.__quimblerooTest;
      if (tools.inputEvents.some((event) => event.type === "pointercancel")) return "cancelled";
      const seen = tools.look();
      return seen.scene === "charge" && seen.figure.green <= green && "charged";
    },
    256 - frames,
    { what: `a charge of ${frames} frames, or a pointer cancelled` },
  );
}

describe("on a phone, fingers held and moved about: nothing scrolls, zooms or selects", () => {
  // Each gesture is made in Ready: its fingers go down at the first points
  // of `path`, move through the rest and are lifted. One finger charges all
  // the while: the charge goes on through the moves, which it would not if
  // the browser had taken the touch for a scroll or a zoom (pointercancel).
  const steps = 8;
  const swipe = (dx, dy) => (at) => Array.from({ length: steps + 1 }, (_, i) => [{ x: at.x + (dx * i) / steps, y: at.y + (dy * i) / steps }]);
  const spread = (at) =>
    Array.from({ length: steps + 1 }, (_, i) => [
      { x: at.x - 10 - 10 * i, y: at.y - 10 * i },
      { x: at.x + 10 + 10 * i, y: at.y + 10 * i },
    ]);
  const cases = [
    { name: "a long press on the hint's text", where: hintPoint, path: swipe(0, 0) },
    { name: "a swipe up on the black", where: blackPoint, path: swipe(0, -200) },
    { name: "a swipe down on the black", where: blackPoint, path: swipe(0, 200) },
    { name: "a swipe sideways across the hint", where: hintPoint, path: swipe(150, 0) },
    { name: "two fingers spread apart on the black", where: blackPoint, path: spread },
  ];
  for (const { name, where, path } of cases) {
    test(name, { skip: cannot("touch") || cannot("touchGestures") }, async () => {
      await withGame(shared.browser, shared.server.url, upright, async (page) => {
        const [down, ...moves] = path(await where(page));
        const charging = down.length === 1;
        await leaveTitle(page, await fingers(page, down[0]));

        const before = await inputEventsSeen(page);
        await page.touch(down);
        if (charging) await waitForRedness(page, 256 - 10);
        for (const points of moves) await page.touch(points);
        if (charging) assert.equal(await chargedOrCancelled(page, 70), "charged"); // held on, well past a long press
        assert.equal(await selection(page), "");
        await page.touch([]);
        // Every finger's press and its end reached the page.
        await page.waitFor((count) => window.__quimblerooTest.inputEvents.length >= count, before + 2 * down.length, {
          what: `the ends of ${down.length} touches`,
        });
        if (charging) await waitForScene(page, "landed");
        assert.equal(await cancelledPointers(page), 0, "the browser took no touch");
        assert.deepEqual(await viewportPlace(page), unmoved);
      });
    });
  }
});

// --- Sound under the strictest rule: WebKit's on a phone (page-tools.js).

describe("the rule itself: a context starts only inside an activation", () => {
  // On a blank page of the site's origin, under the rule: a context made in
  // one of a press's events, perhaps resumed in a later one. The press's
  // click makes a second context, which the rule lets start: once it runs,
  // the press is over, and the first context is in the state it will stay in.
  const at = { x: 50, y: 50 };
  const cases = [
    { name: "made in a touch's pointerdown", input: "fingers", made: "pointerdown", state: "suspended" },
    { name: "made in a touch's touchstart", input: "fingers", made: "touchstart", state: "suspended" },
    { name: "made in a touch's pointerdown, resumed in its pointerup", input: "fingers", made: "pointerdown", resumed: "pointerup", state: "running" },
    { name: "made in a touch's touchstart, resumed in its touchend", input: "fingers", made: "touchstart", resumed: "touchend", state: "running" },
    { name: "made in a touch's pointerup", input: "fingers", made: "pointerup", state: "running" },
    { name: "made in a mouse's pointerdown", input: "mouse", made: "pointerdown", state: "running" },
    { name: "made in a script's pointerdown, inside a touchend", input: "fingers", made: "synthetic", state: "suspended" },
  ];
  for (const { name, input, made, resumed, state } of cases) {
    test(name, { skip: skipUnless(input) }, async () => {
      const page = await openPage(shared.browser, `${shared.server.url}${BLANK}`, strictAudio(upright));
      try {
        await page.evaluate(
          ({ made, resumed }) => {
            const make = () => (window.audio ??= new AudioContext());
            if (made === "synthetic") {
              const target = document.createElement("div");
              target.addEventListener("pointerdown", make);
              addEventListener("touchend", () => target.dispatchEvent(new PointerEvent("pointerdown", { pointerType: "mouse" })));
            } else {
              addEventListener(made, make);
            }
            if (resumed) addEventListener(resumed, () => window.audio.resume().catch(() => {}));
            addEventListener("click", () => (window.control = new AudioContext()));
          },
          { made, resumed },
        );
        await (input === "mouse" ? page.click(at) : page.tap(at));
        await page.waitFor((which) => window[which]?.state === "running", state === "running" ? "audio" : "control", {
          what: state === "running" ? "the context to run" : "the click's context to run",
        });
        assert.equal(await page.evaluate(() => window.audio.state), state);
      } finally {
        await page.close();
      }
    });
  }
});

describe("the first voice plays on a running context, under WebKit's rule for sound", () => {
  const cases = [
    { name: "touches only: a tap, then a hold", options: upright, input: "fingers" },
    { name: "a mouse only", options: desktop, input: "mouse" },
  ];
  for (const { name, options, input } of cases) {
    test(name, { skip: skipUnless(input) }, async () => {
      await withGame(shared.browser, shared.server.url, strictAudio(options), async (page) => {
        await waitForVoicesDecoded(page, 2);
        const buttons = await buttonsAt(page, input, blackPoint);
        await leaveTitle(page, buttons);
        // The press that left the title started the sound. (Firefox takes a
        // second or so to bring its audio up: a voice played meanwhile is late.)
        await waitForSound(page);
        await chargeFor(page, buttons, 30);
        await waitForScene(page, "landed");
        await page.waitFor(() => window.__quimblerooTest.played.length >= 2, null, { what: "two voices played" });
        assert.deepEqual(await played(page), ["charge", "flight"]);
        const [first, refused] = await page.evaluate(() => [window.__quimblerooTest.played[0], window.__quimblerooTest.audioRefused]);
        assert.equal(first.state, "running", `the charge voice started on a suspended context (refused: ${refused.join(", ")})`);
      });
    });
  }
});

// --- The hint line.

const wordings = {
  mouse: { says: [/hold the left button/i, /let go/i, /right button/i, /M mutes/], never: /finger/i },
  touch: { says: [/hold a finger/i, /let go/i, /two fingers/i], never: /button/i },
};

function assertWording(text, kind) {
  for (const phrase of wordings[kind].says) assert.match(text, phrase);
  assert.doesNotMatch(text, wordings[kind].never);
}

// Where the hint is against the canvas and the viewport, once it is there.
async function hintLayout(page) {
  await hintShown(page);
  return page.evaluate(() => {
    const hint = document.getElementById("hint").getBoundingClientRect();
    const canvas = document.getElementById("screen").getBoundingClientRect();
    const middle = document.elementFromPoint(hint.left + hint.width / 2, hint.top + hint.height / 2);
    return {
      text: document.getElementById("hint").innerText.trim(),
      belowCanvas: hint.top >= canvas.bottom,
      onScreen: hint.height > 0 && hint.bottom <= innerHeight && hint.right <= innerWidth,
      shownByItself: middle?.id === "hint",
      width: innerWidth,
      fits: document.documentElement.scrollHeight <= innerHeight && document.documentElement.scrollWidth <= innerWidth,
    };
  });
}

describe("a line below the canvas says how to play with what the player has", () => {
  // The page tells a touch screen by its pointer: only an engine that can
  // stand for one shows the wording for fingers.
  const cases = [
    { name: "a desktop with a mouse", options: desktop, kind: "mouse" },
    { name: "a phone upright", options: upright, kind: "touch" },
    { name: "a phone on its side", options: onItsSide, kind: "touch" },
  ];
  for (const { name, options, kind } of cases) {
    test(name, { skip: options.touch && cannot("touch") }, async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        await waitForScene(page, "title");
        const { text, width, ...layout } = await hintLayout(page);
        assertWording(text, kind);
        assertStageCentred(await stagePlace(page), width, name);
        assert.deepEqual(layout, { belowCanvas: true, onScreen: true, shownByItself: true, fits: true });
      });
    });
  }
});

describe("the hint follows the pointer the player first presses with", () => {
  const cases = [
    { name: "a touch screen pressed with a mouse", options: upright, from: "touch", to: "mouse", press: (page, at) => page.click(at) },
    { name: "a mouse's page touched with a finger", options: desktop, from: "mouse", to: "touch", press: (page, at) => page.tap(at) },
  ];
  for (const { name, options, from, to, press } of cases) {
    test(name, { skip: cannot("touch") }, async () => {
      await withGame(shared.browser, shared.server.url, options, async (page) => {
        await waitForScene(page, "title");
        assertWording((await hintLayout(page)).text, from);
        await press(page, await blackPoint(page));
        await waitForScene(page, "ready");
        const layout = await hintLayout(page);
        assertWording(layout.text, to);
        assert.ok(layout.fits && layout.belowCanvas && layout.onScreen, JSON.stringify(layout));
      });
    });
  }
});

test("once the game has ended the hint gives way to the status line, which stays one line", async () => {
  await withGame(shared.browser, shared.server.url, upright, async (page) => {
    await waitForScene(page, "title");
    await page.press("Escape");
    await waitForGameState(page, "ended");
    assert.equal(await page.evaluate(() => document.getElementById("hint").checkVisibility()), false);
    const status = (await page.text("#status")).trim();
    assert.match(status, /ended/i);
    assert.doesNotMatch(status, /\n/);
    assert.deepEqual(await viewportPlace(page), unmoved);
  });
});
