// The browser benchmark: the game's site against a floor page (the same
// canvas, cleared on every animation frame), in headless Chromium driven by
// playwright-core. Prints a table of page weight, time to the first title
// frame, main-thread time per frame in three scenes, JS heap growth over a
// long run and Lighthouse's performance score, with the details below it.
//
//   node bench/web/run.mjs --site build-web/site [--runs 15] [--frames 600] [--soak 10000] [--start-only]
//
// --start-only measures the start alone: the page weight and the cold loads.
import { readdir, readFile } from "node:fs/promises";
import { cpus, loadavg } from "node:os";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";
// The tests' static server: every answer says no-store, so each fresh browser
// context loads the site from the network as a first visit does.
import { serveSite } from "../../tests/web/lib/site.js";
// Lighthouse in a Chromium of its own, as the accessibility tests run it.
import { runLighthouse } from "../../tests/web/lib/engines/chromium.js";
import { mainThreadPerFrame, traceCategories, traceEvents } from "./trace.mjs";
import * as inPage from "./page_scripts.mjs";

const { values: options } = parseArgs({
  options: {
    site: { type: "string" },
    runs: { type: "string", default: "15" },
    frames: { type: "string", default: "600" },
    soak: { type: "string", default: "10000" },
    chromium: { type: "string", default: "/usr/bin/chromium" },
    "start-only": { type: "boolean", default: false },
  },
});
if (!options.site) throw new Error("run.mjs: --site <folder of the built site> is needed");
const runs = Number(options.runs);
const framesPerScene = Number(options.frames);
const soakFrames = Number(options.soak);
const heapEarlyFrames = 600;
if (!(runs >= 1 && framesPerScene >= 1 && soakFrames > heapEarlyFrames)) {
  throw new Error(`run.mjs: --runs and --frames at least 1, --soak above ${heapEarlyFrames}`);
}
const floorFolder = fileURLToPath(new URL(".", import.meta.url));
const floorFiles = ["floor.html", "floor.js"];

const chromiumArgs = [
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
  "--disable-quic",
];
// 1366 x 768, as the desktop benchmark's screen: a 1346 x 100 canvas.
const contextOptions = { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 };
const log = (...words) => console.error("bench:", ...words);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// --- Page weight: every file of the site but the voices.
async function weigh(folder, names) {
  return Promise.all(
    names.map(async (name) => {
      const body = await readFile(join(folder, name));
      return { name, bytes: body.length, gzipBytes: gzipSync(body, { level: 9 }).length };
    }),
  );
}
async function filesUnder(folder) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}
const isVoice = (name) => name.startsWith("voice/");
// What a page opened from a file reads instead of fetching (the code and the
// voices, carried by scripts): a page from a web server never loads it.
const isCarried = (name) => name.startsWith("carried/");
const isWeighed = (name) => !isVoice(name) && !isCarried(name);
const totalBytes = (files) => files.reduce((sum, file) => sum + file.bytes, 0);

// --- A fresh browser context per page: nothing cached, no service worker.
// `beforeGoto(page)` may start waiting for something of the load.
async function openPage(browser, url, initScript, initArgument, beforeGoto) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  page.on("pageerror", (error) => log(`page error on ${url}: ${error.message}`));
  if (initScript) await page.addInitScript(initScript, initArgument);
  const waiting = beforeGoto?.(page);
  await page.goto(url);
  return { context, page, waiting };
}

// Milliseconds from navigation to the first frames shown, one cold load.
// Nothing is asked of the page until it has logged them (see watchFirstFrames).
async function firstFrames(browser, url, until) {
  const marksLogged = (page) =>
    page.waitForEvent("console", {
      predicate: (message) => message.text().startsWith("bench-first-frames "),
      timeout: 60_000,
    });
  const { context, page, waiting } = await openPage(
    browser,
    url,
    inPage.watchFirstFrames,
    until,
    marksLogged,
  );
  try {
    const message = await waiting;
    const marks = JSON.parse(message.text().slice("bench-first-frames ".length));
    return { ...marks, ...(await page.evaluate(inPage.loadSteps, marks[until])) };
  } finally {
    await context.close();
  }
}

// Main-thread cost of the next `framesPerScene` frames of a page as it is.
async function traceFrames(browser, page) {
  await page.evaluate(inPage.animationFrames, 120); // settle
  await browser.startTracing(page, { categories: traceCategories });
  // Wall time, not a counter in the page: a test-side animation-frame
  // callback would itself show up in the figures.
  await sleep(((framesPerScene + 30) * 1000) / 60);
  const events = traceEvents(await browser.stopTracing());
  return mainThreadPerFrame(events, page.url(), framesPerScene);
}

// --- Driving the game through its scenes with the mouse.
const sceneTests = {
  title: (s) => s.top > 0 && s.ruler === 0,
  ready: (s) => s.ruler > 0 && s.leftFigure > 0 && s.reddened === 0,
  landed: (s) => s.ruler > 0 && s.leftFigure === 0 && s.top > 0,
};
// The scene on screen once the picture holds still over a few frames (the
// title marquee never does: it is taken as it is), or null.
async function sceneShown(page) {
  const before = await page.evaluate(inPage.readScreen);
  await page.evaluate(inPage.animationFrames, 4);
  const after = await page.evaluate(inPage.readScreen);
  if (sceneTests.title(after)) return "title";
  if (before.hash !== after.hash) return null;
  return Object.keys(sceneTests).find((scene) => sceneTests[scene](after)) ?? null;
}
async function waitForScene(page, wanted, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  let scene = null;
  while (Date.now() < deadline) {
    scene = await sceneShown(page);
    if (wanted.includes(scene)) return scene;
  }
  throw new Error(
    `game: waited for ${wanted.join(" or ")}, the screen shows ${scene ?? "no still scene"}`,
  );
}

async function canvasMiddle(page) {
  const box = await page.locator("#screen").boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A short jump: hold the left button ~0.6 s (about 36 frames, a flight of
// 22 cm), then wait for the landing. A hold that the game counted as too short
// (a loaded machine) lands back in Ready; it is tried again, longer.
async function jump(page) {
  for (let holdMs = 600; holdMs <= 1500; holdMs += 300) {
    await page.mouse.down();
    await sleep(holdMs);
    await page.mouse.up();
    if ((await waitForScene(page, ["landed", "ready"])) === "landed") return holdMs;
    log(`a ${holdMs} ms hold came back to Ready; holding longer`);
  }
  throw new Error("game: no landing after a 1.5 s hold");
}

async function gameScenes(browser, siteUrl) {
  const { context, page } = await openPage(browser, siteUrl);
  try {
    await page.waitForFunction(() => document.documentElement.dataset.game === "running");
    // The service worker precaches the whole site on the first visit; the
    // figures are of the game once that is over.
    const workerReady = await page.evaluate(() =>
      Promise.race([
        navigator.serviceWorker?.ready.then(() => true) ?? false,
        new Promise((resolve) => setTimeout(() => resolve(false), 15_000)),
      ]),
    );
    if (!workerReady) log("the service worker was not ready within 15 s; measuring anyway");
    await waitForScene(page, ["title"]);
    const title = await traceFrames(browser, page);

    const middle = await canvasMiddle(page);
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.down();
    await page.mouse.up();
    await waitForScene(page, ["ready"]);
    const ready = await traceFrames(browser, page);

    const holdMs = await jump(page);
    const landed = await traceFrames(browser, page);
    if ((await sceneShown(page)) !== "landed") throw new Error("game: left the landed scene");
    return { title, ready, landed, holdMs, workerReady };
  } finally {
    await context.close();
  }
}

async function floorFrames(browser, floorUrl) {
  const { context, page } = await openPage(browser, floorUrl);
  try {
    return await traceFrames(browser, page);
  } finally {
    await context.close();
  }
}

// --- JS heap after forced collections, early and late in a long run.
async function heapUsage(cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  await cdp.send("HeapProfiler.collectGarbage");
  return cdp.send("Runtime.getHeapUsage");
}
async function heapSoak(browser, url, check) {
  const { context, page } = await openPage(browser, url, inPage.countAnimationFrames);
  try {
    const cdp = await context.newCDPSession(page);
    const reachFrame = (frame) =>
      page.waitForFunction((n) => window.__benchAnimationFrames >= n, frame, {
        timeout: ((frame / 60) * 3 + 60) * 1000,
        polling: 500,
      });
    // Readings in between show whether any growth levels off.
    const checkpoints = [0, 1, 2, 3, 4].map((quarter) =>
      Math.round(heapEarlyFrames + ((soakFrames - heapEarlyFrames) * quarter) / 4),
    );
    const readings = [];
    let started = 0;
    for (const frame of checkpoints) {
      await reachFrame(frame);
      const wasmBytes = await page.evaluate(() => globalThis.Module?.HEAP8?.buffer.byteLength);
      readings.push({ frame, wasmBytes, ...(await heapUsage(cdp)) });
      started ||= Date.now();
    }
    const framesPerSecond = (soakFrames - heapEarlyFrames) / ((Date.now() - started) / 1000);
    await check?.(page);
    const [early, late] = [readings[0], readings.at(-1)];
    return { readings, early, late, growth: late.usedSize - early.usedSize, framesPerSecond };
  } finally {
    await context.close();
  }
}

// --- The report.
const ms = (value) => `${value.toFixed(2)} ms`;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const signedKib = (bytes) => `${bytes >= 0 ? "+" : "−"}${kib(Math.abs(bytes))}`;
const verdict = (met) => (met ? "met" : "MISSED");
function ratioRow(measure, game, floor, format, most) {
  const ratio = game / floor;
  return [
    measure,
    format(game),
    format(floor),
    ratio.toFixed(2),
    `≤ ${most} x`,
    verdict(ratio <= most),
  ];
}
function printTable(rows) {
  console.log("| measure | game | floor | ratio | target | verdict |");
  console.log("| --- | --- | --- | --- | --- | --- |");
  for (const row of rows) console.log(`| ${row.join(" | ")} |`);
}

// Everything the report shows, measured in one browser.
async function measure(siteFolder) {
  const files = await weigh(siteFolder, await filesUnder(siteFolder));
  const floorFileSizes = await weigh(floorFolder, floorFiles);
  const site = await serveSite(resolve(siteFolder));
  const floor = await serveSite(resolve(floorFolder));
  const siteUrl = site.url;
  const floorUrl = `${floor.url}floor.html`;
  const browser = await chromium.launch({ executablePath: options.chromium, args: chromiumArgs });
  try {
    log(`chromium ${browser.version()}; ${runs} cold loads each of the floor and the game...`);
    const loads = { floor: [], game: [] };
    for (let run = 0; run < runs; run++) {
      loads.floor.push(await firstFrames(browser, floorUrl, "ink"));
      loads.game.push(await firstFrames(browser, siteUrl, "ink"));
    }
    if (options["start-only"]) return { files, floorFileSizes, loads };
    log(`main-thread time over ${framesPerScene} frames: the floor, then the game's scenes...`);
    const floorCost = await floorFrames(browser, floorUrl);
    const game = await gameScenes(browser, siteUrl);
    log(
      `JS heap along ${soakFrames} frames, the game's title and the floor side by side (${Math.round(soakFrames / 60)} s)...`,
    );
    const [gameHeap, floorHeap] = await Promise.all([
      heapSoak(browser, siteUrl, async (page) => {
        if ((await sceneShown(page)) !== "title") throw new Error("game: the soak left the title");
      }),
      heapSoak(browser, floorUrl),
    ]);
    log("Lighthouse's performance score, as a phone and as a desktop...");
    const lighthouse = {};
    for (const formFactor of ["mobile", "desktop"]) {
      const lhr = await runLighthouse(siteUrl, { formFactor, categories: ["performance"] });
      lighthouse[formFactor] = Math.round(lhr.categories.performance.score * 100);
    }
    return { files, floorFileSizes, loads, floorCost, game, gameHeap, floorHeap, lighthouse };
  } finally {
    await browser.close();
    await site.stop();
    await floor.stop();
  }
}

const scenes = { title: "Title", ready: "Ready", landed: "landed" };

function printSummary({ files, floorFileSizes, loads, floorCost, game, gameHeap, floorHeap, lighthouse }) {
  const weight = totalBytes(files.filter((file) => isWeighed(file.name)));
  const start = [
    [
      "page weight, all files but the voices (and the copies for a file's page)",
      `${weight} B`,
      `${totalBytes(floorFileSizes)} B`,
      "—",
      "≤ 100 KB (100 000 B)",
      verdict(weight <= 100_000),
    ],
    ratioRow(
      `navigation to first contentful paint, median of ${runs}`,
      median(loads.game.map((marks) => marks.firstContentfulPaint)),
      median(loads.floor.map((marks) => marks.firstContentfulPaint)),
      ms,
      1.3,
    ),
    // The game's first frame is the black one of its Load scene; the title's
    // text comes in the next, one tick later. Both beside the floor's one.
    ratioRow(
      `navigation to the game's first frame (black; floor: its first frame), median of ${runs}`,
      median(loads.game.map((marks) => marks.gameFrame)),
      median(loads.floor.map((marks) => marks.ink)),
      ms,
      1.5,
    ),
    ratioRow(
      `navigation to first title frame (floor: its first frame, a line of text), median of ${runs}`,
      median(loads.game.map((marks) => marks.ink)),
      median(loads.floor.map((marks) => marks.ink)),
      ms,
      1.5,
    ),
  ];
  if (!game) {
    printTable(start);
    return;
  }
  printTable([
    ...start,
    ...Object.entries(scenes).map(([scene, name]) =>
      ratioRow(
        `main thread per frame, ${name} (mean of ${game[scene].frames})`,
        game[scene].meanMs,
        floorCost.meanMs,
        ms,
        1.5,
      ),
    ),
    [
      `JS heap growth, frame ${heapEarlyFrames} → ${soakFrames} (Title; floor)`,
      signedKib(gameHeap.growth),
      signedKib(floorHeap.growth),
      "—",
      "≤ 1 MiB",
      verdict(gameHeap.growth <= 1024 * 1024),
    ],
    ...Object.entries(lighthouse).map(([formFactor, score]) => [
      `Lighthouse performance, ${formFactor}`,
      String(score),
      "—",
      "—",
      "≥ 95",
      verdict(score >= 95),
    ]),
  ]);
}

function printFiles({ files, floorFileSizes }) {
  console.log("\nSite files (bytes; gzip -9 for reference; the voices and the file page's copies are not weighed):");
  const line = (name, bytes, gzipBytes, note = "") =>
    console.log(
      `  ${name.padEnd(28)} ${String(bytes).padStart(8)}  ${String(gzipBytes).padStart(8)}${note}`,
    );
  const notes = (name) =>
    isVoice(name) ? "  (voice, not weighed)" : isCarried(name) ? "  (for a file's page, not weighed)" : "";
  for (const file of files) line(file.name, file.bytes, file.gzipBytes, notes(file.name));
  const weighed = files.filter((file) => isWeighed(file.name));
  line(
    "total weighed",
    totalBytes(weighed),
    weighed.reduce((sum, file) => sum + file.gzipBytes, 0),
  );
  console.log(`  floor: ${floorFileSizes.map((file) => `${file.name} ${file.bytes}`).join(", ")}`);
}

function printLoads({ loads }) {
  console.log("\nCold loads (ms from navigation; each a fresh browser context):");
  const list = (values) =>
    `${values.map((value) => (value === undefined ? "—" : value.toFixed(1))).join(", ")}` +
    (values.every(Number.isFinite)
      ? ` (median ${median(values).toFixed(1)}, fastest ${Math.min(...values).toFixed(1)})`
      : "");
  console.log(`  floor, first contentful paint: ${list(loads.floor.map((marks) => marks.firstContentfulPaint))}`);
  console.log(`  game, first contentful paint:  ${list(loads.game.map((marks) => marks.firstContentfulPaint))}`);
  console.log(`  floor, first frame:      ${list(loads.floor.map((marks) => marks.ink))}`);
  // The game's first frame is black; the title's text comes in the next.
  console.log(`  game, first frame:       ${list(loads.game.map((marks) => marks.gameFrame))}`);
  console.log(`  game, first title frame: ${list(loads.game.map((marks) => marks.ink))}`);
  console.log(`  game, data-game running: ${list(loads.game.map((marks) => marks.running))}`);
  // [label, key of a load's marks], after the steps every load has.
  const stepsLine = (name, marks, ownSteps) => {
    const at = (key) => median(marks.map((mark) => mark[key]));
    const steps = [
      ["HTML in", "htmlIn"],
      [`${at("filesIn")} more files in by`, "lastFileIn"],
      ["DOMContentLoaded over", "domContentLoaded"],
      ...ownSteps,
    ];
    console.log(
      `    ${name}: ${steps.map(([label, key]) => `${label} ${at(key).toFixed(1)}`).join(", ")}`,
    );
  };
  console.log("  medians of the steps:");
  stepsLine("floor", loads.floor, [["first frame", "ink"]]);
  stepsLine("game ", loads.game, [
    ["data-game running", "running"],
    ["first frame", "gameFrame"],
    ["first title frame", "ink"],
  ]);
}

function printFrameCosts({ floorCost, game }) {
  console.log(
    "\nMain thread per animation frame (ms; mean / median / 95th percentile / longest; frames/s; rAF callbacks a frame):",
  );
  const line = (name, cost) =>
    console.log(
      `  ${name.padEnd(7)} ${[cost.meanMs, cost.medianMs, cost.p95Ms, cost.maxMs].map((value) => value.toFixed(3)).join(" / ")}; ${cost.framesPerSecond.toFixed(1)} frames/s; ${cost.rafCallbacksPerFrame.toFixed(2)}`,
    );
  line("floor", floorCost);
  for (const [scene, name] of Object.entries(scenes)) line(name, game[scene]);
  console.log(
    `  (the jump: a ${game.holdMs} ms hold; service worker ready before the Title trace: ${game.workerReady ? "yes" : "no"})`,
  );
}

function printHeap({ gameHeap, floorHeap }) {
  console.log("\nJS heap after forced collections (Runtime.getHeapUsage used size):");
  const line = (name, heap) => {
    const wasm = heap.late.wasmBytes
      ? `; wasm memory ${kib(heap.early.wasmBytes)} → ${kib(heap.late.wasmBytes)}`
      : "";
    console.log(
      `  ${name.padEnd(6)} ${heap.readings.map((reading) => `frame ${reading.frame}: ${kib(reading.usedSize)}`).join(", ")}${wasm}; ${heap.framesPerSecond.toFixed(1)} frames/s`,
    );
  };
  line("game", gameHeap);
  line("floor", floorHeap);
}

const startLoad = loadavg();
const results = await measure(options.site);
console.log();
printSummary(results);
printFiles(results);
printLoads(results);
if (results.game) {
  printFrameCosts(results);
  printHeap(results);
}
console.log(
  "\nDisplay: headless Chromium's default 60 Hz animation frames (no --disable-frame-rate-limit).",
);
const loads = (averages) => averages.map((load) => load.toFixed(1)).join(" ");
console.log(
  `Load average at the start: ${loads(startLoad)}, at the end: ${loads(loadavg())} (${cpus().length} CPUs).`,
);
