// The browser kit: the page's side of the kit contract (platform/kit.h),
// called by the game through web_kit.cpp and kit_imports.js. The page is the
// window, and the canvas what the game draws on: it is drawn in device
// pixels, so that a one-pixel line is crisp on any display, while the game's
// coordinates stay CSS pixels. It is one file, in three parts (input, sound,
// then the kit itself), because each further file a page needs before its
// first frame delays that frame. It is a classic script, not a module: a
// page opened from a file (file://) may run none. Its names are kept to
// itself; the page gets globalThis.quimblerooKit.

(() => {
"use strict";

// --- Input ---
//
// Pointer events anywhere on the page, the keys, the gamepads, and the page
// going out of use and coming back, handed on to the game's side (`side`,
// web_kit.cpp), which folds them into the game's two buttons and its keys by
// the rules every kit shares (platform/kit_input.h). The page is the game's
// window: on a phone the canvas is a strip across the screen and a thumb
// lands anywhere, so a press on the black around it counts as one on the
// canvas does. A mouse hands on its buttons as each of its events reports
// them; a touch or pen hands on how many contacts are down; the gamepads,
// read once a frame (a browser reports them only when asked), what their
// South and East face buttons hold.

// In a portal's frame the page around it can have the focus; a press on the
// game there is the player's press on the game, and gives it the focus.
const inFrame = window !== window.top;

// A pad's face buttons as the game's side takes them: the South one
// (buttons[0] of the standard mapping, A on an Xbox pad) and the East one
// (buttons[1], B).
const PAD_SOUTH = 1;
const PAD_EAST = 2;

function createInput(page, { onPress, side }) {
  const contacts = new Set(); // touch and pen contacts now down
  // A page that has not been told otherwise counts as focused, as a desktop
  // window that never had a focus event does.
  let focused = true;
  let inUse = true; // as the game's side was last told
  const backInUse = []; // resolves of those waiting for the page to be in use
  const listeners = [];
  let padsDown = 0; // as the game's side was last told
  // A frame whose Permissions-Policy refuses the gamepad feature throws when
  // asked; from then on the page plays without pads.
  let padsReadable = typeof navigator.getGamepads === "function";

  const isActive = () => focused && !document.hidden;

  // Every pad connected, any mapping: the South and East buttons held on any.
  function readPads() {
    if (!padsReadable) return;
    let pads;
    try {
      pads = navigator.getGamepads();
    } catch {
      padsReadable = false;
      return;
    }
    let down = 0;
    for (const pad of pads ?? []) {
      if (!pad?.connected) continue;
      if (pad.buttons[0]?.pressed) down |= PAD_SOUTH;
      if (pad.buttons[1]?.pressed) down |= PAD_EAST;
    }
    if (down & ~padsDown && isActive()) onPress("gamepad");
    if (down !== padsDown) side.pads(down);
    padsDown = down;
  }

  // Tells the game's side when the page goes out of use or comes back; on
  // its return, with what the pads hold then.
  function followUse() {
    if (isActive() === inUse) return;
    inUse = isActive();
    if (inUse) readPads();
    side.inUse(inUse);
    if (inUse) for (const resolve of backInUse.splice(0)) resolve();
  }

  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push(() => target.removeEventListener(type, handler, options));
  }

  function handPointer(event) {
    if (event.pointerType === "mouse") return side.mouse(event.buttons);
    if (event.type === "pointerdown") contacts.add(event.pointerId);
    else if (event.type !== "pointermove") contacts.delete(event.pointerId);
    side.fingers(contacts.size);
  }

  function onPointerDown(event) {
    if (isActive() || (inFrame && !document.hidden)) {
      // Its default is left alone: it moves the keyboard's focus to the page,
      // which in a frame is how Escape and the keys reach the game at all. What
      // else a press would do is kept off by the page's styles (user-select,
      // touch-action) and by selectstart and dragstart below.
      if (inFrame && !document.hasFocus()) {
        window.focus();
        focused = true;
        followUse();
      }
      onPress(event.pointerType);
      // So that a release outside the page is still seen. The root element
      // takes it, whatever was pressed: it is never replaced or removed, which
      // would let the capture go.
      try {
        page.documentElement.setPointerCapture(event.pointerId);
      } catch {
        // a pointer no longer down (or made up by a script) has nothing to capture
      }
    }
    handPointer(event);
  }

  // A key that plays does nothing else: Space would scroll the page, Enter
  // activate what has the focus. One pressed with Ctrl, Alt or Meta, or
  // while the page is away, is the browser's (Ctrl+R reloads); the game's
  // side says which.
  function onKey(event) {
    const down = event.type === "keydown";
    const commandKey = event.ctrlKey || event.altKey || event.metaKey;
    if (!side.key(event.key, down, event.repeat, commandKey)) return;
    event.preventDefault();
    if (down) onPress("keyboard");
  }

  listen(page, "pointerdown", onPointerDown);
  // A mouse reports every button on every event: a second button pressed
  // while one is held comes as a move, and a release missed while away is
  // put right by the next event.
  listen(page, "pointermove", (event) => event.pointerType === "mouse" && handPointer(event));
  listen(page, "pointerup", handPointer);
  listen(page, "pointercancel", handPointer);
  listen(page, "lostpointercapture", (event) => event.pointerType !== "mouse" && handPointer(event));
  // The right button's menu, and a long press's on a phone.
  listen(page, "contextmenu", (event) => event.preventDefault());
  // Select-all: where nothing may be selected, Firefox still selects the
  // page's white space.
  listen(page, "selectstart", (event) => event.preventDefault());
  listen(page, "dragstart", (event) => event.preventDefault());
  listen(window, "keydown", onKey);
  listen(window, "keyup", onKey);
  listen(window, "blur", () => {
    focused = false;
    followUse();
  });
  listen(window, "focus", () => {
    focused = true;
    followUse();
  });
  listen(document, "visibilitychange", followUse);

  return {
    isActive,
    readPads,
    // Resolves once the page is in use again.
    untilActive: () => new Promise((resolve) => (isActive() ? resolve() : backInUse.push(resolve))),
    close() {
      for (const remove of listeners) remove();
    },
  };
}

// --- Sound, on Web Audio ---
//
// A sound is read (by the page's readFile) and decoded in the background;
// until it is ready, and for good if it cannot be had (no file, an HTTP
// error, not audio, no Web Audio), playing it does nothing. The game loads
// its voices in its first frame, and the title that follows needs none of
// them: a sound is read once the game's first frames are shown (`later`).
//
// Decoding needs no audio output, so an offline context decodes. The context
// that plays is made at the player's first gesture: browsers let it play only
// after one anyway, and making one costs milliseconds of start-up (tens, the
// first time a browser starts its audio service).
//
// Browsers start sound only inside some of the player's events, and not all
// the same ones. A mouse's pointerdown, a key's keydown, and a touch's
// pointerup, touchend and the click after it are activations by the HTML
// standard; a touch's pointerdown is not. WebKit on a phone starts Web Audio
// only inside an activation (some of its releases took touchstart instead),
// while Chromium starts it in any event once the page has had one. So each
// of these events tries, until the context runs.

const DECODE_RATE = 44100; // the voices' own rate
// The smallest output buffer a browser plays unbroken with: "interactive",
// 512 frames in Chromium. The one smaller that Chromium gives (for any hint
// under 3 ms) is 128 frames, which broke up here with no load added;
// Firefox takes no hint.
const CONTEXT_OPTIONS = { latencyHint: "interactive" };
const GESTURES = ["pointerdown", "pointerup", "touchstart", "touchend", "click", "keydown"];
const GESTURE_OPTIONS = { capture: true, passive: true };

function makeDecoder() {
  const OfflineContextType = globalThis.OfflineAudioContext ?? globalThis.webkitOfflineAudioContext;
  try {
    return OfflineContextType ? new OfflineContextType(1, 1, DECODE_RATE) : null;
  } catch {
    return null;
  }
}

function createSound(readFile, later) {
  let ContextType = globalThis.AudioContext ?? globalThis.webkitAudioContext;
  let decoder = null; // made once the first file is in, off the start's path
  let context = null;
  let output = null; // every voice plays through it: its gain is 0 while muted
  let muted = false;
  let waiting = false; // for a gesture to start the context in
  const sounds = [];
  const setGain = () => output && (output.gain.value = muted ? 0 : 1);

  async function decode(sound, url) {
    try {
      const bytes = await readFile(url);
      decoder ??= makeDecoder();
      if (!decoder) throw new Error("this browser cannot decode audio");
      sound.buffer = await decoder.decodeAudioData(bytes);
    } catch (error) {
      console.warn(`quimbleroo: ${url} stays silent: ${error.message ?? error}`);
    }
  }

  // Listens to the player's gestures while the context is not running: not
  // made yet, suspended because no gesture has allowed it, or suspended again
  // by the browser (WebKit does for a phone call).
  function waitWhileSilent() {
    const silent = ContextType !== null && context?.state !== "running" && context?.state !== "closed";
    if (silent === waiting) return;
    waiting = silent;
    for (const type of GESTURES) {
      if (silent) window.addEventListener(type, start, GESTURE_OPTIONS);
      else window.removeEventListener(type, start, GESTURE_OPTIONS);
    }
  }

  // Called inside a gesture's handler, where the browser may allow sound.
  function start() {
    if (!context && ContextType) {
      try {
        context = new ContextType(CONTEXT_OPTIONS);
        context.addEventListener("statechange", waitWhileSilent);
        output = context.createGain();
        output.connect(context.destination);
        setGain();
      } catch {
        ContextType = null; // the page plays silent
      }
    }
    if (context && context.state !== "running" && context.state !== "closed") context.resume().catch(() => {});
    waitWhileSilent();
  }

  waitWhileSilent();

  return {
    // Paths are the game's, with "\" or "/", relative to the page.
    load(path, bufferCount) {
      if (!ContextType) return -1;
      const url = path.replaceAll("\\", "/").replace(/^\.\//, "");
      const voices = new Array(Math.min(Math.max(bufferCount, 1), 8)).fill(null);
      const sound = { buffer: null, voices, next: 0 };
      sounds.push(sound);
      later.then(() => decode(sound, url));
      return sounds.length - 1;
    },
    // Starts the sound's next buffer from the top; once every buffer is
    // playing, the oldest starts over.
    play(handle) {
      const sound = sounds[handle];
      if (!sound?.buffer || !context || context.state === "closed") return -1;
      sound.voices[sound.next]?.stop();
      const voice = context.createBufferSource();
      voice.buffer = sound.buffer;
      voice.connect(output);
      voice.start();
      sound.voices[sound.next] = voice;
      sound.next = (sound.next + 1) % sound.voices.length;
      return 0;
    },
    // Every voice, those playing too, unheard while muted.
    mute(value) {
      muted = value;
      setGain();
    },
    close() {
      ContextType = null; // silent from now on, and no more gestures wanted
      waitWhileSilent();
      for (const sound of sounds) for (const voice of sound.voices) voice?.stop();
      context?.close().catch(() => {});
    },
  };
}

// --- The kit ---

const FONT_FAMILY = "Quimbleroo";
const FONT_SIZE = 16; // CSS pixels, as the desktop draws
// Animation frame times are rounded; a frame this close to its tick is on it.
const TICK_SLACK_MS = 1;
const LARGEST_SIDE = 16384;
const BACK_FROM_AWAY = 1; // the pump's answer after the page was away (web_kit.cpp)

// Resolves inside the next animation frame. The game goes on from one after
// a wait that ended elsewhere (the font loaded, the page back in use): a
// frame drawn in any other task would be drawn over by the next one, in the
// animation frame that follows, before the browser had painted it.
// It resolves to the animation frame's time.
const fromAnimationFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

// The first animation frame is asked for as the opening begins, not once it
// is done: the display's next refresh may come while the opening runs, and
// a frame asked for after it waits for the one after. opened() resolves
// inside the first animation frame that comes once the opening is over: the
// one asked for, unless it came while the opening waited for the font.
function firstFrameAfterOpening() {
  let opening = true;
  const asked = new Promise((resolve) => requestAnimationFrame((time) => resolve(opening ? null : time)));
  return {
    async opened() {
      opening = false;
      return (await asked) ?? fromAnimationFrame();
    },
  };
}

// The page's one line about the game, and the state tests and styles can read.
function say(status, state, line) {
  document.documentElement.dataset.game = state;
  status.textContent = line;
}

// The page's line on how to play, in the words for what the player holds.
// A pen plays as a finger does. A pad's buttons are named by their place, and
// by the labels Xbox and PlayStation pads give them. M, on a keyboard, mutes;
// a touch screen has none.
const HINTS = {
  mouse: "Hold the left button to charge, let go to jump, the right button to go again; M mutes.",
  touch: "Hold a finger to charge, let go to jump, two fingers to go again.",
  keyboard: "Hold Space or Enter to charge, let go to jump, R to go again; M mutes.",
  gamepad:
    "Hold the pad's bottom face button (A, Cross) to charge, let go to jump, the right one (B, Circle) to go again; M mutes.",
};

// A portal's page may mute the game while its own switch says so, with a
// message to the frame: { type: "quimbleroo:mute", muted: true or false }.
// It is taken from the window that frames the page alone, whatever its
// origin (a portal serves the game from an origin of its own, not known
// here): no other window, no frame inside the page, nor the page itself.
const HOST_MUTE = "quimbleroo:mute";
function hostMuteOf(event) {
  if (window.parent === window || event.source !== window.parent) return null;
  const { type, muted } = event.data ?? {};
  return type === HOST_MUTE && typeof muted === "boolean" ? muted : null;
}

// Before any press, the page can only guess: a touch screen when the main
// pointer is coarse and there is no fine one (a mouse or a trackpad) at all.
function likelyPointer() {
  const matches = (query) => globalThis.matchMedia?.(query).matches ?? false;
  return matches("(pointer: coarse)") && !matches("(any-pointer: fine)") ? "touch" : "mouse";
}

// Follows what the player last pressed with: a mouse, a key, or else a finger.
function showHint(hint, pressedWith) {
  const line = HINTS[pressedWith] ?? HINTS.touch;
  if (hint && hint.textContent !== line) hint.textContent = line;
}

function cssColor(color) {
  return `rgb(${(color >>> 16) & 0xff} ${(color >>> 8) & 0xff} ${color & 0xff})`;
}

// The game's font, from its file's bytes (`bytes` resolves to them).
async function loadFont(bytes) {
  try {
    const face = new FontFace(FONT_FAMILY, await bytes);
    document.fonts.add(await face.load());
    return `"${FONT_FAMILY}", monospace`;
  } catch (error) {
    console.warn(`quimbleroo: the game's font did not load (${error.message ?? error}); drawing in the system's monospace`);
    return "monospace";
  }
}

// readFile(path) resolves to one of the site's files, as an ArrayBuffer;
// font to the game's font file, as one. scene, if given, is the live region
// where the game's side says what the player sees change.
function createKit({ canvas, status, hint = null, scene = null, readFile, font }) {
  let context = null;
  let scale = 1; // device pixels per CSS pixel
  let background = "rgb(0 0 0)";
  let ascent = 0; // from a text's top to its baseline, in device pixels
  let input = null;
  let sound = null;
  const colors = new Map(); // the game uses a few hundred at most
  let side = null; // the game's side, web_kit.cpp, as open() is handed it
  let frameTime = null; // of the animation frame the game last went on in
  // Muted with M (the game's side says), or by the portal around the page.
  let mutedByKey = false;
  let mutedByHost = false;
  const applyMute = () => sound?.mute(mutedByKey || mutedByHost);
  // Listened to from the start: a host may say so before the game runs.
  window.addEventListener("message", (event) => {
    const muted = hostMuteOf(event);
    if (muted === null) return;
    mutedByHost = muted;
    applyMute();
  });
  // The font comes while the game itself loads; the kit waits for it at the start.
  const fontFamilies = loadFont(font);
  // What the game's first two frames (a black one, then the title) do not
  // need waits until they are painted (`later`): the voices, the hint line,
  // and the page's installing and offline play (boot.js).
  let paintedFirstFrames;
  const later = new Promise((resolve) => (paintedFirstFrames = resolve));
  let framesPresented = 0;
  later.then(() => showHint(hint, likelyPointer()));
  // The pads too: a browser starts polling them at the first question, some
  // milliseconds of the frame that asks, and shows a page no pad before one
  // of its buttons is pressed while the page is in front.
  let padsAsked = false;
  later.then(() => (padsAsked = true));

  function fillStyle(color) {
    let style = colors.get(color);
    if (style === undefined) {
      if (colors.size > 1024) colors.clear();
      style = cssColor(color);
      colors.set(color, style);
    }
    context.fillStyle = style;
  }

  function sizeCanvas(width, height) {
    scale = window.devicePixelRatio || 1;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
  }

  // Device-pixel edges of a span of whole CSS pixels.
  const edge = (cssPixel) => Math.round(cssPixel * scale);

  return {
    firstFramesPainted: later,
    screenWidth: () => Math.floor(window.innerWidth),
    setCaption(caption) {
      document.title = caption;
    },

    // gameSide: what the kit hands on to the game's side (kit_imports.js):
    // key(key, down, repeat, commandKey), which says whether the key plays;
    // mouse(buttons); fingers(count); pads(buttons: PAD_SOUTH, PAD_EAST);
    // inUse(inUse); and nextFrameDue(time), which takes the animation frame
    // time of the frame just drawn and gives that of the tick the next is
    // due at.
    async open(width, height, backgroundColor, gameSide) {
      if (!(width > 0 && height > 0 && width <= LARGEST_SIDE && height <= LARGEST_SIDE)) {
        say(status, "failed", `Quimbleroo cannot start: a ${width} x ${height} screen is too small to play on.`);
        return -1;
      }
      const firstFrame = firstFrameAfterOpening();
      context = canvas.getContext?.("2d", { alpha: false }) ?? null;
      if (!context) {
        say(status, "failed", "Quimbleroo cannot start: this browser cannot draw on a 2D canvas.");
        return -1;
      }
      sizeCanvas(width, height);
      background = cssColor(backgroundColor);
      context.font = `${FONT_SIZE * scale}px ${await fontFamilies}`;
      context.textBaseline = "alphabetic";
      ascent = Math.round(context.measureText("M").fontBoundingBoxAscent ?? FONT_SIZE * scale * 0.8);
      sound = createSound(readFile, later);
      applyMute();
      side = gameSide;
      input = createInput(document, { onPress: (pressedWith) => showHint(hint, pressedWith), side });
      frameTime = await firstFrame.opened();
      say(status, "running", "");
      return 0;
    },

    close() {
      input?.close();
      sound?.close();
      say(status, "ended", "Quimbleroo has ended. Reload the page to play again.");
    },

    clear() {
      context.fillStyle = background;
      context.fillRect(0, 0, canvas.width, canvas.height);
    },

    // What the game drew shows when this animation frame ends. The game's
    // side reckons the ticks of the 60 Hz clock (platform/kit_frame_ticks.h)
    // from the times of the animation frames the game draws in, and the game
    // goes on at the first animation frame at or after the tick it gives.
    present(resume) {
      // Called in the animation frame that paints what was drawn: a task
      // queued now runs once it has been painted.
      if (++framesPresented === 2) setTimeout(paintedFirstFrames);
      const due = side.nextFrameDue(frameTime);
      requestAnimationFrame(function check(now) {
        if (now + TICK_SLACK_MS < due) return requestAnimationFrame(check);
        frameTime = now;
        resume();
      });
    },

    // The frame's input ends here: the pads are read. While the page is
    // hidden or another window has the focus the game stands still here.
    // Resumes with BACK_FROM_AWAY after such a wait (the time away is not
    // frames owed: the game's side starts the ticks afresh), else 0.
    pump(resume) {
      if (input.isActive()) {
        if (padsAsked) input.readPads();
        return resume(0);
      }
      input.untilActive().then(fromAnimationFrame).then((time) => {
        frameTime = time;
        resume(BACK_FROM_AWAY);
      });
    },

    // The live region's line, as the game's side words what the player sees.
    describe(line) {
      if (scene) scene.textContent = line;
    },
    loadSound: (path, bufferCount) => sound.load(path, bufferCount),
    playSound: (handle) => sound.play(handle),
    // M pressed: the game's side says whether the player has muted it.
    mute(muted) {
      mutedByKey = muted;
      applyMute();
    },

    textWidth: (text) => Math.round(context.measureText(text).width / scale),
    drawText(x, y, text, color) {
      fillStyle(color);
      context.fillText(text, edge(x), edge(y) + ascent);
    },

    // One CSS pixel wide, both end points drawn. The game draws only
    // horizontal and vertical lines: those fill whole device pixels.
    drawLine(x1, y1, x2, y2, color) {
      fillStyle(color);
      if (x1 === x2 || y1 === y2) {
        const left = edge(Math.min(x1, x2));
        const top = edge(Math.min(y1, y2));
        context.fillRect(left, top, edge(Math.max(x1, x2) + 1) - left, edge(Math.max(y1, y2) + 1) - top);
        return;
      }
      context.strokeStyle = context.fillStyle;
      context.lineWidth = scale;
      context.beginPath();
      context.moveTo((x1 + 0.5) * scale, (y1 + 0.5) * scale);
      context.lineTo((x2 + 0.5) * scale, (y2 + 0.5) * scale);
      context.stroke();
    },
  };
}

globalThis.quimblerooKit = { createKit };
})();
