// Debian's Chromium, headless, driven by playwright-core; input goes in
// through the DevTools protocol, which Playwright lets through as it is.

import { launch as launchChrome } from "chrome-launcher";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";
import { chromium } from "playwright-core";
import { pageTools } from "../page-tools.js";
import { findProgram } from "../programs.js";
import { PAD_BUTTONS, TabPage } from "./page.js";
import { startSoundServer } from "./services.js";

// The machine's network is closed: nothing that phones home.
const quietArgs = [
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];
// Animation frames as fast as the machine makes them, not at the display's 60.
const fastDisplayArgs = ["--disable-frame-rate-limit", "--disable-gpu-vsync"];

// Chromium has no gamepad of its own to plug in: the page tools stand in
// for navigator.getGamepads.
export const padSource = "a page-script stand-in for navigator.getGamepads";

export const limits = {
  pressLeavingFrame:
    "the DevTools protocol's mouse events are hit-tested one by one and miss the capture that a real " +
    "mouse's press in a frame takes, so a release over the page around the frame reaches that page " +
    "(a real mouse under X, in a Chromium with a window, is seen by the frame)",
};

const BUTTON_BITS = { left: 1, right: 2 };

// The mouse, with its buttons kept here: a release the page could not see
// (the page was away) is left out, and the next move tells the page.
class Mouse {
  constructor(session) {
    this.session = session;
    this.at = { x: 0, y: 0 };
    this.buttons = 0;
    this.away = false;
    this.missedRelease = false;
  }

  event(type, button = "none", at = this.at, clickCount = button === "none" ? 0 : 1) {
    return this.session.send("Input.dispatchMouseEvent", { type, button, buttons: this.buttons, clickCount, ...at });
  }

  move(x, y) {
    this.at = { x, y };
    return this.event("mouseMoved");
  }

  down(button = "left") {
    this.buttons |= BUTTON_BITS[button];
    return this.event("mousePressed", button);
  }

  // Input sent to a page in the background brings it the focus, so a
  // release while away is played as a browser sees one it missed.
  up(button = "left") {
    this.buttons &= ~BUTTON_BITS[button];
    if (this.away) {
      this.missedRelease = true;
      return undefined;
    }
    return this.event("mouseReleased", button);
  }

  // Up and down sent together, so that both land inside one animation frame.
  upAndDown(button = "left") {
    this.buttons &= ~BUTTON_BITS[button];
    const up = this.event("mouseReleased", button);
    this.buttons |= BUTTON_BITS[button];
    return Promise.all([up, this.event("mousePressed", button)]);
  }

  // Down and up sent together, so that both land inside one animation frame.
  click(at) {
    this.at = at;
    this.buttons |= BUTTON_BITS.left;
    const down = this.event("mousePressed", "left");
    this.buttons &= ~BUTTON_BITS.left;
    return Promise.all([down, this.event("mouseReleased", "left")]);
  }

  // The browser makes a double click of a second click counted as one.
  async doubleClick(at) {
    this.at = at;
    for (const clickCount of [1, 2]) {
      this.buttons |= BUTTON_BITS.left;
      await this.event("mousePressed", "left", at, clickCount);
      this.buttons &= ~BUTTON_BITS.left;
      await this.event("mouseReleased", "left", at, clickCount);
    }
  }

  async cameBack() {
    this.away = false;
    if (this.missedRelease) await this.move(this.at.x, this.at.y);
    this.missedRelease = false;
  }
}

class ChromiumPage extends TabPage {
  constructor(context, page, session) {
    super(context, page);
    this.session = session;
    this.mouse = new Mouse(session);
    this.fingers = 0;
  }

  click(at) {
    return this.mouse.click(at);
  }

  doubleClick(at) {
    return this.mouse.doubleClick(at);
  }

  // Through the touch screen Playwright emulates (a page opened with touch).
  touch(points) {
    const type = points.length > this.fingers ? "touchStart" : points.length < this.fingers ? "touchEnd" : "touchMove";
    this.fingers = points.length;
    return this.session.send("Input.dispatchTouchEvent", {
      type,
      touchPoints: points.map(({ x, y }, id) => ({ x, y, id, radiusX: 2, radiusY: 2, force: 1 })),
    });
  }

  tap(at) {
    return Promise.all([this.touch([at]), this.touch([])]);
  }

  touchAgain(points) {
    return Promise.all([this.touch([]), this.touch(points)]);
  }

  // Another tab in front takes the focus (the page is not hidden).
  async focusElsewhere() {
    await super.focusElsewhere();
    this.mouse.away = true;
  }

  cameBack() {
    return this.mouse.cameBack();
  }

  resize(viewport) {
    return this.page.setViewportSize(viewport);
  }

  // Through the page tools' stand-in (a page opened with gamepad: true).
  async plugInPad() {
    const index = await this.evaluate(() => window.__quimblerooTest.plugInPad());
    const set = (button, pressed) =>
      this.evaluate((step) => window.__quimblerooTest.setPadButton(...step), [index, PAD_BUTTONS[button], pressed]);
    return {
      press: (button) => set(button, true),
      letGo: (button) => set(button, false),
      pullOut: () => this.evaluate((at) => window.__quimblerooTest.pullOutPad(at), index),
    };
  }
}

const chromiumPath = () =>
  findProgram({
    override: "CHROMIUM",
    names: ["chromium", "chromium-browser", "google-chrome-stable", "google-chrome"],
    hint: "scripts/deps.sh web-test installs it",
  });

// Lighthouse's report (its lhr) on `url`, as a phone ("mobile") or a
// desktop ("desktop") sees it, in a headless Chromium of its own that
// chrome-launcher starts. Its network is closed, as the other pages' is;
// as root, Chromium runs only without its sandbox.
export async function runLighthouse(url, { formFactor, categories }) {
  const chrome = await launchChrome({
    chromePath: chromiumPath(),
    chromeFlags: ["--headless=new", "--no-sandbox", ...quietArgs],
  });
  try {
    const flags = { port: chrome.port, output: "json", logLevel: "error", onlyCategories: categories };
    const result = await lighthouse(url, flags, formFactor === "desktop" ? desktopConfig : undefined);
    return result.lhr;
  } finally {
    chrome.kill();
  }
}

// Its sound goes to a sound server of its own, where a test can record it
// (Playwright would have a headless Chromium mute it).
export async function launch({ fastDisplay = false } = {}) {
  const executablePath = chromiumPath();
  const sound = await startSoundServer();
  const browser = await chromium
    .launch({
      executablePath,
      args: [...quietArgs, ...(fastDisplay ? fastDisplayArgs : [])],
      ignoreDefaultArgs: ["--mute-audio"],
      env: { ...process.env, PULSE_SERVER: sound.server },
    })
    .catch(async (error) => {
      await sound.stop();
      throw error;
    });
  return {
    version: () => `Chromium ${browser.version()}`,
    recordSound: () => sound.record(),
    async newPage({ viewport, scale = 1, touch = false, mobile = false, gamepad = false, tools = {} }) {
      const context = await browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: mobile });
      await context.addInitScript(pageTools, { ...tools, padStandIn: gamepad });
      const page = await context.newPage();
      // Playwright tells every page it has the focus; these get it as a
      // browser window does, and can lose it to another.
      const session = await context.newCDPSession(page);
      await session.send("Emulation.setFocusEmulationEnabled", { enabled: false });
      await page.bringToFront();
      return new ChromiumPage(context, page, session);
    },
    async close() {
      await browser.close();
      await sound.stop();
    },
  };
}
