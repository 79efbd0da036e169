#!/usr/bin/env node
// The WebAssembly converter against the native one on generated documents.
//
//   node node_diff.js --dist WEB_DIST --bindir NATIVE_BIN --source TOP [--count N]
//
// Each document is made by bench/gen.py chimix with its own seed from the
// shipped examples (line groups picked at random, some shuffled, some of
// their characters changed), converted by quorvel and quorvel2 both natively
// and through the same module files that the page loads (a fresh instance
// per run, under node), and the .TEX, standard output, standard error and
// exit status must be the same bytes.  Exits 77 (skipped) when the web build
// is absent.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");

const SKIPPED = 77;

function options() {
  const args = process.argv.slice(2);
  const found = { count: 200 };
  for (let i = 0; i < args.length; i += 2) found[args[i].replace(/^--/, "")] = args[i + 1];
  found.count = Number(found.count);
  return found;
}

function runNative(bindir, program, args, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qv-native-"));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    const run = spawnSync(path.join(bindir, program), args, {
      cwd: dir,
      argv0: program,
      stdio: ["ignore", "pipe", "pipe"],
      timeout: 60000,
      maxBuffer: 1 << 30,
    });
    if (run.error) throw run.error;
    const out = {};
    for (const name of fs.readdirSync(dir)) out[name] = fs.readFileSync(path.join(dir, name));
    return { status: run.status, stdout: run.stdout, stderr: run.stderr, files: out };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Emscripten's node support hangs a listener on the process for every
// instance; they are taken off after each run so that its memory goes.
async function runFresh(runProgram, loaded, job) {
  const events = ["uncaughtException", "unhandledRejection"];
  const before = events.map((e) => process.listeners(e));
  try {
    return await runProgram(loaded.factory, Object.assign({ wasmBinary: loaded.wasmBinary }, job));
  } finally {
    events.forEach((e, i) => {
      for (const l of process.listeners(e)) if (!before[i].includes(l)) process.removeListener(e, l);
    });
  }
}

// The first difference of two byte strings, for the failure message.
function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n && a[i] === b[i]) i++;
  return `lengths ${a.length} and ${b.length}, first difference at byte ${i}`;
}

function compare(what, native, web, failures) {
  const checks = [
    ["exit status", Buffer.from([native.status]), Buffer.from([web.status])],
    ["standard output", native.stdout, Buffer.from(web.stdout)],
    ["standard error", native.stderr, Buffer.from(web.stderr)],
  ];
  const names = new Set(Object.keys(native.files).concat(Object.keys(web.files)));
  for (const name of names) {
    checks.push(["file " + name, native.files[name] || Buffer.alloc(0), Buffer.from(web.files[name] || [])]);
    if (!(name in native.files) || !(name in web.files)) {
      failures.push(`${what}: ${name} written by only one of the two`);
    }
  }
  for (const [label, a, b] of checks) {
    if (!Buffer.from(a).equals(Buffer.from(b))) {
      failures.push(`${what}: ${label} differs (${firstDifference(a, b)})`);
    }
  }
}

async function main() {
  const opt = options();
  opt.dist = path.resolve(opt.dist);
  if (!fs.existsSync(path.join(opt.dist, "runner.js"))) {
    console.log(`SKIPPED: ${opt.dist} holds no web build; build it with make web`);
    process.exit(SKIPPED);
  }
  const { runProgram } = require(path.join(opt.dist, "runner.js"));
  const programs = {};
  for (const program of ["quorvel", "quorvel2"]) {
    const js = path.join(opt.dist, "programs", program + ".js");
    if (!fs.existsSync(js)) {
      console.log(`SKIPPED: ${js} is missing; build the browser version with make web`);
      process.exit(SKIPPED);
    }
    programs[program] = {
      factory: require(js),
      wasmBinary: fs.readFileSync(path.join(opt.dist, "programs", program + ".wasm")),
    };
  }
  const examples = ["formulas.CHI", "letter.CHI", "paper.CHI"].map((n) => path.join(opt.source, "examples", n));
  const directives = fs.readFileSync(path.join(opt.source, "QUORVEL.CNV"));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "qv-gen-"));
  const failures = [];
  let runs = 0;
  try {
    for (let seed = 1; seed <= opt.count; seed++) {
      const file = path.join(work, "doc.CHI");
      // Sizes from a few hundred bytes to some 40 kB, so that short and
      // long documents both come up.
      const size = String(300 + ((seed * 7919) % 40000));
      const gen = spawnSync("python3", [path.join(opt.source, "bench", "gen.py"), "chimix", file, size,
        String(seed), ...examples]);
      if (gen.status !== 0) throw new Error("gen.py failed: " + gen.stderr);
      const files = { "doc.CHI": fs.readFileSync(file), "QUORVEL.CNV": directives };
      const args = ["doc.CHI", "doc.TEX", "-CQUORVEL.CNV"];
      for (const [program, loaded] of Object.entries(programs)) {
        const native = runNative(opt.bindir, program, args, files);
        const web = await runFresh(runProgram, loaded, { program, args, files, stdin: null });
        compare(`seed ${seed} (${size} bytes) ${program}`, native, web, failures);
        runs++;
      }
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const f of failures.slice(0, 20)) console.log("FAIL " + f);
  console.log(`${runs} runs on ${opt.count} generated documents: ${failures.length ? "differences found" : "the same bytes"}`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
