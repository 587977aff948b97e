// The page's own scripts go into the site without their comments
// (scripts/js-without-comments.cjs): what is left must be the same program,
// token for token and with a line break wherever one was (a line break can
// end a statement), on cases where a comment's marks are no comment, and
// on the site's own scripts as scripts/web.sh made them.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, describe, test } from "node:test";
import { kitScript, requireSite, siteDir } from "./lib/site.js";

const acorn = createRequire(import.meta.url)("acorn");
const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const stripper = join(repoRoot, "scripts", "js-without-comments.cjs");

// Each token with whether a line break (in a comment or not) comes between
// it and the one before.
function tokens(source) {
  const found = [];
  let end = null;
  for (const token of acorn.tokenizer(source, { ecmaVersion: "latest" })) {
    const lineBreakBefore = end !== null && source.slice(end, token.start).includes("\n");
    found.push([token.type.label, source.slice(token.start, token.end), lineBreakBefore]);
    end = token.end;
  }
  return found;
}

const folder = await mkdtemp(join(tmpdir(), "quimbleroo-scripts-"));
after(() => rm(folder, { recursive: true, force: true }));

async function stripped(source) {
  const [input, output] = [join(folder, "in.js"), join(folder, "out.js")];
  await writeFile(input, source);
  await promisify(execFile)(process.execPath, [stripper, input, output]);
  return readFile(output, "utf8");
}

describe("a comment's marks that are no comment stay", () => {
  const cases = [
    ["a string", 'const url = "http://example.org/*x*/"; // the address\n', 'const url = "http://example.org/*x*/";\n'],
    ["a regular expression", "const lines = /\\/\\/.*$/m; /* a line's comment */\n", "const lines = /\\/\\/.*$/m;\n"],
    ["a template's blank line", "const text = `one\n\n// two`;\n\n// gone\nnext();\n", "const text = `one\n\n// two`;\nnext();\n"],
    ["a comment over lines between two statements", "a = b /* one\n two */ (c)\n", "a = b\n (c)\n"],
  ];
  for (const [name, source, expected] of cases) {
    test(name, async () => {
      const result = await stripped(source);
      assert.equal(result, expected);
      assert.deepEqual(tokens(result), tokens(source));
    });
  }
});

test("the site's boot.js and kit.js are the tree's, token for token, without a comment", async () => {
  requireSite();
  for (const [name, built] of [["boot.js", join(siteDir, "boot.js")], ["kit.js", kitScript]]) {
    const [tree, site] = await Promise.all([
      readFile(join(repoRoot, "platform", "web", name), "utf8"),
      readFile(built, "utf8"),
    ]);
    const comments = [];
    acorn.parse(site, { ecmaVersion: "latest", onComment: comments });
    assert.deepEqual(comments, [], `${name} in the site has comments`);
    assert.deepEqual(tokens(site), tokens(tree), `${name} in the site is not the tree's`);
    assert.ok(site.length < tree.length * 0.8, `${name}: ${site.length} of ${tree.length} bytes`);
  }
});

// The kit has no file of its own in the site: the game's script carries it.
test("the site's game script starts with the kit", async () => {
  requireSite();
  const [kit, game] = await Promise.all([readFile(kitScript, "utf8"), readFile(join(siteDir, "quimbleroo.js"), "utf8")]);
  assert.ok(game.startsWith(`${kit}\n`), "quimbleroo.js does not start with kit.js");
  assert.ok(game.length > kit.length + 1000, "quimbleroo.js holds no more than the kit");
  assert.equal(existsSync(join(siteDir, "kit.js")), false, "the site has a kit.js of its own");
});
