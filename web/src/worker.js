// Runs one program once.  The page starts a new worker for every run and
// ends it afterwards, so no state of one run can reach the next, and a run
// that does not end can be stopped by ending its worker.
"use strict";
importScripts("runner.js");

const PROGRAMS = new Set(["quorvel", "quorvel2", "VQ", "VQ0"]);

self.onmessage = async (event) => {
  const job = event.data;
  try {
    if (!PROGRAMS.has(job.program)) throw new Error("no program " + job.program);
    importScripts("programs/" + job.program + ".js");
    job.locateFile = (path) => "programs/" + path;
    const started = performance.now();
    const result = await QvRunner.runProgram(self.createProgram, job);
    result.milliseconds = performance.now() - started;
    const transfer = [result.stdout.buffer, result.stderr.buffer];
    for (const bytes of Object.values(result.files)) transfer.push(bytes.buffer);
    self.postMessage({ ok: true, result }, transfer);
  } catch (error) {
    self.postMessage({ ok: false, error: String((error && error.message) || error) });
  }
};
