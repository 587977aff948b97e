// What a page does alike in every engine, on top of the few calls each
// driver makes in its own way (evaluate, input, navigation, the focus).
//
// An engine's page has, besides these:
//   navigate(url), refresh()                 resolve once the page has loaded
//   evaluate(fn, arg)                        run fn(arg) in the page, awaited, its value as JSON
//   mouse.move(x, y), mouse.down(button),    the mouse, in CSS pixels of the viewport;
//     mouse.up(button),                      button "left" (the default) or "right"
//     mouse.upAndDown(button)                (the last: let go and pressed again at once)
//   click({ x, y })                          the left button down and up at once
//   doubleClick({ x, y })                    two clicks of the left button, a double click
//   touch(points)                            fingers: `points` are all contacts down after the event,
//                                            those held before in the same order (moved, if their points moved)
//   tap({ x, y })                            one finger down and up at once
//   touchAgain(points)                       every finger lifted and `points` put down, at once
//   press(key)                               a key down and up ("Escape"), or with modifiers held ("Control+a")
//   keyDown(key), keyUp(key)                 a key held down ("Space", "Enter", "r"), and let go; a key
//                                            already down goes down again as its auto-repeat
//   focusElsewhere(), focusBack()            another page or window takes the focus; this one
//                                            gets it back (the other stays until close());
//   cameBack()                               (if need be) what follows the focus coming back
//   enterFrame(), leaveFrame()               what follows (evaluate, and so every wait) runs in the page's
//                                            first frame, or again in the page itself; input is the page's
//   resize({ width, height })                the viewport, in CSS pixels, as a window resized or a phone turned
//   plugInPad()                              (where the engine has gamepads: see padSource) a pad plugged in,
//                                            resolving to { press(button), letGo(button), pullOut() }, its
//                                            buttons "south", "east" or "north" of the standard mapping
//   close()

const POLL_MS = 30;
const POLL_SLICE_MS = 1000;

// A function for the page that polls test(arg) for up to `ms`. A slice at
// a time, so that a wait outlives a page that was replaced meanwhile. The
// test's source is written into the poller here, not evaluated by the page,
// whose policy (no 'unsafe-eval') would refuse that.
function pollerOf(test) {
  return (0, eval)(`(async function poll({ arg, ms, every }) {
    const test = (${test});
    const end = performance.now() + ms;
    for (;;) {
      const value = await test(arg);
      if (value) return { done: true, value };
      if (performance.now() >= end) return { done: false };
      await new Promise((resume) => setTimeout(resume, every));
    }
  })`);
}

// What waitFor throws when its time is up.
export class WaitTimeout extends Error {}

// The standard mapping's numbers of the pad buttons the tests press.
export const PAD_BUTTONS = { south: 0, east: 1, north: 3 };

const hasFocus = () => document.hasFocus();
const lostFocus = () => !document.hasFocus();

export class EnginePage {
  seenErrors = [];
  seenWarnings = [];

  // A page opened starts with the focus, as a window the player has just opened.
  async goto(url) {
    await this.navigate(url);
    await this.waitFor(hasFocus, null, { what: "the page to have the focus" });
  }

  async reload() {
    await this.harvest();
    await this.refresh();
  }

  // Uncaught errors and the page's own console warnings and errors, as the
  // page tools saw them: the same in every engine, whatever its driver reports.
  // They are kept here before the page that holds them goes.
  async harvest() {
    const { errors, warnings } = await this.evaluate(() => {
      const tools = window.__quimblerooTest;
      return { errors: tools?.errors.splice(0) ?? [], warnings: tools?.warnings.splice(0) ?? [] };
    });
    this.seenErrors.push(...errors);
    this.seenWarnings.push(...warnings);
  }

  async errors() {
    await this.harvest();
    return this.seenErrors;
  }

  async warnings() {
    await this.harvest();
    return this.seenWarnings;
  }

  async goAway() {
    await this.focusElsewhere();
    await this.waitFor(lostFocus, null, { what: "another page to take the focus" });
  }

  async comeBack() {
    await this.focusBack();
    await this.waitFor(hasFocus, null, { what: "the page to get the focus back" });
    await this.cameBack?.();
  }

  // Waits until fn(arg), run in the page, is truthy, and returns that value.
  async waitFor(fn, arg = null, { timeout = 30_000, what } = {}) {
    const source = String(fn);
    const poll = pollerOf(source);
    const deadline = Date.now() + timeout;
    for (;;) {
      const ms = Math.max(0, Math.min(POLL_SLICE_MS, deadline - Date.now()));
      const { done, value } = await this.evaluate(poll, { arg, ms, every: POLL_MS });
      if (done) return value;
      if (Date.now() >= deadline) {
        throw new WaitTimeout(`waited ${timeout / 1000} s for ${what ?? source.replace(/\s+/g, " ").slice(0, 160)}`);
      }
    }
  }

  title() {
    return this.evaluate(() => document.title);
  }

  text(selector) {
    return this.evaluate((wanted) => document.querySelector(wanted).innerText, selector);
  }

  // An element's box in CSS pixels of the viewport.
  box(selector) {
    return this.evaluate((wanted) => {
      const { x, y, width, height } = document.querySelector(wanted).getBoundingClientRect();
      return { x, y, width, height };
    }, selector);
  }
}

// A page of a driver that has pages and browser contexts of Playwright's
// shape (Playwright's and Puppeteer's alike): what they do the same way.
// The other page that takes the focus is a second tab of the same context.
export class TabPage extends EnginePage {
  constructor(context, page) {
    super();
    Object.assign(this, { context, page });
  }

  navigate(url) {
    return this.page.goto(url);
  }

  refresh() {
    return this.page.reload();
  }

  evaluate(fn, arg) {
    return (this.frame ?? this.page).evaluate(fn, arg);
  }

  enterFrame() {
    this.frame = this.page.frames().find((frame) => frame !== this.page.mainFrame());
    if (!this.frame) throw new Error("the page has no frame");
  }

  leaveFrame() {
    this.frame = null;
  }

  // Puppeteer's keyboard takes one key at a time, Playwright's either way.
  async press(combination) {
    const modifiers = combination.split("+");
    const key = modifiers.pop();
    for (const modifier of modifiers) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    for (const modifier of modifiers.reverse()) await this.page.keyboard.up(modifier);
  }

  // Puppeteer knows the space bar only by its character.
  keyDown(key) {
    return this.page.keyboard.down(key === "Space" ? " " : key);
  }

  keyUp(key) {
    return this.page.keyboard.up(key === "Space" ? " " : key);
  }

  async focusElsewhere() {
    this.other = await this.context.newPage();
    await this.other.bringToFront();
  }

  focusBack() {
    return this.page.bringToFront();
  }

  close() {
    return this.context.close();
  }
}
