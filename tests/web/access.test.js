// The page as checkers and screen readers meet it: Lighthouse's
// accessibility and best practices, on a phone and on a desktop; axe-core finding nothing wrong; and a polite live region that
// says what a sighted player sees change, the landing's distance as the
// canvas shows it.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { describe, test } from "node:test";
import { cannot, runLighthouse, serveAndLaunch, withGame } from "./lib/browser.js";
import { assertLandedAtTarget, chargeFor, inkOf, leaveTitle, mouseButtons, waitForScene } from "./lib/game.js";

// axe-core's script, served as one of the site's files: the page's policy
// runs scripts of its own origin only.
const AXE = "axe-core.js";
const axeSource = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const shared = serveAndLaunch({ files: { [AXE]: axeSource } });

const failing = (lhr, category) =>
  lhr.categories[category].auditRefs
    .map(({ id }) => lhr.audits[id])
    .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode === "binary")
    .map((audit) => audit.id);

// Performance is a timing, and so is shown by the benchmark
// (bench/web/run.sh), not tested here: a busy machine would decide it.
describe("Lighthouse: accessibility and best practices 100", () => {
  for (const formFactor of ["mobile", "desktop"]) {
    test(formFactor, { skip: cannot("lighthouse") }, async () => {
      const lhr = await runLighthouse(shared.server.url, { formFactor, categories: ["accessibility", "best-practices"] });
      for (const category of ["accessibility", "best-practices"]) {
        assert.equal(lhr.categories[category].score, 1, `${category}: failing ${failing(lhr, category).join(", ")}`);
      }
    });
  }
});

test("axe-core finds no violation, at the title and in play", async () => {
  await withGame(shared.browser, shared.server.url, {}, async (page) => {
    await page.evaluate(
      (src) =>
        new Promise((loaded, failed) => {
          const script = Object.assign(document.createElement("script"), { src });
          script.addEventListener("load", loaded);
          script.addEventListener("error", () => failed(new Error(`${src} did not load`)));
          document.head.append(script);
        }),
      AXE,
    );
    const violations = () =>
      page.evaluate(async () => {
        const { violations } = await window.axe.run(document, { resultTypes: ["violations"] });
        return violations.map(({ id, impact, nodes }) => ({ id, impact, nodes: nodes.map((node) => node.target.join(" ")) }));
      });
    await waitForScene(page, "title");
    assert.deepEqual(await violations(), [], "at the title");
    await leaveTitle(page);
    assert.deepEqual(await violations(), [], "in the Ready scene");
  });
});

// Every line the live region says, in order, from the moment it is watched.
const startListening = (page) =>
  page.evaluate(() => {
    const region = document.getElementById("scene");
    window.sceneLines = [];
    new MutationObserver(() => window.sceneLines.push(region.textContent)).observe(region, {
      childList: true,
      characterData: true,
      subtree: true,
    });
    return { live: region.getAttribute("aria-live"), text: region.textContent };
  });
const sceneLines = (page, count) =>
  page.waitFor((wanted) => window.sceneLines.length >= wanted && window.sceneLines, count, {
    what: `${count} lines said by the live region`,
  });

describe("a polite live region says what the player sees change, the landing's distance as the canvas shows it", () => {
  const cases = [
    // 60 frames of charge: 94 cm.
    { name: "a landing on the ruler", viewport: { width: 1366, height: 300 }, frames: 60, past: false },
    // 3n - 86 beyond a 300 px wide screen: the read-out says OVER!!cm.
    { name: "a landing past the ruler's end", viewport: { width: 300, height: 300 }, frames: 140, past: true },
  ];
  for (const { name, viewport, frames, past } of cases) {
    test(name, async () => {
      await withGame(shared.browser, shared.server.url, { viewport }, async (page) => {
        await waitForScene(page, "title");
        assert.deepEqual(await startListening(page), { live: "polite", text: "" }, "nothing said at the title");
        const buttons = mouseButtons(page);
        await leaveTitle(page, buttons);
        await chargeFor(page, buttons, frames);
        let distance;
        if (past) {
          await sceneLines(page, 3);
          const readout = (seen) => seen.readout.length && seen.readout.at(-1)[1] - seen.readout[0][0] + 1;
          const over = (await inkOf(page, "OVER!!cm")).width;
          const seen = await waitForScene(page, "nobody");
          assert.ok(Math.abs(readout(seen) - over) <= 1, "the canvas reads OVER!!cm");
          distance = "OVER!! cm, past the end of the ruler";
        } else {
          const landed = await waitForScene(page, "landed");
          const x = await assertLandedAtTarget(page, landed, landed.figure.minX - (await inkOf(page, "Z")).left);
          distance = `${x} cm`;
        }
        await buttons.pressRight();
        await waitForScene(page, "ready");
        await buttons.releaseRight();
        assert.deepEqual(await sceneLines(page, 4), ["Ready to jump.", "Jump!", `Landed at ${distance}.`, "Back to Ready."]);
      });
    });
  }
});
