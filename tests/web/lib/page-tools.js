// The tests' instrumentation inside the page, installed before the site's
// own scripts run: as an init script where the driver has them, else written
// into the page by the tests' server (site.js). Either way the function's
// source is sent, so it must not refer to anything outside itself. It records
// what is played, what the page complains of and where the pointer is, reads
// back the canvas and sums up what it shows, and can take the 2D canvas or Web
// Audio away, keep the game from drawing, make the display deliver
// animation frames as fast as it can, hold sound to the strictest rule a
// browser has for starting it, have the service worker refused as a host's
// storage rules refuse it, or stand in for the browser's gamepads. None of
// this is part of the site.
//
// Coordinates are the game's (CSS pixels); the canvas is read in device pixels.
export function pageTools({
  noCanvas2d = false,
  noWebAudio = false,
  noDrawing = false,
  fastDisplay = false,
  probeFromStart = false,
  strictAudio = false,
  inFrame = false,
  refuseServiceWorker = null,
  padStandIn = false,
} = {}) {
  // Only in the page itself, unless asked for in a frame (tests of the site in a portal's frame).
  if ((window !== window.top && !inFrame) || window.__quimblerooTest) return;
  const tools = (window.__quimblerooTest = {
    played: [],
    decoded: { ok: 0, failed: 0 },
    audioContexts: [],
    inputEvents: [],
    pointer: null,
    errors: [],
    warnings: [],
    animationFrame: 0,
    framesDrawn: 0,
    frames: [],
    rafCount: 0,
  });

  // --- A site in a frame tells the page around it how far it has come
  // (its data-game), so that a test can wait for it from outside: a driver
  // that runs a script in the frame may give it the user's activation.
  if (inFrame) {
    const tell = () => parent.postMessage({ quimblerooGame: document.documentElement.dataset.game }, "*");
    new MutationObserver(tell).observe(document.documentElement, { attributeFilter: ["data-game"] });
  }
  tools.frameGame = null;
  addEventListener("message", (event) => {
    if (event.data?.quimblerooGame) tools.frameGame = event.data.quimblerooGame;
  });

  // --- What the page complains of, for a driver that does not report it:
  // uncaught errors and the page's own console warnings and errors.
  addEventListener("error", (event) => tools.errors.push(String(event.error ?? event.message)));
  addEventListener("unhandledrejection", (event) => tools.errors.push(String(event.reason)));
  // What the page's own policy, or its host's, refused is a fault too.
  addEventListener("securitypolicyviolation", (event) =>
    tools.errors.push(`the policy refused ${event.blockedURI || "an inline piece"} (${event.effectiveDirective})`),
  );
  for (const level of ["warn", "error"]) {
    const original = console[level];
    console[level] = (...args) => {
      tools.warnings.push(args.map(String).join(" "));
      return original.apply(console, args);
    };
  }

  // --- Animation frames, counted, so that input can be placed between them.
  const countFrames = () => {
    tools.animationFrame++;
    requestAnimationFrame(countFrames);
  };
  requestAnimationFrame(countFrames);
  // Presses and releases, of pointers and of keys (but for auto-repeat),
  // and for keys whether the page kept them from their default, once it has
  // handled them.
  for (const type of ["pointerdown", "pointerup", "pointercancel", "keydown", "keyup"]) {
    const record = (event) => {
      if (event.repeat) return;
      const entry = { type, frame: tools.animationFrame, drawn: tools.framesDrawn, kind: event.pointerType ?? event.key };
      tools.inputEvents.push(entry);
      if (event.key) setTimeout(() => (entry.defaultPrevented = event.defaultPrevented));
    };
    addEventListener(type, record, true);
  }
  // Where the page last saw the pointer, so that a driver moving it from
  // outside the browser can tell that the page has seen the move.
  for (const type of ["pointermove", "pointerdown"]) {
    addEventListener(type, (event) => (tools.pointer = { x: event.clientX, y: event.clientY }), true);
  }

  // --- Sound: every play of a buffer, with the buffer's length in seconds
  // and the state of its context then (a voice started on a suspended one is
  // not heard); the buffers themselves in playedBuffers.
  tools.playedBuffers = [];
  const startSource = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    tools.played.push({ at: performance.now(), seconds: this.buffer ? this.buffer.duration : null, state: this.context.state });
    tools.playedBuffers.push(this.buffer);
    return startSource.apply(this, args);
  };
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (...args) {
    const decoding = decode.apply(this, args);
    decoding.then(
      () => tools.decoded.ok++,
      () => tools.decoded.failed++,
    );
    return decoding;
  };
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = new Proxy(Original, {
      construct(target, args) {
        const context = Reflect.construct(target, args);
        tools.audioContexts.push(context);
        return context;
      },
    });
  }

  if (strictAudio) holdSoundToActivation(tools);

  // A browser without Web Audio.
  if (noWebAudio) {
    for (const name of ["AudioContext", "webkitAudioContext", "OfflineAudioContext", "webkitOfflineAudioContext"]) {
      delete window[name];
    }
  }

  // A host whose storage rules leave the page no service worker: asking
  // for it throws (Firefox, where the frame's storage is blocked), or
  // registering one throws or is refused.
  const refusal = () => new DOMException("The operation is insecure.", "SecurityError");
  if (refuseServiceWorker === "unreachable") {
    Object.defineProperty(Navigator.prototype, "serviceWorker", {
      configurable: true,
      get() {
        throw refusal();
      },
    });
  } else if (refuseServiceWorker && window.ServiceWorkerContainer) {
    ServiceWorkerContainer.prototype.register = function () {
      if (refuseServiceWorker === "throws") throw refusal();
      return Promise.reject(refusal());
    };
  }

  // Gamepads made up by the page itself, for an engine that has no way to
  // plug one in (Chromium): navigator.getGamepads gives them, each as a
  // browser gives a standard-mapping pad, a snapshot of its state at the call.
  if (padStandIn) {
    const pads = [null, null, null, null];
    const snapshot = (pad) => pad && { ...pad, buttons: pad.buttons.map((button) => ({ ...button })) };
    Navigator.prototype.getGamepads = function () {
      return pads.map(snapshot);
    };
    const unpressed = () => ({ pressed: false, touched: false, value: 0 });
    tools.plugInPad = () => {
      const index = pads.indexOf(null);
      const buttons = Array.from({ length: 17 }, unpressed);
      pads[index] = { id: "A stand-in pad", index, connected: true, mapping: "standard", timestamp: 0, axes: [0, 0, 0, 0], buttons };
      return index;
    };
    tools.setPadButton = (index, number, pressed) => {
      pads[index].buttons[number] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
      pads[index].timestamp = performance.now();
    };
    tools.pullOutPad = (index) => (pads[index] = null);
  }

  if (noCanvas2d) {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === "2d" ? null : getContext.call(this, type, ...rest);
    };
  }

  // A game that never draws: the screen's canvas takes no ink.
  if (noDrawing) {
    for (const name of ["fillRect", "fillText", "stroke"]) {
      const draw = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...args) {
        if (this.canvas.id !== "screen") return draw.apply(this, args);
      };
    }
  }

  // Game frames drawn: the kit clears the whole canvas to begin each one.
  const fillRect = CanvasRenderingContext2D.prototype.fillRect;
  CanvasRenderingContext2D.prototype.fillRect = function (x, y, width, height) {
    const { canvas } = this;
    if (canvas.id === "screen" && !x && !y && width === canvas.width && height === canvas.height) tools.framesDrawn++;
    return fillRect.apply(this, arguments);
  };

  // A headless display only makes frames when something changed; a speck
  // that changes on every animation frame keeps it making them, as fast as
  // the browser lets it.
  if (fastDisplay) {
    addEventListener("DOMContentLoaded", () => {
      const speck = document.createElement("div");
      speck.style.cssText = "position:fixed;right:0;bottom:0;width:1px;height:1px;background:#000";
      document.body.append(speck);
      const flicker = (time) => {
        speck.style.background = Math.floor(time) % 2 ? "#010101" : "#000";
        requestAnimationFrame(flicker);
      };
      requestAnimationFrame(flicker);
    });
  }

  // --- Reading the canvas. Only once the kit has made its context: asking
  // for one earlier would make it with other settings.
  const screen = () => document.getElementById("screen");
  const ready = () => ["running", "ended"].includes(document.documentElement.dataset.game);
  const INK = 64; // a channel above this is ink on the black background

  function image(top = 0, bottom = 100) {
    const canvas = screen();
    const width = parseFloat(canvas.style.width) || canvas.clientWidth;
    const scale = canvas.width / width;
    const y0 = Math.floor(top * scale);
    const rows = Math.max(1, Math.min(canvas.height, Math.ceil(bottom * scale)) - y0);
    const data = canvas.getContext("2d").getImageData(0, y0, canvas.width, rows).data;
    return { data, scale, width, deviceWidth: canvas.width, y0, rows };
  }

  // Which CSS columns have ink in CSS rows [top, bottom).
  function inkColumns(img, top, bottom) {
    const columns = new Uint8Array(img.width);
    const yEnd = Math.min(img.y0 + img.rows, Math.ceil(bottom * img.scale));
    for (let y = Math.floor(top * img.scale); y < yEnd; y++) {
      const row = (y - img.y0) * img.deviceWidth * 4;
      for (let x = 0; x < img.deviceWidth; x++) {
        const i = row + x * 4;
        if (img.data[i] > INK || img.data[i + 1] > INK || img.data[i + 2] > INK) {
          columns[Math.floor(x / img.scale)] = 1;
        }
      }
    }
    return columns;
  }

  // Runs of inked columns, split where at least `gap` columns are empty.
  function segments(columns, gap) {
    const runs = [];
    let blank = gap;
    columns.forEach((inked, x) => {
      if (!inked) return void blank++;
      if (blank >= gap || runs.length === 0) runs.push([x, x]);
      else runs[runs.length - 1][1] = x;
      blank = 0;
    });
    return runs;
  }

  // The colour of ink over black is the colour times its coverage, so
  // 255 * green / red is the green of the colour drawn (255 for white). It is
  // read where the ink covers its pixels most: engines round partly covered
  // ones differently (WebKit's a little low), fully covered ones not at all.
  function greenOfInk(img, top, bottom) {
    const inked = [];
    const yEnd = Math.min(img.y0 + img.rows, Math.ceil(bottom * img.scale));
    for (let y = Math.floor(top * img.scale); y < yEnd; y++) {
      const row = (y - img.y0) * img.deviceWidth * 4;
      for (let x = 0; x < img.deviceWidth; x++) {
        const i = row + x * 4;
        if (img.data[i] >= 160) inked.push([img.data[i], img.data[i + 1]]);
      }
    }
    const fullest = inked.reduce((most, [red]) => Math.max(most, red), 0);
    const greens = inked.filter(([red]) => red === fullest).map(([red, green]) => Math.round((255 * green) / red));
    greens.sort((a, b) => a - b);
    return greens.length ? greens[greens.length >> 1] : null;
  }

  const FIGURE_ROWS = [0, 20]; // text at y = 0, 16 px high
  function figure(img) {
    const runs = segments(inkColumns(img, ...FIGURE_ROWS), 24);
    if (!runs.length) return null;
    const minX = runs[0][0];
    const maxX = runs[runs.length - 1][1];
    return { minX, maxX, width: maxX - minX + 1, runs, green: greenOfInk(img, ...FIGURE_ROWS) };
  }

  const white = (img, x, y) => {
    const i = ((Math.floor(y * img.scale) - img.y0) * img.deviceWidth + Math.floor(x * img.scale)) * 4;
    return img.data[i] >= 200 && img.data[i + 1] >= 200 && img.data[i + 2] >= 200;
  };

  // What the canvas shows now, as a player would name it.
  tools.look = () => {
    if (!ready()) return { scene: "not running" };
    const img = image();
    const shown = figure(img);
    let baseLine = 0;
    for (let x = 60; x < img.width; x++) baseLine += white(img, x, 33);
    const ruler = baseLine === img.width - 60;
    const ticks = [];
    for (let x = 0; x < img.width; x++) if (white(img, x, 30)) ticks.push(x);
    const readout = segments(inkColumns(img, 46, 70), 12);
    const clickStart = segments(inkColumns(img, 24, 45), 12).filter(([left]) => left < 120);
    let scene;
    if (!ruler) scene = shown || clickStart.length ? "title" : "black";
    else if (!shown) scene = "nobody"; // in the air off the right edge
    else if (shown.minX <= 3) scene = shown.width < 70 ? "ready" : "charge";
    else scene = shown.width < 80 ? "landed" : "flight";
    return { scene, figure: shown, ruler, ticks, readout, clickStart, width: img.width, scale: img.scale };
  };

  // Whether the game has drawn anything yet: any ink on the canvas.
  tools.drawn = () => {
    if (!ready()) return false;
    const { data } = image();
    for (let i = 0; i < data.length; i += 4) if (data[i] > INK || data[i + 1] > INK || data[i + 2] > INK) return true;
    return false;
  };

  // Device pixels [x, x + width) x [y, y + height) as RGB triples.
  tools.devicePixels = (x, y, width, height) => {
    const data = screen().getContext("2d").getImageData(x, y, width, height).data;
    const pixels = [];
    for (let i = 0; i < data.length; i += 4) pixels.push([data[i], data[i + 1], data[i + 2]]);
    return pixels;
  };

  // --- Glyphs: each character of `text`, drawn by the game with its left
  // edge at CSS x (or, with x null, wherever the row's ink begins), cut out
  // of the canvas in its own cell as rows of "#" (ink) and "." (none), beside
  // a character no font has, which the browser draws as its missing-glyph box.
  function mask(data, width, x0, x1, rows) {
    const lines = [];
    for (let y = 0; y < rows; y++) {
      let line = "";
      for (let x = Math.max(0, x0); x < Math.min(width, x1); x++) {
        const i = (y * width + x) * 4;
        line += data[i] > INK || data[i + 1] > INK || data[i + 2] > INK ? "#" : ".";
      }
      lines.push(line);
    }
    // Trim empty columns at both sides, keep every row: where a stroke sits
    // in the line is part of its shape.
    const inked = (x) => lines.some((line) => line[x] === "#");
    let left = 0;
    let right = (lines[0] ?? "").length;
    while (left < right && !inked(left)) left++;
    while (right > left && !inked(right - 1)) right--;
    return lines.map((line) => line.slice(left, right));
  }

  function firstInkColumn(data, width, rows) {
    for (let x = 0; x < width; x++) {
      for (let y = 0; y < rows; y++) {
        const i = (y * width + x) * 4;
        if (data[i] > INK || data[i + 1] > INK || data[i + 2] > INK) return x;
      }
    }
    return null;
  }

  // The text as the game's font draws it, white on black, at the left of a
  // scratch canvas as tall as the figure row.
  function paintText(text, img) {
    const scratch = document.createElement("canvas").getContext("2d");
    scratch.canvas.width = img.deviceWidth;
    scratch.canvas.height = img.rows;
    scratch.fillStyle = "#000";
    scratch.fillRect(0, 0, img.deviceWidth, img.rows);
    scratch.font = screen().getContext("2d").font;
    scratch.fillStyle = "#fff";
    scratch.fillText(text, 0, Math.round(scratch.measureText("M").fontBoundingBoxAscent));
    return {
      data: scratch.getImageData(0, 0, img.deviceWidth, img.rows).data,
      advance: (sample) => scratch.measureText(sample).width,
    };
  }

  // Where the ink of a text drawn at x = 0 in the game's font begins, and
  // how wide it is, in CSS pixels.
  tools.inkOf = (text) => {
    const img = image(...FIGURE_ROWS);
    const { data } = paintText(text, img);
    const left = firstInkColumn(data, img.deviceWidth, img.rows);
    const lines = mask(data, img.deviceWidth, 0, img.deviceWidth, img.rows);
    const advance = paintText("", img).advance(text);
    return { left: left / img.scale, width: lines[0].length / img.scale, advance: advance / img.scale };
  };

  tools.glyphs = (text, x = null) => {
    const img = image(...FIGURE_ROWS);
    const { advance } = paintText("", img);
    let origin = x === null ? null : Math.round(x * img.scale);
    if (origin === null) {
      const bearing = firstInkColumn(paintText(text[0], img).data, img.deviceWidth, img.rows);
      origin = firstInkColumn(img.data, img.deviceWidth, img.rows) - bearing;
    }
    const chars = [];
    [...text].forEach((char, i, all) => {
      if (char === " ") return;
      const prefix = all.slice(0, i).join("");
      const x0 = Math.floor(origin + advance(prefix));
      const x1 = Math.ceil(origin + advance(prefix + char));
      chars.push({ char, mask: mask(img.data, img.deviceWidth, x0, x1, img.rows) });
    });
    const missing = "\u{10FFFD}";
    const box = mask(paintText(missing, img).data, img.deviceWidth, 0, Math.ceil(advance(missing)) + 2, img.rows);
    return { chars, missingGlyph: box, font: screen().getContext("2d").font };
  };

  // --- The probe: on every animation frame, the figure row as shown, kept
  // whenever it changed, with the frame's time and the animation frame's number.
  let probing = false;
  tools.startProbe = () => {
    tools.frames = [];
    tools.rafCount = 0;
    probing = true;
    let last = "";
    const look = (time) => {
      if (!probing) return;
      tools.rafCount++;
      if (ready()) {
        const shown = figure(image(...FIGURE_ROWS));
        const key = JSON.stringify(shown);
        if (key !== last) tools.frames.push({ time, raf: tools.rafCount, ...(shown ?? { runs: [] }) });
        last = key;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  };
  if (probeFromStart) tools.startProbe();
  tools.stopProbe = () => {
    probing = false;
    return { frames: tools.frames, rafCount: tools.rafCount };
  };

  // --- The strictest rule a browser applies to sound, WebKit's on a phone,
  // laid over an engine that starts sound more freely (Chromium starts it in
  // any event once the page has had one activation). A context starts only
  // inside an activation: inside the handler of an event the browser
  // dispatched (isTrusted) of a kind that triggers activation by the HTML
  // standard (a key's keydown other than Escape, a mousedown, a mouse's
  // pointerdown, a touch's or pen's pointerup, touchend, and the click that
  // follows them), with the page's transient activation in force. A context
  // made outside one is suspended, and stays so until resume() is called
  // inside one; resume() outside one is refused, and tools.audioRefused says
  // where. The state a page reads is the rule's; the real context is
  // suspended too, so that what plays is what the page would hear.
  function holdSoundToActivation(tools) {
    tools.audioRefused = [];
    const activating = {
      keydown: (event) => event.key !== "Escape",
      mousedown: () => true,
      pointerdown: (event) => event.pointerType === "mouse",
      pointerup: (event) => event.pointerType !== "mouse",
      touchend: () => true,
      click: () => true,
    };
    const nameOf = (event) => (event ? `${event.type}${event.pointerType ? `/${event.pointerType}` : ""}` : "no event");
    // window.event is the event being dispatched, in every engine.
    const inActivation = () => {
      const event = window.event;
      return Boolean(event?.isTrusted && activating[event.type]?.(event) && (navigator.userActivation?.isActive ?? true));
    };

    const held = new WeakSet(); // contexts the rule keeps suspended
    const base = BaseAudioContext.prototype;
    const realState = Object.getOwnPropertyDescriptor(base, "state").get;
    Object.defineProperty(base, "state", {
      configurable: true,
      enumerable: true,
      get() {
        const state = realState.call(this);
        return held.has(this) && state !== "closed" ? "suspended" : state;
      },
    });
    const { resume, suspend } = AudioContext.prototype;
    AudioContext.prototype.resume = function () {
      if (held.has(this)) {
        if (!inActivation()) {
          tools.audioRefused.push(`resume in ${nameOf(window.event)}`);
          return Promise.reject(new DOMException("sound may start only inside an activation", "NotAllowedError"));
        }
        held.delete(this);
      }
      return resume.call(this);
    };
    // The constructor is wrapped in a Proxy that passes newTarget on, so the
    // rule holds whatever else wraps it, before or after.
    for (const name of ["AudioContext", "webkitAudioContext"]) {
      if (!window[name]) continue;
      window[name] = new Proxy(window[name], {
        construct(target, args, newTarget) {
          const context = Reflect.construct(target, args, newTarget);
          if (!inActivation()) {
            tools.audioRefused.push(`a start in ${nameOf(window.event)}`);
            held.add(context);
            suspend.call(context).catch(() => {});
          }
          return context;
        },
      });
    }
  }
}
