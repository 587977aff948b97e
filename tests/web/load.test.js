// Where the page is loaded from, as players and hosts have it: the zip
// unpacked and its index.html opened as a file, with the browser's shipped
// rules for files; a host that sends a strict policy; a host whose storage
// rules refuse the service worker; and a site missing a file, which says so.

import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { cannot, openGame, openPage, serveAndLaunch, withGame } from "./lib/browser.js";
import { chargeFor, leaveTitle, mouseButtons, played, waitForScene, waitForVoicesDecoded } from "./lib/game.js";
import { copySite, kitScript, requireSite, serveSite, siteDir } from "./lib/site.js";

// What a host would send that trusts the page no more than its own files
// and its one inline style, which it names by the hash of the site's page.
async function strictPolicy() {
  requireSite();
  const page = await readFile(join(siteDir, "index.html"), "utf8");
  const style = createHash("sha256").update(page.match(/<style>([\s\S]*?)<\/style>/)[1]).digest("base64");
  return `default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'sha256-${style}'`;
}

const shared = serveAndLaunch();

async function gameScriptWithoutKit() {
  requireSite();
  const [kit, game] = await Promise.all([readFile(kitScript, "utf8"), readFile(join(siteDir, "quimbleroo.js"), "utf8")]);
  return game.slice(kit.length + 1);
}

// The zip unpacked, as a player has it, for the length of `body`: its page
// opened from its folder as a file, or served.
async function withCopy(changes, body) {
  requireSite();
  const copy = await copySite(changes, { tools: {}, fromZip: true });
  try {
    await body(copy);
  } finally {
    await copy.remove();
  }
}

// The title, a held press with its voice, the landing with the flight's
// voice, and the right button back to Ready for another go.
async function playOnce(page) {
  assert.equal(await page.title(), "Quimbleroo");
  await waitForVoicesDecoded(page, 2);
  const buttons = mouseButtons(page);
  await leaveTitle(page, buttons);
  await chargeFor(page, buttons, 60);
  await waitForScene(page, "landed");
  await page.waitFor(() => window.__quimblerooTest.played.length >= 2, null, { what: "both voices played" });
  assert.deepEqual(await played(page), ["charge", "flight"]);
  await page.mouse.down("right");
  await page.mouse.up("right");
  await waitForScene(page, "ready");
}

test("opened from a file (the zip unpacked, index.html double-clicked), it plays, with its voices", () =>
  withCopy({}, async (copy) => {
    await withGame(shared.browser, copy.url, {}, async (page) => {
      // The browser's own rules for a file's page hold, not a driver's.
      const fetched = await page.evaluate(() => fetch("quimbleroo.wasm").then(() => "fetched", () => "refused"));
      assert.equal(fetched, "refused", "a file's page fetching another file");
      await playOnce(page);
      // What needs a web server (the service worker, installing) is left out without a word.
      assert.deepEqual(await page.warnings(), [], "the page's warnings");
    });
  }));

// A web server's page asks for the game's code and font in its markup, so
// that they come with its scripts; boot.js's fetches take what came.
describe("served, the page's markup asks for the game's code and font", () => {
  const requests = (page) =>
    page.evaluate(() =>
      ["quimbleroo.wasm", "font/quimbleroo.woff"].map((path) =>
        performance.getEntriesByName(new URL(path, location.href).href).map((entry) => entry.initiatorType),
      ),
    );
  test("before any script", () =>
    withGame(shared.browser, shared.server.url, {}, async (page) => {
      assert.deepEqual((await requests(page)).map((made) => made[0]), ["link", "link"]);
    }));
  test("once each: what the page's script fetches is what came", { skip: cannot("fetchPreload") }, () =>
    withGame(shared.browser, shared.server.url, {}, async (page) => {
      assert.deepEqual(await requests(page), [["link"], ["link"]]);
    }));
});

// Opened from a file, those requests would fail, with an error in the
// browser's console: the zip's page, which opens so, does not make them.
test("the zip's page asks for nothing that a page opened from a file cannot have", () =>
  withCopy({}, async (copy) => {
    const html = await readFile(join(copy.dir, "index.html"), "utf8");
    const preloads = html.match(/<link\b[^>]*\brel="preload"[^>]*>/g) ?? [];
    assert.ok(preloads.length > 0, "the page preloads its scripts");
    assert.deepEqual(preloads.filter((link) => !/\bas="script"/.test(link)), []);
  }));

test("served with a strict policy as a header, it plays, and the policy refuses nothing", async () => {
  const server = await serveSite(undefined, { headers: { "content-security-policy": await strictPolicy() } });
  try {
    // withGame fails on any refusal: the page tools count it as an error.
    await withGame(shared.browser, server.url, {}, playOnce);
  } finally {
    await server.stop();
  }
});

test("the page declares that policy itself, and an inline script or style put in it is refused", async () => {
  const page = await openGame(shared.browser, shared.server.url);
  try {
    const declared = await page.evaluate(
      () => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
    );
    assert.equal(declared, await strictPolicy());
    // What an injection would bring: the page's policy refuses both.
    await page.evaluate(() => {
      const script = document.createElement("script");
      script.textContent = "window.inlineScriptRan = true;";
      const style = document.createElement("style");
      style.textContent = "body { background: red; }";
      document.head.append(script, style);
    });
    await page.waitFor(() => window.__quimblerooTest.errors.length >= 2, null, { what: "the inline script and style refused" });
    assert.equal(await page.evaluate(() => window.inlineScriptRan ?? false), false);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(0, 0, 0)");
    assert.deepEqual((await page.errors()).sort(), [
      "the policy refused inline (script-src-elem)",
      "the policy refused inline (style-src-elem)",
    ]);
  } finally {
    await page.close();
  }
});

describe("a service worker the host's storage rules refuse costs offline play alone", () => {
  const refusals = {
    "asking for the worker throws": "unreachable",
    "registering throws": "throws",
    "registering is refused": "rejects",
  };
  for (const [name, refuseServiceWorker] of Object.entries(refusals)) {
    test(name, async () => {
      await withGame(shared.browser, shared.server.url, { tools: { refuseServiceWorker } }, async (page) => {
        await page.waitFor(() => document.readyState === "complete", null, { what: "the page to have loaded" });
        await leaveTitle(page);
        assert.match((await page.warnings()).join("\n"), /no offline play/);
      });
    });
  }
});

test("without its script the page, still loading after a while, says what to do", () =>
  withCopy({ "boot.js": null }, async (copy) => {
    const page = await openPage(shared.browser, copy.url);
    try {
      const advice = await page.waitFor(
        () => {
          const after = getComputedStyle(document.getElementById("status"), "::after");
          return after.visibility === "visible" && after.content;
        },
        null,
        { what: "the loading line's advice" },
      );
      assert.match(advice, /reload the page/);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.game), "loading");
    } finally {
      await page.close();
    }
  }));

describe("a failure before the game runs says so on the page, and what to do", () => {
  const cases = [
    // A page opened from a file reads the code from the script that carries it.
    {
      name: "the game's code missing",
      changes: { "quimbleroo.wasm": null, "carried/quimbleroo.wasm.js": null },
      says: /code did not load/,
    },
    { name: "the game's script missing", changes: { "quimbleroo.js": null }, says: /quimbleroo\.js did not load/ },
    { name: "the game's script broken", changes: { "quimbleroo.js": "this is no script" }, says: /quimbleroo\.js did not run/ },
    // The compiled game's script without the kit at its head, as a host
    // that mixes builds could serve it.
    {
      name: "the game's script of another build",
      changes: async () => ({ "quimbleroo.js": await gameScriptWithoutKit() }),
      says: /quimbleroo\.js is not the one this page needs/,
    },
  ];
  const froms = {
    "from a web server": { open: (copy, server) => server.url, todo: /Reload the page/ },
    "opened from a file": { open: (copy) => copy.url, todo: /Unpack the whole zip again/ },
  };
  for (const [from, { open, todo }] of Object.entries(froms)) {
    for (const { name, changes, says } of cases) {
      test(`${name}, ${from}`, async () =>
        withCopy(typeof changes === "function" ? await changes() : changes, async (copy) => {
          const server = await serveSite(copy.dir);
          try {
            const page = await openGame(shared.browser, open(copy, server), { until: "failed" });
            try {
              const status = (await page.text("#status")).trim();
              assert.match(status, /^Quimbleroo cannot start: /);
              assert.match(status, says);
              assert.match(status, todo);
            } finally {
              await page.close();
            }
          } finally {
            await server.stop();
          }
        }));
    }
  }
});
