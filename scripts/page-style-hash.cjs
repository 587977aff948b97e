// Checks that the page's policy allows the page's one inline style: boot.js
// names it by its hash, and a style changed without it would be refused by
// every browser, leaving the page unstyled. On a mismatch it says the hash
// to put in boot.js.
//
//   node scripts/page-style-hash.cjs <index.html> <boot.js>
"use strict";
const { readFileSync } = require("node:fs");
const { createHash } = require("node:crypto");

const [pagePath, bootPath] = process.argv.slice(2);
const page = readFileSync(pagePath, "utf8");
const boot = readFileSync(bootPath, "utf8");
const styles = [...page.matchAll(/<style>([\s\S]*?)<\/style>/g)];
if (styles.length !== 1) {
  console.error(`page-style-hash: ${pagePath} has ${styles.length} <style> elements; the policy allows one`);
  process.exit(1);
}
const source = `'sha256-${createHash("sha256").update(styles[0][1]).digest("base64")}'`;
if (!boot.includes(`"${source}"`)) {
  console.error(`page-style-hash: ${bootPath}'s policy does not allow ${pagePath}'s style: its PAGE_STYLE should be "${source}"`);
  process.exit(1);
}
