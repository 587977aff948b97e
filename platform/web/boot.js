// The page's one script, a classic one in its head that nothing waits for
// (async): it runs the game's script, quimbleroo.js (the kit, kit.js, and
// then the compiled game, which scripts/web.sh puts in one file), and hands
// the game its kit, its code and its font as Module. So it is in place
// before anything that can fail loads, and needs none of it: any failure
// before the game runs is said on the page. The page preloads the game's
// script; the game's code and font are asked for as this one runs. What
// the title's first frame does not need waits until that frame is shown.
//
// A page opened from a file (file://: the zip unpacked, index.html
// double-clicked) may fetch nothing and run no module. There the files the
// scripts read come as classic scripts that carry them (carried/, which
// scripts/web.sh writes), and what needs a web server, the service worker
// for offline play and installing, is left out.

(() => {
  "use strict";

  // The page's own policy, which a host may send as a header too: scripts
  // and every other file from the site alone, no inline script, the page's
  // one style (index.html's <style>, by its hash, which scripts/web.sh checks
  // against it) and no other, and the game's WebAssembly compiled. Declared
  // here, before this script loads or runs anything, and not in the page's
  // markup: a policy there keeps Chromium from asking for the page's files
  // until its parser reaches them (some 15 ms later on a fast machine). All
  // that comes before it is the page's own markup, whose one inline part is
  // that style.
  const PAGE_STYLE = "'sha256-alk8u0Cpo0M1oB2BhIfEPXyDLJWMw7YxL0l4NETKHuc='";
  const POLICY = `default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src ${PAGE_STYLE}`;
  document.head.prepend(Object.assign(document.createElement("meta"), { httpEquiv: "Content-Security-Policy", content: POLICY }));

  const page = document.documentElement;
  const fromFile = location.protocol === "file:";
  const WHAT_TO_DO = fromFile
    ? "Unpack the whole zip again, keeping its folders, and open index.html from there."
    : "Reload the page; if this happens again, the site is missing a file.";

  // The page's body may not be there yet.
  const parsed = new Promise((resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("DOMContentLoaded", resolve, { once: true });
  });

  // The first failure is the one the page says: whatever follows from it
  // (the game's start failing on a script that did not run, say) would only
  // hide the cause.
  function failed(why) {
    if (page.dataset.game === "failed") return;
    page.dataset.game = "failed";
    parsed.then(() => {
      document.getElementById("status").textContent = `Quimbleroo cannot start: ${why}`;
    });
  }
  const errorText = (error) => String(error?.message ?? error);
  const fileName = (url) => decodeURIComponent(new URL(url).pathname.split("/").pop());

  // A script that throws fails on the window, where a browser may hide
  // which one it was (a file's page is of no origin): then the checks on
  // the kit and on the game's script, below, tell.
  addEventListener("error", (event) => {
    if (event.filename && page.dataset.game === "loading") {
      failed(`its file ${fileName(event.filename)} did not run (${errorText(event.error ?? event.message)}). ${WHAT_TO_DO}`);
    }
  });

  // --- Files, fetched from a web server or carried by scripts.

  async function fetched(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.arrayBuffer();
  }

  // A carrier script calls quimblerooCarried(path, base64) as it runs.
  const awaitingCarrier = new Map(); // path -> its promise's resolve
  globalThis.quimblerooCarried = (path, base64) => {
    const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
    awaitingCarrier.get(path)?.(bytes.buffer);
  };

  function carried(path) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = `carried/${path}.js`;
      script.dataset.carries = path;
      const done = () => {
        awaitingCarrier.delete(path);
        script.remove();
      };
      awaitingCarrier.set(path, resolve);
      // A carrier has called back by its load event, if ever.
      script.addEventListener("load", () => {
        done();
        reject(new Error(`${script.src} carries no ${path}`));
      });
      script.addEventListener("error", () => {
        done();
        reject(new Error(`${fileName(script.src)} is missing`));
      });
      document.head.append(script);
    });
  }

  const readFile = fromFile ? carried : fetched;

  // --- The game's code: compiled as it streams in, from a server that calls
  // it application/wasm; whole otherwise.

  function compileCode() {
    if (typeof WebAssembly !== "object") {
      failed("this browser cannot run WebAssembly. A current Chrome, Firefox, Safari or Edge can.");
      return Promise.reject(new Error("no WebAssembly"));
    }
    if (fromFile) return carried("quimbleroo.wasm").then((bytes) => WebAssembly.compile(bytes));
    return WebAssembly.compileStreaming(fetch("quimbleroo.wasm")).catch(() =>
      fetched("quimbleroo.wasm").then((bytes) => WebAssembly.compile(bytes)),
    );
  }
  const code = compileCode();
  code.catch(() => {}); // said when the game asks for it
  // The font as bytes too (a FontFace of a URL is fetched, which a file's
  // page may not); the kit says so itself if it cannot be had.
  const font = readFile("font/quimbleroo.woff");
  font.catch(() => {});

  function createKit() {
    // A game's script without the kit at its head is another build's.
    if (!globalThis.quimblerooKit) throw new Error(`its file quimbleroo.js is not the one this page needs. ${WHAT_TO_DO}`);
    return globalThis.quimblerooKit.createKit({
      canvas: document.getElementById("screen"),
      status: document.getElementById("status"),
      hint: document.getElementById("hint"),
      scene: document.getElementById("scene"),
      readFile,
      font,
    });
  }

  let gameScriptRan = false; // it asks for its code as it runs

  globalThis.Module = {
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => failed(String(what ?? "the game stopped")),
    // The runtime takes the game's first wait for an exit, which it would
    // throw through the start: a page's first throw costs milliseconds.
    quit(status, thrown) {
      if (thrown?.name !== "ExitStatus") throw thrown;
    },
    // Called as quimbleroo.js runs, once the kit at its head has; the kit
    // is made on the page's elements once they are there.
    instantiateWasm(imports, receive) {
      gameScriptRan = true;
      parsed.then(() => {
        try {
          Module.kit = createKit();
          Module.kit.firstFramesPainted.then(offerInstallingAndOfflinePlay);
        } catch (error) {
          failed(errorText(error));
          return;
        }
        code
          .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
          .catch((error) => failed(`its code did not load (${errorText(error)}). ${WHAT_TO_DO}`));
      });
      return {}; // the exports come through receive
    },
  };

  // The game's script (it comes preloaded). If it cannot be had, it fails on
  // its element.
  const gameScript = Object.assign(document.createElement("script"), { src: "quimbleroo.js" });
  gameScript.addEventListener("error", () => failed(`its file quimbleroo.js did not load. ${WHAT_TO_DO}`));
  gameScript.addEventListener("load", () => {
    if (!gameScriptRan) failed(`its file quimbleroo.js did not run. ${WHAT_TO_DO}`);
  });
  document.head.append(gameScript);

  // --- What only a web server's page has: installing, and offline play
  // through the service worker, which copies the whole site. Both wait until
  // the game's first frames are painted, out of the start's way. A host's
  // storage rules may refuse the worker (a frame whose storage is blocked or
  // partitioned, where even asking for it throws): that costs offline play
  // alone.
  function offerInstallingAndOfflinePlay() {
    if (fromFile) return;
    const noOfflinePlay = (error) => console.warn(`quimbleroo: no offline play: ${errorText(error)}`);
    document.head.append(Object.assign(document.createElement("link"), { rel: "manifest", href: "manifest.webmanifest" }));
    try {
      navigator.serviceWorker?.register("sw.js").catch(noOfflinePlay);
    } catch (error) {
      noOfflinePlay(error);
    }
  }
})();
