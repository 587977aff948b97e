// The site's hand-written scripts as the page gets them: without their
// comments, which are for their readers, so that the page weighs less and
// parses sooner. The tokens are acorn's (Debian's node-acorn, which
// emscripten needs too), so that nothing in a string, template or regular
// expression is taken for a comment. A comment over several lines leaves a
// line break, so that no two statements are joined; blank lines go, but for
// those inside a template, which are its text.
//
//   node scripts/js-without-comments.cjs <in.js> <out.js>
"use strict";
const { readFileSync, writeFileSync } = require("node:fs");
const acorn = require("acorn");

const options = { ecmaVersion: "latest", sourceType: "script" };

function commentsCut(source) {
  const comments = [];
  acorn.parse(source, { ...options, onComment: comments });
  let text = "";
  let from = 0;
  for (const { start, end } of comments) {
    let before = start; // with the spaces that led up to it
    while (before > from && (source[before - 1] === " " || source[before - 1] === "\t")) before--;
    text += source.slice(from, before);
    if (source.slice(start, end).includes("\n")) text += "\n";
    from = end;
  }
  return text + source.slice(from);
}

function blankLinesCut(text) {
  const templates = [];
  for (const token of acorn.tokenizer(text, options)) {
    if (token.type.label === "template") templates.push(token);
  }
  const inTemplate = (offset) => templates.some((token) => token.start <= offset && offset < token.end);
  const lines = [];
  let offset = 0;
  for (const line of text.split("\n")) {
    if (line.trim() !== "" || inTemplate(offset)) lines.push(line);
    offset += line.length + 1;
  }
  return lines.join("\n") + "\n";
}

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error("usage: node scripts/js-without-comments.cjs <in.js> <out.js>");
  process.exit(2);
}
writeFileSync(output, blankLinesCut(commentsCut(readFileSync(input, "utf8"))));
