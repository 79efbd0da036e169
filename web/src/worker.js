// Runs one program once.  The page starts a new worker for every run and
// ends it afterwards, so no state of one run can reach the next, and a run
// that does not end can be stopped by ending its worker.
//
// The page starts the worker for the next run ahead of time and tells it
// which program will most likely be asked for ("prepare"): the worker then
// loads the program's script and compiles its WebAssembly code while the
// user is still choosing, and the run ("run") only makes the instance.
"use strict";
importScripts("runner.js");

const PROGRAMS = new Set(["quorvel", "quorvel2", "VQ", "VQ0"]);
const prepared = new Map(); // program -> Promise of {factory, code}

// A small run of each program, made once in a throwaway instance while the
// worker waits: the browser then has the program's code, and the code of
// the file system around it, ready at full speed for the real run, which
// gets an instance of its own.
const WARM_UP = {
  converter: { files: ["examples/formulas.CHI", "QUORVEL.CNV"],
    args: ["formulas.CHI", "formulas.TEX", "-CQUORVEL.CNV"] },
  macro: { files: ["examples/report.vq", "VQ.MSG"], args: ["-EVQ.ERR", "report.vq"] },
};

async function warmUp(program, factory, code) {
  const plan = program.startsWith("quorvel") ? WARM_UP.converter : WARM_UP.macro;
  const files = {};
  for (const url of plan.files) {
    const response = await fetch(url);
    if (!response.ok) return;
    files[url.replace(/^.*\//, "")] = new Uint8Array(await response.arrayBuffer());
  }
  for (let i = 0; i < 3; i++) {
    await QvRunner.runProgram(factory, { program, args: plan.args, files, stdin: null,
      instantiateWasm: instantiateFrom(code) });
  }
}

function instantiateFrom(code) {
  return (imports, receiveInstance) => {
    WebAssembly.instantiate(code, imports).then((instance) => receiveInstance(instance, code));
    return {};
  };
}

function prepare(program) {
  if (!PROGRAMS.has(program)) return Promise.reject(new Error("no program " + program));
  if (!prepared.has(program)) {
    prepared.set(program, (async () => {
      const code = await WebAssembly.compileStreaming(fetch("programs/" + program + ".wasm"));
      importScripts("programs/" + program + ".js");
      const factory = self.createProgram;
      await warmUp(program, factory, code).catch(() => {});
      return { factory, code };
    })());
  }
  return prepared.get(program);
}

async function run(job) {
  const { factory, code } = await prepare(job.program);
  job.instantiateWasm = instantiateFrom(code);
  const started = performance.now();
  const result = await QvRunner.runProgram(factory, job);
  result.milliseconds = performance.now() - started;
  return result;
}

self.onmessage = async (event) => {
  const message = event.data;
  if (message.kind === "prepare") {
    prepare(message.program).catch(() => {});
    return;
  }
  try {
    const result = await run(message.job);
    const transfer = [result.stdout.buffer, result.stderr.buffer];
    for (const bytes of Object.values(result.files)) transfer.push(bytes.buffer);
    self.postMessage({ ok: true, result }, transfer);
  } catch (error) {
    self.postMessage({ ok: false, error: String((error && error.message) || error) });
  }
};
