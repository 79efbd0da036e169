// One run of one of the programs in a fresh WebAssembly instance.
//
// The program's own entry point is called with the arguments a user would
// type, in an in-memory file system whose working directory holds the given
// files.  Standard output and standard error are caught byte for byte; the
// result carries the exit status as the system would report it (0 to 255)
// and every file of the working directory after the run.
//
// Loaded by the page's worker (importScripts) and by the tests under node
// (require).
(function (root) {
  "use strict";

  const WORKING_DIRECTORY = "/work";

  // A growing byte buffer for a standard stream.
  class ByteSink {
    constructor(limit) {
      this.bytes = new Uint8Array(4096);
      this.length = 0;
      this.limit = limit;
      this.cut = false;
    }
    push(byte) {
      if (this.length >= this.limit) {
        this.cut = true;
        return;
      }
      if (this.length === this.bytes.length) {
        const larger = new Uint8Array(this.bytes.length * 2);
        larger.set(this.bytes);
        this.bytes = larger;
      }
      this.bytes[this.length++] = byte & 0xff;
    }
    take() {
      return this.bytes.slice(0, this.length);
    }
  }

  // Bytes a stream may hold before the rest is dropped: a run that writes
  // without end is stopped by the page's time limit long before this.
  const STREAM_LIMIT = 256 * 1024 * 1024;

  /**
   * job: {
   *   program: the name the program sees as its own (argv[0]),
   *   args: the arguments after it,
   *   files: {name: Uint8Array} put into the working directory,
   *   stdin: Uint8Array or null (null: standard input is empty),
   *   wasmBinary: optional bytes of the program's .wasm,
   *   instantiateWasm: optional, makes the instance from code compiled
   *     beforehand (emscripten's hook of that name),
   * }
   * factory: the program's module factory (createProgram of its .js).
   * Resolves to {status, stdout, stderr, stdoutCut, stderrCut, files}.
   * A program that aborts (out of memory, a trap) rejects with the error.
   */
  async function runProgram(factory, job) {
    const stdout = new ByteSink(STREAM_LIMIT);
    const stderr = new ByteSink(STREAM_LIMIT);
    const input = job.stdin || new Uint8Array(0);
    let inputPosition = 0;
    const readInput = () =>
      inputPosition < input.length ? input[inputPosition++] : null;

    const settings = {
      thisProgram: job.program,
      noInitialRun: true,
      // The program's end must come back here as a status, never end the
      // page or node.
      quit: (status, toThrow) => {
        throw toThrow;
      },
      print: () => {},
      printErr: () => {},
      preRun: [
        (module) => {
          module.FS.init(readInput, (b) => stdout.push(b), (b) => stderr.push(b));
        },
      ],
    };
    if (job.wasmBinary) settings.wasmBinary = job.wasmBinary;
    if (job.instantiateWasm) settings.instantiateWasm = job.instantiateWasm;
    const module = await factory(settings);
    const FS = module.FS;

    FS.mkdir(WORKING_DIRECTORY);
    FS.chdir(WORKING_DIRECTORY);
    for (const [name, bytes] of Object.entries(job.files || {})) {
      FS.writeFile(WORKING_DIRECTORY + "/" + name, bytes);
    }

    const status = module.callMain(job.args);

    const files = {};
    for (const name of FS.readdir(WORKING_DIRECTORY)) {
      if (name === "." || name === "..") continue;
      const path = WORKING_DIRECTORY + "/" + name;
      if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
    }
    return {
      status: status & 0xff,
      stdout: stdout.take(),
      stderr: stderr.take(),
      stdoutCut: stdout.cut,
      stderrCut: stderr.cut,
      files,
    };
  }

  const api = { runProgram };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.QvRunner = api;
})(typeof self !== "undefined" ? self : this);
