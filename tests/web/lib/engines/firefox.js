// Debian's Firefox ESR, headless, driven by puppeteer-core over WebDriver
// BiDi (no geckodriver in between).

import puppeteer from "puppeteer-core";
import { pageTools } from "../page-tools.js";
import { findProgram } from "../programs.js";
import { PAD_BUTTONS, TabPage } from "./page.js";
import { startSoundServer } from "./services.js";

export const padSource = "Firefox's gamepad test service";

export const limits = {
  lighthouse: "Lighthouse audits a page in Chromium alone",
  touchGestures:
    "the fingers of WebDriver BiDi's input actions reach the page alone: Firefox never scrolls or zooms " +
    "for them, even on a page that scrolls, so a touch it would take for itself cannot show",
};

// Firefox's own rule for pages opened from files, which its remote agent
// relaxes for the tests: each file is an origin of its own, so a file's page
// fetches no other file.
const shippedPrefs = { "security.fileuri.strict_origin_policy": true };

// layout.frame_rate 0: animation frames as fast as the machine makes them,
// not at the display's 60.
const fastDisplayPrefs = { "layout.frame_rate": 0 };

// A touch screen as Firefox on a phone has one: a coarse pointer and no fine
// one, no hover, and touch points. Firefox ESR's WebDriver BiDi cannot say so
// for one page (it has no emulation.setTouchOverride), so a page opened with
// a touch screen opens in a Firefox of its own, started with these settings.
const COARSE = 1;
const touchScreenPrefs = {
  "ui.primaryPointerCapabilities": COARSE,
  "ui.allPointerCapabilities": COARSE,
  "dom.maxtouchpoints.testing.value": 5,
};

// Firefox's gamepad test service (navigator.requestGamepadServiceTest),
// which plugs in pads the page reads as real ones. It is there only with its
// preference and the automation's, and with connections off the machine
// refused, so a page opened with a gamepad opens in a Firefox of its own,
// started so.
const gamepadPrefs = {
  "dom.gamepad.test.enabled": true,
  "security.turn_off_all_security_so_that_viruses_can_take_over_this_computer": true,
};
const gamepadEnv = { MOZ_DISABLE_NONLOCAL_CONNECTIONS: "1" };

// WebDriver BiDi input actions of a touch screen's fingers.
const DOWN = { type: "pointerDown", button: 0 };
const UP = { type: "pointerUp", button: 0 };
const moveTo = ({ x, y }) => ({ type: "pointerMove", x: Math.round(x), y: Math.round(y) });
const samePlace = (a, b) => Math.round(a.x) === Math.round(b.x) && Math.round(a.y) === Math.round(b.y);
const finger = (n, actions) => ({ type: "pointer", id: `finger${n}`, parameters: { pointerType: "touch" }, actions });

// A second tab in front: the page is hidden and loses the focus. Input sent
// to it meanwhile reaches it where it is, in the background.
class FirefoxPage extends TabPage {
  constructor(context, page) {
    super(context, page);
    this.mouse = {
      move: (x, y) => page.mouse.move(x, y),
      down: (button = "left") => page.mouse.down({ button }),
      up: (button = "left") => page.mouse.up({ button }),
      // In one input.performActions, on the source that Puppeteer's mouse
      // holds its buttons on.
      upAndDown: (button = "left") => {
        const pressed = { button: button === "left" ? 0 : 2 };
        const actions = [{ type: "pointerUp", ...pressed }, { type: "pointerDown", ...pressed }];
        return this.performActions([{ type: "pointer", id: "__puppeteer_mouse", actions }]);
      },
    };
    this.fingers = [];
  }

  // In one input.performActions: down and up in the same go.
  click({ x, y }) {
    return this.page.mouse.click(x, y);
  }

  // Firefox counts the clicks itself, by their time and place.
  doubleClick({ x, y }) {
    return this.page.mouse.click(x, y, { count: 2 });
  }

  // Each finger is a touch pointer of its own, and all that change go in one
  // input.performActions, as a touch screen reports them together. Puppeteer's
  // own touch calls send each finger, and a tap's down and up, apart.
  touch(points) {
    const held = this.fingers;
    const moving = points
      .slice(0, held.length)
      .flatMap((at, n) => (samePlace(at, held[n]) ? [] : [finger(n, [moveTo(at)])]));
    const landing = points.slice(held.length).map((at, n) => finger(held.length + n, [moveTo(at), DOWN]));
    const lifting = held.slice(points.length).map((_, n) => finger(points.length + n, [UP]));
    this.fingers = points;
    return this.performActions([...moving, ...landing, ...lifting]);
  }

  tap(at) {
    return this.performActions([finger(this.fingers.length, [moveTo(at), DOWN, UP])]);
  }

  // Each finger held is lifted and, where `points` has one for it, put down
  // again there, all in one input.performActions.
  touchAgain(points) {
    const count = Math.max(this.fingers.length, points.length);
    const sources = Array.from({ length: count }, (_, n) => {
      const lift = n < this.fingers.length ? [UP] : [];
      return finger(n, n < points.length ? [...lift, moveTo(points[n]), DOWN] : lift);
    });
    this.fingers = points;
    return this.performActions(sources);
  }

  resize({ width, height }) {
    return this.page.setViewport({ ...this.page.viewport(), width, height });
  }

  // Through the gamepad test service (a page opened with gamepad: true): a
  // standard-mapping pad with as many buttons and axes as that mapping has.
  async plugInPad() {
    const index = await this.evaluate(() => {
      const service = (window.__quimblerooPads ??= navigator.requestGamepadServiceTest());
      return service.addGamepad("A test pad", service.standardMapping, service.noHand, 17, 4, 0, 0, 0);
    });
    const set = (button, pressed) =>
      this.evaluate(
        ([at, number, down]) => window.__quimblerooPads.newButtonEvent(at, number, down, down),
        [index, PAD_BUTTONS[button], pressed],
      );
    return {
      press: (button) => set(button, true),
      letGo: (button) => set(button, false),
      pullOut: () => this.evaluate((at) => window.__quimblerooPads.removeGamepad(at), index),
    };
  }

  // Puppeteer has no public call for raw actions; its page's browsing
  // context does (puppeteer-core is pinned in package-lock.json).
  performActions(sources) {
    const context = this.page.mainFrame().browsingContext;
    if (typeof context?.performActions !== "function") {
      throw new Error("this puppeteer-core has no browsingContext.performActions: touches need it");
    }
    return context.performActions(sources);
  }
}

export async function launch({ fastDisplay = false } = {}) {
  const executablePath = findProgram({
    override: "FIREFOX",
    names: ["firefox-esr", "firefox"],
    hint: "scripts/deps.sh web-test installs firefox-esr",
  });
  const sound = await startSoundServer();
  const start = (prefs, env = {}) =>
    puppeteer.launch({
      browser: "firefox",
      executablePath,
      headless: true,
      // Puppeteer's 30 s is too short for a start on a machine loaded many
      // times over (two cores shared with others); Playwright waits 180 s.
      timeout: 180_000,
      extraPrefsFirefox: { ...shippedPrefs, ...(fastDisplay ? fastDisplayPrefs : {}), ...prefs },
      env: { ...process.env, PULSE_SERVER: sound.server, ...env },
    });
  const browser = await start({}).catch(async (error) => {
    await sound.stop();
    throw error;
  });
  let touchBrowser = null; // started when a page first wants a touch screen
  let gamepadBrowser = null; // and one with the gamepad test service
  const version = await browser.version();
  const ownerOf = ({ touch, gamepad }) => {
    if (touch) return (touchBrowser ??= start(touchScreenPrefs));
    if (gamepad) return (gamepadBrowser ??= start(gamepadPrefs, gamepadEnv));
    return browser;
  };
  return {
    version: () => version,
    recordSound: () => sound.record(),
    async newPage({ viewport, scale = 1, touch = false, mobile = false, gamepad = false, tools = {} }) {
      const owner = await ownerOf({ touch, gamepad });
      const context = await owner.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ ...viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: mobile });
      await page.evaluateOnNewDocument(pageTools, tools);
      return new FirefoxPage(context, page);
    },
    async close() {
      await browser.close();
      for (const started of [touchBrowser, gamepadBrowser]) await (await started?.catch(() => null))?.close();
      await sound.stop();
    },
  };
}
