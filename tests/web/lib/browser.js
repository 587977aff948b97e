// Debian's Chromium, driven headless by playwright-core, and the game's page
// opened in it with the test's instrumentation in place.

import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { chromium } from "playwright-core";
import { pageTools } from "./page-tools.js";
import { requireSite, serveSite } from "./site.js";

// The machine's network is closed: nothing that phones home.
const quietArgs = [
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  const names = ["chromium", "chromium-browser", "google-chrome-stable", "google-chrome"];
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of names) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error("no Chromium on PATH (scripts/deps.sh web-test installs it; or set CHROMIUM)");
}

export function launchBrowser(extraArgs = []) {
  return chromium.launch({ executablePath: findChromium(), args: [...quietArgs, ...extraArgs] });
}

// Opens the game in a fresh context (its own cache, storage and service
// worker). Uncaught page errors are collected in `errors`; `tools` is handed
// to the page's instrumentation (see page-tools.js).
export async function openGame(browser, url, { context: contextOptions = {}, tools = {}, until = "running" } = {}) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 300 }, ...contextOptions });
  await context.addInitScript(pageTools, tools);
  const page = await context.newPage();
  const errors = [];
  const warnings = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("console", (message) => {
    // The tests' own readback draws Chromium's advice on getImageData.
    if (message.text().includes("willReadFrequently")) return;
    if (message.type() === "warning" || message.type() === "error") warnings.push(message.text());
  });
  await page.goto(url);
  if (until) await waitForGameState(page, until);
  return { context, page, errors, warnings };
}

export async function waitForGameState(page, state, timeout = 30_000) {
  await page.waitForFunction((wanted) => document.documentElement.dataset.game === wanted, state, {
    polling: 50,
    timeout,
  });
}

// Runs `body` on a freshly opened game and closes its context afterwards.
// Whatever the test does, the page must throw no uncaught error.
export async function withGame(browser, url, options, body) {
  const game = await openGame(browser, url, options);
  try {
    await body(game);
    assert.deepEqual(game.errors.map(String), [], "uncaught errors in the page");
  } finally {
    await game.context.close();
  }
}

// The site served and a browser launched for all the tests of a file:
// `shared.server` and `shared.browser` are there once the tests run.
export function serveAndLaunch() {
  const shared = {};
  before(async () => {
    requireSite();
    shared.server = await serveSite();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}
