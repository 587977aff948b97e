// Debian's Firefox ESR, headless, driven by puppeteer-core over WebDriver
// BiDi (no geckodriver in between).

import puppeteer from "puppeteer-core";
import { pageTools } from "../page-tools.js";
import { findProgram } from "../programs.js";
import { TabPage } from "./page.js";
import { startSoundServer } from "./services.js";

// Firefox can do all that the tests ask.
export const limits = {};

// layout.frame_rate 0: animation frames as fast as the machine makes them,
// not at the display's 60.
const fastDisplayPrefs = { "layout.frame_rate": 0 };

// WebDriver BiDi input actions of a touch screen's fingers.
const DOWN = { type: "pointerDown", button: 0 };
const UP = { type: "pointerUp", button: 0 };
const moveTo = ({ x, y }) => ({ type: "pointerMove", x: Math.round(x), y: Math.round(y) });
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
    };
    this.fingers = [];
  }

  // In one input.performActions: down and up in the same go.
  click({ x, y }) {
    return this.page.mouse.click(x, y);
  }

  // Each finger is a touch pointer of its own, and all that change go in one
  // input.performActions, as a touch screen reports them together. Puppeteer's
  // own touch calls send each finger, and a tap's down and up, apart.
  touch(points) {
    const held = this.fingers.length;
    const landing = points.slice(held).map((at, n) => finger(held + n, [moveTo(at), DOWN]));
    const lifting = this.fingers.slice(points.length).map((_, n) => finger(points.length + n, [UP]));
    this.fingers = points;
    return this.performActions([...landing, ...lifting]);
  }

  tap(at) {
    return this.performActions([finger(this.fingers.length, [moveTo(at), DOWN, UP])]);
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
  const browser = await puppeteer
    .launch({
      browser: "firefox",
      executablePath,
      headless: true,
      extraPrefsFirefox: fastDisplay ? fastDisplayPrefs : {},
      env: { ...process.env, PULSE_SERVER: sound.server },
    })
    .catch(async (error) => {
      await sound.stop();
      throw error;
    });
  const version = await browser.version();
  return {
    version: () => version,
    async newPage({ viewport, scale = 1, touch = false, mobile = false, tools = {} }) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ ...viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: mobile });
      await page.evaluateOnNewDocument(pageTools, tools);
      return new FirefoxPage(context, page);
    },
    async close() {
      await browser.close();
      await sound.stop();
    },
  };
}
