// The built site, served over HTTP on 127.0.0.1 for one test file at a time.
// Each server gets a port from the OS, so test files can run side by side.
// For a browser whose driver cannot run a script in a page before the page's
// own (WebKit's, over plain WebDriver), the server writes the tests'
// instrumentation into every HTML page asked for with the cookie below, as
// an inline script before the page's own policy; a policy the server sends
// as a header lets that one script through by its hash.

import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { promisify } from "node:util";
import { pageTools } from "./page-tools.js";

const repoRoot = resolve(fileURLToPath(new URL("../../..", import.meta.url)));
// QUIMBLEROO_WEB_SITE points the tests at another build of the site; its zip
// (what players unpack and portals take) is made beside it.
export const siteDir = resolve(process.env.QUIMBLEROO_WEB_SITE ?? join(repoRoot, "build-web", "site"));
const siteZip = join(siteDir, "..", "quimbleroo-web.zip");
// The kit's script as the site's game script starts with it, kept apart
// for the kit's own tests.
export const kitScript = join(siteDir, "..", "kit.js");

const mimeTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".woff": "font/woff",
  ".mp3": "audio/mpeg",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
};

// The cookie's value is the instrumentation's options, as URI-encoded JSON.
export const TOOLS_COOKIE = "quimbleroo-tools";

const TOOLS_SCRIPT = "__quimbleroo-tools.js";

// The page tools with their options, as a script's text.
const toolsScript = (options) => `(${pageTools})(${JSON.stringify(options).replaceAll("<", "\\u003c")});`;

// An HTML page with `script` (an element's markup) as its first.
function withFirstScript(html, script) {
  const doctype = /^\s*<!doctype[^>]*>/i.exec(html)?.[0] ?? "";
  return `${doctype}${script}${html.slice(doctype.length)}`;
}

// A policy that also lets through the inline script `source`.
function allowingScript(policy, source) {
  const hash = `'sha256-${createHash("sha256").update(source).digest("base64")}'`;
  return policy.replace(/(^|;)\s*script-src\b/, `$& ${hash}`);
}

// The options of the page tools the request asks for, or null.
function toolsAsked(request) {
  const cookies = (request.headers.cookie ?? "").split(/;\s*/);
  const cookie = cookies.find((entry) => entry.startsWith(`${TOOLS_COOKIE}=`));
  return cookie ? JSON.parse(decodeURIComponent(cookie.slice(TOOLS_COOKIE.length + 1))) : null;
}

export function requireSite() {
  if (!existsSync(join(siteDir, "index.html"))) {
    throw new Error(`no site at ${siteDir}: build it with scripts/web.sh build`);
  }
}

// Serves the files under root, with `headers` on every answer. stop() also
// drops open keep-alive connections, so that the page sees a server that is
// gone, not one that is slow.
export async function serveSite(root = siteDir, { headers = {} } = {}) {
  const sockets = new Set();
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = normalize(join(root, path.endsWith("/") ? `${path}index.html` : path));
    if (!file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const contents = await readFile(file);
      const tools = extname(file) === ".html" ? toolsAsked(request) : null;
      const script = tools && toolsScript(tools);
      const body = tools ? withFirstScript(contents.toString(), `<script>${script}</script>`) : contents;
      const policy = headers["content-security-policy"];
      response.writeHead(200, {
        ...headers,
        ...(tools && policy ? { "content-security-policy": allowingScript(policy, script) } : {}),
        "content-type": mimeTypes[extname(file)] ?? "application/octet-stream",
        "cache-control": "no-store",
      });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      response.writeHead(404, { "content-type": "text/plain" }).end("not found");
    }
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise((ready, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", ready);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    stop() {
      const closed = new Promise((done) => server.close(done));
      for (const socket of sockets) socket.destroy();
      return closed;
    },
  };
}

// A copy of the site in a temporary folder with some files replaced
// (path -> contents) or left out (path -> null); with `fromZip`, the zip's
// contents unpacked, as a player has them. With `tools` (their options), the
// page tools are the first script of its index.html, for a page opened from
// the folder by a driver that cannot put them in itself. url is its
// index.html's file:// URL; remove() deletes it.
export async function copySite(changes, { tools = null, fromZip = false } = {}) {
  const dir = await mkdtemp(join(tmpdir(), "quimbleroo-site-"));
  if (fromZip) await promisify(execFile)("python3", ["-m", "zipfile", "-e", siteZip, dir]);
  else await cp(siteDir, dir, { recursive: true });
  if (tools) {
    const index = join(dir, "index.html");
    const script = `<script src="${TOOLS_SCRIPT}"></script>`;
    await writeFile(index, withFirstScript(await readFile(index, "utf8"), script));
    await writeFile(join(dir, TOOLS_SCRIPT), toolsScript(tools));
  }
  for (const [path, contents] of Object.entries(changes)) {
    const file = join(dir, path);
    if (contents === null) await rm(file);
    else await writeFile(file, contents);
  }
  return { dir, url: pathToFileURL(join(dir, "index.html")).href, remove: () => rm(dir, { recursive: true, force: true }) };
}
