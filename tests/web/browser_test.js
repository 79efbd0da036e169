#!/usr/bin/env node
// The page in headless Chromium against the native programs.
//
//   node browser_test.js --dist WEB_DIST --bindir NATIVE_BIN --source TOP
//                        [--screenshot FILE] [--measure]
//
// Serves WEB_DIST on 127.0.0.1, drives Debian's chromium with playwright-core
// (never a downloaded browser) and checks, against the native programs in
// NATIVE_BIN run with the same arguments in a temporary directory:
//   - every example document, at both levels, through the page's own file
//     input: the downloaded .TEX, the messages and the exit status;
//   - the user's own directive file, an empty and a binary document;
//   - the preview of examples/formulas.CHI: one KaTeX formula for each
//     formula of the .TEX and no rendering error; the footnotes of paper.CHI;
//   - every VQ example: output, diagnostics, standard error, exit status,
//     also with -O, at the earlier level and with a second file in the list;
//   - the time limit: a text that expands for ever is stopped with a message
//     and the next run works;
//   - the page in a narrow window has no horizontal scroll bar;
//   - everything the page can load, examples aside, is under 2 MB.
// Exits 77 (skipped) when chromium, playwright-core or the web build is
// absent.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const http = require("http");
const { spawnSync } = require("child_process");

const SKIPPED = 77;
const CHROMIUM = "/usr/bin/chromium";
const LOAD_LIMIT = 2 * 1000 * 1000;

function options() {
  const args = process.argv.slice(2);
  const found = {};
  for (let i = 0; i < args.length; i++) {
    const name = args[i].replace(/^--/, "");
    if (name === "measure") found.measure = true;
    else found[name] = args[++i];
  }
  return found;
}

function skip(why) {
  console.log("SKIPPED: " + why);
  process.exit(SKIPPED);
}

// ------------------------------------------------------------ native runs

function runNative(bindir, program, args, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qv-native-"));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    const started = process.hrtime.bigint();
    const run = spawnSync(path.join(bindir, program), args, {
      cwd: dir, argv0: program, stdio: ["ignore", "pipe", "pipe"], timeout: 60000, maxBuffer: 1 << 30,
    });
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    if (run.error) throw run.error;
    const out = {};
    for (const name of fs.readdirSync(dir)) out[name] = fs.readFileSync(path.join(dir, name));
    return { status: run.status, stdout: run.stdout, stderr: run.stderr, files: out, seconds };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// What the page shows of some bytes: UTF-8 when they are valid UTF-8, else
// one character per byte.
function asShown(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (error) {
    return Buffer.from(bytes).toString("latin1");
  }
}

// ------------------------------------------------------------ checks

let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) {
    passes++;
  } else {
    failures++;
    console.log("FAIL " + what);
  }
}
function checkEqual(actual, expected, what) {
  const same = Buffer.isBuffer(expected) ? Buffer.from(actual).equals(expected) : actual === expected;
  if (!same) {
    const a = Buffer.isBuffer(expected) ? `${actual.length} bytes` : JSON.stringify(actual).slice(0, 300);
    const e = Buffer.isBuffer(expected) ? `${expected.length} bytes` : JSON.stringify(expected).slice(0, 300);
    what += `\n  page:   ${a}\n  native: ${e}`;
  }
  check(same, what);
}

// ------------------------------------------------------------ server

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".woff2": "font/woff2", ".png": "image/png",
};

function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let name = decodeURIComponent(url.pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ------------------------------------------------------------ the page

async function waitForEnd(page, statusId, timeout) {
  await page.waitForFunction(
    (id) => document.getElementById(id).dataset.state !== "running",
    statusId, { timeout: timeout || 60000 });
  return page.$eval("#" + statusId, (e) => e.dataset.state);
}

// Converts a file through the page's file input; returns what the page
// shows and the downloaded .TEX.
async function convertInPage(page, file, program, ownDirectives) {
  await page.click("#tab-convert");
  await page.check(program === "quorvel2" ? "#level-quorvel2" : "#level-quorvel");
  if (ownDirectives) await page.setInputFiles("#cnv-file", ownDirectives);
  else await page.check("#cnv-shipped");
  // A change of level or directive file converts the document again.
  await waitForEnd(page, "convert-status");
  await page.evaluate(() => (document.getElementById("convert-status").dataset.state = "running"));
  const started = Date.now();
  await page.setInputFiles("#chi-file", file);
  const state = await waitForEnd(page, "convert-status", 120000);
  const seconds = (Date.now() - started) / 1000;
  const shown = await page.evaluate(() => ({
    command: document.getElementById("convert-command").textContent,
    exit: document.getElementById("convert-exit").textContent,
    stdout: document.getElementById("convert-stdout").textContent,
    stderr: document.getElementById("convert-stderr").textContent,
    canDownload: !document.getElementById("download-tex").disabled,
    workerMs: Number(document.getElementById("convert-status").dataset.workerMs),
    totalMs: Number(document.getElementById("convert-status").dataset.totalMs),
  }));
  shown.state = state;
  shown.seconds = seconds;
  if (shown.canDownload) {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-tex")]);
    shown.downloadName = download.suggestedFilename();
    shown.tex = fs.readFileSync(await download.path());
  }
  return shown;
}

async function checkConversion(page, opt, file, program, ownDirectives) {
  const name = path.basename(file);
  const stem = name.replace(/\.[^.]*$/, "");
  const cnv = ownDirectives ? path.basename(ownDirectives) : "QUORVEL.CNV";
  const args = [name, stem + ".TEX", "-C" + cnv];
  const files = { [name]: fs.readFileSync(file) };
  files[cnv] = fs.readFileSync(ownDirectives || path.join(opt.source, "QUORVEL.CNV"));
  const native = runNative(opt.bindir, program, args, files);
  const shown = await convertInPage(page, file, program, ownDirectives);
  const what = `${program} ${name}` + (ownDirectives ? ` with ${cnv}` : "");
  checkEqual(shown.state, "done", what + ": run ended");
  checkEqual(shown.command, [program].concat(args).join(" "), what + ": command line");
  checkEqual(shown.exit, String(native.status), what + ": exit status");
  checkEqual(shown.stdout, asShown(native.stdout), what + ": messages");
  checkEqual(shown.stderr, asShown(native.stderr), what + ": standard error");
  const nativeTex = native.files[stem + ".TEX"];
  check(shown.canDownload === (nativeTex !== undefined), what + ": .TEX offered exactly when written");
  if (nativeTex !== undefined && shown.tex) {
    checkEqual(shown.downloadName, stem + ".TEX", what + ": download name");
    checkEqual(shown.tex, nativeTex, what + ": downloaded .TEX, byte for byte");
  }
  return { shown, native };
}

// The formulas of a .TEX written with the shipped directive file, counted
// on the native bytes: the stretches from a switch to mathematics (\qvm)
// to the switch back (\qvt) or the paragraph's end, \qvm's inside them
// aside, that hold anything but blanks.
function countFormulas(tex) {
  const pieces = asShown(tex).split(/(\\qvm(?![A-Za-z@])|\\qvt(?![A-Za-z@])|\n\n)/);
  let math = null;
  let count = 0;
  const end = () => {
    if (math !== null && math.trim()) count++;
    math = null;
  };
  for (const piece of pieces) {
    if (piece === "\\qvm") {
      if (math === null) math = "";
    } else if (piece === "\\qvt" || piece === "\n\n") {
      end();
    } else if (math !== null) {
      math += piece;
    }
  }
  end();
  return count;
}

const previewReady = (page) =>
  page.waitForFunction(() => document.getElementById("preview").dataset.state === "ready");

async function checkPreview(page, opt) {
  const file = path.join(opt.source, "examples", "formulas.CHI");
  const { native } = await checkConversion(page, opt, file, "quorvel");
  await previewReady(page);
  const preview = await page.evaluate(() => {
    const root = document.getElementById("preview");
    const maths = [...root.querySelectorAll(".qv-math")];
    return {
      formulas: maths.length,
      rendered: maths.filter((m) => m.querySelector(".katex .katex-html")).length,
      errors: root.querySelectorAll(".katex-error").length,
      unknown: [...root.querySelectorAll(".qv-unknown")].map((e) => e.textContent),
      fractions: root.querySelectorAll(".mfrac").length,
      roots: root.querySelectorAll(".sqrt").length,
      scripts: root.querySelectorAll(".msupsub").length,
      text: root.textContent,
      source: document.getElementById("preview-source").textContent,
      headings: [...root.querySelectorAll("p.qv-heading")].map((e) => e.textContent.trim()),
    };
  });
  const expected = countFormulas(native.files["formulas.TEX"]);
  check(expected > 10, "formulas.TEX has its formulas (" + expected + ")");
  checkEqual(preview.formulas, expected, "preview: one formula for each formula of formulas.TEX");
  checkEqual(preview.rendered, expected, "preview: every formula rendered by KaTeX");
  checkEqual(preview.errors, 0, "preview: no KaTeX error");
  checkEqual(preview.unknown.join(" "), "", "preview: no control word left unknown");
  check(preview.fractions >= 3, "preview: the fractions are typeset as fractions");
  check(preview.roots >= 2, "preview: the roots are typeset as roots");
  check(preview.scripts >= 8, "preview: scripts are typeset as scripts");
  check(/[\u2211]/.test(preview.text) && /[\u222b]/.test(preview.text), "preview: the sum and the integral signs");
  check(preview.headings.some((h) => /Fractions\s+and\s+roots/.test(h)), "preview: a bold line alone is a heading");
  check(/QUORVEL\.CNV/.test(preview.source), "preview: says which directive file made it");

  // The footnotes, head and foot of paper.CHI.
  await checkConversion(page, opt, path.join(opt.source, "examples", "paper.CHI"), "quorvel");
  await previewReady(page);
  const paper = await page.evaluate(() => {
    const root = document.getElementById("preview");
    return {
      notes: [...root.querySelectorAll(".qv-footnotes li")].map((e) => e.textContent),
      marks: root.querySelectorAll(".qv-footnote-mark").length,
      head: (root.querySelector(".qv-head") || {}).textContent || "",
      foot: (root.querySelector(".qv-foot") || {}).textContent || "",
      errors: root.querySelectorAll(".katex-error, .qv-unknown").length,
    };
  });
  checkEqual(paper.marks, 2, "preview of paper.CHI: two footnote marks");
  checkEqual(paper.notes.length, 2, "preview of paper.CHI: two footnotes");
  check(/copper/.test(paper.notes[0] || ""), "preview of paper.CHI: the first footnote's text");
  check(/Cooling/.test(paper.head), "preview of paper.CHI: the running head");
  check(/Draft/.test(paper.foot), "preview of paper.CHI: the page foot");
  checkEqual(paper.errors, 0, "preview of paper.CHI: nothing unknown, no error");
}

// ------------------------------------------------------------ VQ

async function runVqInPage(page, settings) {
  await page.click("#tab-vq");
  if (settings.example) {
    // Loading an example sets the name last: emptied first, the name tells
    // when the example is in.
    await page.fill("#vq-name", "");
    await page.selectOption("#vq-example", "");
    await page.selectOption("#vq-example", settings.example);
    await page.waitForFunction((n) => document.getElementById("vq-name").value === n, settings.example);
  } else {
    await page.fill("#vq-name", settings.name);
    await page.fill("#vq-input", settings.text);
  }
  if (settings.m !== undefined) await page.fill("#vq-m", settings.m);
  await page.fill("#vq-b", settings.b || "");
  await page.check(settings.program === "VQ0" ? "#vq-level-VQ0" : "#vq-level-VQ");
  if (settings.program !== "VQ0") await page.setChecked("#vq-o", Boolean(settings.toFile));
  // The file list starts empty: the files of an earlier run are removed.
  while (await page.$("#vq-file-list button")) await page.click("#vq-file-list button");
  if (settings.more) await page.setInputFiles("#vq-files", settings.more);
  await page.fill("#vq-limit", String(settings.limit || 20));
  if (settings.shortcut) {
    await page.focus("#vq-input");
    await page.keyboard.press("Control+Enter");
  } else {
    await page.click("#vq-run");
  }
  await page.waitForFunction(() => document.getElementById("vq-status").dataset.state === "running",
    null, { timeout: 10000 }).catch(() => {});
  const state = await waitForEnd(page, "vq-status", 60000);
  const shown = await page.evaluate(() => ({
    command: document.getElementById("vq-command").textContent,
    exit: document.getElementById("vq-exit").textContent,
    output: document.getElementById("vq-output").textContent,
    diagnostics: document.getElementById("vq-diagnostics").textContent,
    stderr: document.getElementById("vq-stderr").textContent,
    status: document.getElementById("vq-status").textContent,
  }));
  shown.state = state;
  return shown;
}

async function checkVq(page, opt, settings) {
  const program = settings.program || "VQ";
  const name = settings.example || settings.name;
  const exampleFile = settings.example &&
    [path.join(opt.source, "web", "examples", name), path.join(opt.source, "examples", name)]
      .find((f) => fs.existsSync(f));
  const text = settings.example ? fs.readFileSync(exampleFile) : Buffer.from(settings.text);
  const args = ["-EVQ.ERR"];
  if (settings.b) args.push("-B" + settings.b);
  const m = settings.m !== undefined ? settings.m : settings.exampleM || "";
  if (m) args.push("-M" + m);
  if (settings.toFile) args.push("-OVQ.OUT");
  const files = { [name]: text, "VQ.MSG": fs.readFileSync(path.join(opt.source, "VQ.MSG")) };
  const list = [name];
  for (const more of settings.more || []) {
    files[path.basename(more)] = fs.readFileSync(more);
    list.push(path.basename(more));
  }
  args.push(list.join(","));
  const native = runNative(opt.bindir, program, args, files);
  const shown = await runVqInPage(page, settings);
  const what = `${program} ${name}` + (settings.toFile ? " -O" : "") + (settings.more ? " with a file list" : "");
  checkEqual(shown.state, "done", what + ": run ended");
  checkEqual(shown.command, [program].concat(args).join(" "), what + ": command line");
  checkEqual(shown.exit, String(native.status), what + ": exit status");
  const output = settings.toFile ? native.files["VQ.OUT"] : native.stdout;
  checkEqual(shown.output, asShown(output), what + ": output");
  checkEqual(shown.diagnostics, asShown(native.files["VQ.ERR"] || Buffer.alloc(0)), what + ": diagnostics");
  checkEqual(shown.stderr, asShown(native.stderr), what + ": standard error");
  return { shown, native };
}

async function checkTimeLimit(page, opt) {
  const started = Date.now();
  const shown = await runVqInPage(page, { example: "slow.vq", m: "", limit: 2 });
  const seconds = (Date.now() - started) / 1000;
  checkEqual(shown.state, "timeout", "slow.vq: stopped by the time limit");
  check(/time limit of 2 s/.test(shown.status), "slow.vq: the message names the limit");
  check(seconds < 15, "slow.vq: stopped in time (" + seconds.toFixed(1) + " s)");
  // The page goes on working.
  const { shown: next } = await checkVq(page, opt, { example: "named.vq", m: "" });
  checkEqual(next.state, "done", "after the time limit the next run works");
}

// ------------------------------------------------------------ sizes

function loadSize(dist) {
  let total = 0;
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) {
        if (file !== path.join(dist, "examples")) walk(file);
      } else {
        total += fs.statSync(file).size;
      }
    }
  };
  walk(dist);
  return total;
}

// ------------------------------------------------------------ main

async function main() {
  const opt = options();
  opt.dist = path.resolve(opt.dist || "");
  opt.source = path.resolve(opt.source || ".");
  if (!fs.existsSync(CHROMIUM)) skip(CHROMIUM + " is not installed (apt-get install chromium)");
  if (!fs.existsSync(path.join(opt.dist, "index.html"))) skip(opt.dist + " holds no web build; build it with make web");
  let chromium;
  try {
    ({ chromium } = require(path.join(opt.source, "web", "node_modules", "playwright-core")));
  } catch (error) {
    skip("playwright-core is not installed (cd web && npm ci)");
  }

  const size = loadSize(opt.dist);
  console.log(`web/dist without the examples: ${size} bytes`);
  check(size < LOAD_LIMIT, `everything the page loads is under 2 MB (${size} bytes)`);

  const server = await serve(opt.dist);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv-web-"));
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
    const page = await context.newPage();
    const pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    await page.goto(url);

    // Every example at both levels, then the user's own directive file.
    const examples = ["formulas.CHI", "letter.CHI", "paper.CHI"].map((n) => path.join(opt.source, "examples", n));
    for (const program of ["quorvel", "quorvel2"]) {
      for (const file of examples) await checkConversion(page, opt, file, program);
    }
    const own = path.join(work, "MINE.CNV");
    fs.writeFileSync(own, fs.readFileSync(path.join(opt.source, "QUORVEL.CNV"), "latin1")
      .replace("FT 4 \\ifmmode$\\space\\fi{\\bfseries } t", "FT 4 \\ifmmode$\\space\\fi{\\scshape } t")
      .concat("XX not a directive\n"), "latin1");
    await checkConversion(page, opt, examples[0], "quorvel", own);

    // Bad input gets the program's own answer.
    const empty = path.join(work, "EMPTY.CHI");
    fs.writeFileSync(empty, "");
    await checkConversion(page, opt, empty, "quorvel");
    const binary = path.join(work, "BINARY.CHI");
    let x = 12345;
    fs.writeFileSync(binary, Buffer.from(Array.from({ length: 20000 }, () => ((x = (x * 1103515245 + 12345) >>> 0) >>> 16) & 255)));
    await checkConversion(page, opt, binary, "quorvel");

    await checkPreview(page, opt);

    // A big document: the same bytes, and the time beside the native one.
    const big = path.join(work, "BIG.CHI");
    const gen = spawnSync("python3", [path.join(opt.source, "bench", "gen.py"), "chi", big, "1M", ...examples]);
    if (gen.status === 0) {
      const { shown, native } = await checkConversion(page, opt, big, "quorvel");
      const report = (r) => console.log(`1 MB document: ${(r.shown.totalMs / 1000).toFixed(3)} s in the page from ` +
        `the file chosen to the .TEX ready (the program's run in its worker ${(r.shown.workerMs / 1000).toFixed(3)} s), ` +
        `native ${r.native.seconds.toFixed(3)} s`);
      report({ shown, native });
      for (let i = 0; opt.measure && i < 10; i++) {
        // Each conversion after the page has finished the last one and
        // has had a second to prepare the next, as between a user's
        // actions.
        await previewReady(page);
        await page.waitForTimeout(1000);
        report(await checkConversion(page, opt, big, "quorvel"));
      }
    } else {
      check(false, "bench/gen.py chi made the 1 MB document");
    }

    // The screenshot: the converter with formulas.CHI.
    await checkConversion(page, opt, examples[0], "quorvel");
    await previewReady(page);
    if (opt.screenshot) await page.screenshot({ path: opt.screenshot });

    // The VQ examples, one of them started with the keyboard shortcut.
    const vqExamples = await page.$$eval("#vq-example option", (os) => os.map((o) => o.value).filter((v) => v));
    check(vqExamples.length >= 5, "the VQ examples are offered");
    for (const example of vqExamples.filter((e) => e !== "slow.vq")) {
      const exampleM = example === "diagnostic.vq" ? "1,1,14" : "";
      await checkVq(page, opt, { example, exampleM, shortcut: example === "named.vq" });
    }
    await checkVq(page, opt, { example: "report.vq", exampleM: "", toFile: true });
    await checkVq(page, opt, { example: "diagnostic.vq", m: "0,1,14", program: "VQ0" });
    const more = path.join(work, "more.vq");
    fs.writeFileSync(more, "SUM(7,8) from the second file.\n.MCNOTE.second.MCEND.\n");
    await checkVq(page, opt, { example: "diagnostic.vq", m: "", b: "4000", more: [more] });
    await checkVq(page, opt, { name: "big.vq", text: "no buffer\n", m: "", b: "99999999" });
    await checkTimeLimit(page, opt);

    // A narrow window: nothing wider than the window.
    await page.setViewportSize({ width: 360, height: 740 });
    for (const tab of ["#tab-convert", "#tab-vq"]) {
      await page.click(tab);
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      check(width <= 360, `narrow window, ${tab}: no horizontal scrolling (${width} px)`);
    }
    checkEqual(pageErrors.join("\n"), "", "no script error on the page");
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
