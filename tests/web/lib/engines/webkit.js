// WebKitGTK's MiniBrowser, driven through WebKitWebDriver's plain W3C
// WebDriver over HTTP (Node's fetch), on an X server of its own.
//
// What WebKitWebDriver cannot do is done as a player would: the mouse and
// the keyboard go through the X server (xdotool), since the driver never
// lets go of a mouse button other than the left one, and so does the focus.
// It has no script that runs before a page's own, so the tests' server
// writes the page tools into the page (site.js, asked by a cookie). One
// session at a time: each page opened is a browser of its own, with its own
// storage, as a fresh context is in the other engines, and the page is in a
// window of the viewport's size, without a toolbar, at the screen's corner.

import { readdirSync } from "node:fs";
import { join } from "node:path";
import { TOOLS_COOKIE } from "../site.js";
import { findProgram, freePort, run, sleep } from "../programs.js";
import { EnginePage } from "./page.js";
import { START_MS, startProcess, startSoundServer, startXvfb, stopProcess } from "./services.js";

export const padSource = "no pad: WebKitGTK has none to plug in";

export const limits = {
  gamepad:
    "WebKitGTK reads gamepads through libmanette, which has no virtual pad to plug in, and WebKitWebDriver " +
    "has no gamepad; a page-script stand-in for navigator.getGamepads is tested in Chromium",
  lighthouse: "Lighthouse audits a page in Chromium alone",
  frameFocus:
    "WebKitWebDriver gives a frame the focus when it switches to it, and a test must switch to look into " +
    "the frame, so it cannot tell whose click gave the frame the focus",
  touch: "WebKitWebDriver sends a touch action as a mouse press, and Xvfb has no touch screen",
  fastDisplay:
    "WebKitGTK makes animation frames at the display's refresh rate, 60 Hz under Xvfb; turning off " +
    "PreferPageRenderingUpdatesNear60FPS, AcceleratedCompositing or compositing itself leaves it at 60",
  fetchPreload:
    "WebKitGTK's fetch() does not take a response that <link rel=preload as=fetch> asked for: it asks " +
    "for the file again",
};

// Big enough for a phone's screen at three device pixels to the CSS pixel.
const SCREEN = "2800x2800x24";
const X_BUTTONS = { left: 1, right: 3 };
// X key names of the keys the tests press; xdotool joins them with "+" too.
const X_KEYS = { Escape: "Escape", Control: "ctrl", Space: "space", Enter: "Return" };
// A second click within GTK's double-click time (400 ms) makes a double click.
const DOUBLE_CLICK_GAP_MS = 50;

// MiniBrowser sits beside WebKitGTK's own helpers, in an architecture's folder.
function findMiniBrowser() {
  const lib = "/usr/lib";
  const folders = readdirSync(lib).filter((name) => name.endsWith("-linux-gnu"));
  const paths = folders.flatMap((folder) => ["4.1", "4.0"].map((api) => join(lib, folder, `webkit2gtk-${api}`, "MiniBrowser")));
  return findProgram({ override: "MINIBROWSER", paths, hint: "scripts/deps.sh web-test installs webkit2gtk-driver" });
}

// WebKitWebDriver on a free port; another process may take the port first,
// so a driver that does not come up is tried again on another.
async function startDriver(env) {
  const program = findProgram({
    override: "WEBKIT_WEBDRIVER",
    names: ["WebKitWebDriver"],
    hint: "scripts/deps.sh web-test installs webkit2gtk-driver",
  });
  let lastError = "";
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const driver = startProcess(program, [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
    const url = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + START_MS;
    while (driver.exitCode === null && Date.now() < deadline) {
      try {
        if ((await fetch(`${url}/status`)).ok) return { driver, url };
      } catch {
        // not listening yet
      }
      await sleep(50);
    }
    lastError = driver.stderrText.trim();
    await stopProcess(driver);
  }
  throw new Error(`WebKitWebDriver did not start: ${lastError}`);
}

// One WebDriver command; a WebDriver error becomes an Error with its message.
async function command(url, method, path, body) {
  const response = await fetch(`${url}${path}`, {
    method,
    headers: { "content-type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
  return value;
}

class WebKitPage extends EnginePage {
  constructor({ session, x, window, scale, tools, onClose }) {
    super();
    Object.assign(this, { session, x, window, scale, tools, onClose });
    this.mouse = {
      move: (cssX, cssY) => this.moveTo({ x: cssX, y: cssY }),
      down: (button = "left") => this.x("mousedown", String(X_BUTTONS[button])),
      up: (button = "left") => this.x("mouseup", String(X_BUTTONS[button])),
      // In one call, so that both reach the X server at once.
      upAndDown: (button = "left") =>
        this.x("mouseup", String(X_BUTTONS[button]), "mousedown", String(X_BUTTONS[button])),
    };
  }

  // The page tools come with the page from the tests' server, asked for by
  // a cookie that must be set on the site's origin first. A file's page
  // (file://) has them in its folder already (copySite with tools).
  async navigate(url) {
    const { origin, protocol } = new URL(url);
    if (protocol !== "file:") {
      await this.session("POST", "/url", { url: `${origin}/__quimbleroo-no-page` });
      const value = encodeURIComponent(JSON.stringify(this.tools));
      // Its same-site rule said outright: WebKitGTK 2.54 drops, without a word,
      // a cookie added without one (taking it for SameSite=None on plain HTTP).
      await this.session("POST", "/cookie", { cookie: { name: TOOLS_COOKIE, value, path: "/", sameSite: "Lax" } });
    }
    await this.session("POST", "/url", { url });
    // Where the viewport's corner is on the screen, in CSS pixels.
    this.origin = await this.evaluate(() => [screenX + outerWidth - innerWidth, screenY + outerHeight - innerHeight]);
  }

  refresh() {
    return this.session("POST", "/refresh", {});
  }

  enterFrame() {
    return this.session("POST", "/frame", { id: 0 });
  }

  leaveFrame() {
    return this.session("POST", "/frame/parent", {});
  }

  evaluate(fn, arg = null) {
    return this.session("POST", "/execute/sync", { script: `return (${fn}).call(null, arguments[0]);`, args: [arg] });
  }

  // The X server's pixels are device pixels, from the screen's corner. The
  // pointer goes by a pixel beside the point first, so that it moves even
  // if it is there already (a page before this one left it there).
  async moveTo({ x, y }) {
    const [left, top] = this.origin;
    const [screenX, screenY] = [Math.round((left + x) * this.scale), Math.round((top + y) * this.scale)];
    await this.x("mousemove", String(screenX + 1), String(screenY), "mousemove", String(screenX), String(screenY));
    // So that what follows happens where the page saw the pointer go.
    await this.waitFor(
      (wanted) => {
        const seen = window.__quimblerooTest?.pointer;
        return seen && Math.abs(seen.x - wanted.x) < 0.5 && Math.abs(seen.y - wanted.y) < 0.5;
      },
      { x, y },
      { what: `the page to see the pointer at (${x}, ${y})` },
    );
  }

  async click(at) {
    await this.moveTo(at);
    await this.x("click", "1");
  }

  async doubleClick(at) {
    await this.moveTo(at);
    await this.x("click", "--repeat", "2", "--delay", String(DOUBLE_CLICK_GAP_MS), "1");
  }

  touch() {
    throw new Error(limits.touch);
  }

  tap() {
    throw new Error(limits.touch);
  }

  touchAgain() {
    throw new Error(limits.touch);
  }

  press(combination) {
    return this.x("key", combination.split("+").map((key) => X_KEYS[key] ?? key).join("+"));
  }

  keyDown(key) {
    return this.x("keydown", X_KEYS[key] ?? key);
  }

  keyUp(key) {
    return this.x("keyup", X_KEYS[key] ?? key);
  }

  // The window's size, in device pixels; once the page has its new viewport.
  async resize({ width, height }) {
    await this.x("windowsize", this.window, String(Math.round(width * this.scale)), String(Math.round(height * this.scale)));
    await this.waitFor((wanted) => innerWidth === wanted.width && innerHeight === wanted.height, { width, height }, {
      what: `a viewport of ${width} x ${height}`,
    });
  }

  // A second browser window, given the X focus.
  async focusElsewhere() {
    const before = await this.x.windows();
    await this.session("POST", "/window/new", { type: "window" });
    const other = await this.x.newWindow(before);
    await this.x("windowfocus", other);
  }

  // Raised too: the other window lies over this one, and the pointer's
  // events go to the window on top.
  async focusBack() {
    await this.x("windowraise", this.window);
    await this.x("windowfocus", this.window);
  }

  async close() {
    try {
      await this.session("DELETE", "");
    } finally {
      this.onClose();
    }
  }
}

// xdotool on this X server; x.windows() lists MiniBrowser's windows shown,
// x.newWindow(before) waits for one that was not among `before`.
function xTools(display) {
  const env = { ...process.env, DISPLAY: display };
  const x = (...args) => run("xdotool", args, env);
  x.windows = async () => {
    try {
      return (await x("search", "--onlyvisible", "--class", "MiniBrowser")).split("\n").filter(Boolean);
    } catch {
      return []; // xdotool fails when it finds none
    }
  };
  x.newWindow = async (before) => {
    const deadline = Date.now() + START_MS;
    while (Date.now() < deadline) {
      const found = (await x.windows()).find((id) => !before.includes(id));
      if (found) return found;
      await sleep(50);
    }
    throw new Error(`no new MiniBrowser window within ${START_MS / 1000} s`);
  };
  return x;
}

export async function launch() {
  const xServer = await startXvfb(SCREEN);
  const sound = await startSoundServer();
  const { display } = xServer;
  const env = { ...process.env, DISPLAY: display, GDK_BACKEND: "x11", NO_AT_BRIDGE: "1", PULSE_SERVER: sound.server };
  delete env.WAYLAND_DISPLAY;
  const { driver, url } = await startDriver(env);
  const x = xTools(display);
  const miniBrowser = findMiniBrowser();
  let open = false;
  let version = "WebKitGTK";

  // GTK takes the display's scale from the environment, so each browser is
  // started through env(1) with its own. Xvfb has no GPU: a canvas drawn
  // through GL is drawn by Mesa in software and read back whenever the page
  // tools look at it, which halves the animation frames; so it is not.
  async function startSession(scale) {
    const args = [
      `GDK_SCALE=${scale}`,
      miniBrowser,
      "--automation",
      "--javascript-can-open-windows-automatically=true",
      "--enable-2d-canvas-acceleration=false",
    ];
    const { sessionId, capabilities } = await command(url, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: "/usr/bin/env", args } } },
    });
    version = `WebKitGTK ${capabilities.browserVersion}`;
    return (method, path, body) => command(url, method, `/session/${sessionId}${path}`, body);
  }

  // MiniBrowser's window is no narrower than its toolbar (447 px), so the
  // page goes in a window of the viewport's size that it opens without one.
  async function openViewport(session, { width, height }) {
    const [first] = await session("GET", "/window/handles");
    const before = await x.windows();
    await session("POST", "/execute/sync", {
      script: "window.open('about:blank', '_blank', `noopener,toolbar=no,location=no,menubar=no,status=no,width=${arguments[0]},height=${arguments[1]}`);",
      args: [width, height],
    });
    const window = await x.newWindow(before);
    const handle = (await session("GET", "/window/handles")).find((candidate) => candidate !== first);
    await session("POST", "/window", { handle });
    await x("windowfocus", window);
    return window;
  }

  return {
    version: () => version,
    recordSound: () => sound.record(),
    async newPage({ viewport, scale = 1, tools = {} }) {
      if (open) throw new Error("WebKitWebDriver runs one session at a time: close the page first");
      open = true;
      let session = null;
      try {
        session = await startSession(scale);
        const window = await openViewport(session, viewport);
        const onClose = () => (open = false);
        return new WebKitPage({ session, x, window, scale, tools, onClose });
      } catch (error) {
        await session?.("DELETE", "").catch(() => {});
        open = false;
        throw error;
      }
    },
    async close() {
      await stopProcess(driver);
      await xServer.stop(); // and with it any browser the driver left
      await sound.stop();
    },
  };
}
