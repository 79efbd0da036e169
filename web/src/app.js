// The page: the converter and the VQ playground.  Every run goes to a new
// worker (worker.js) that runs the program once and is ended afterwards.
(function () {
  "use strict";

  const CONVERTER_EXAMPLES = ["formulas.CHI", "letter.CHI", "paper.CHI"];
  const VQ_EXAMPLES = [
    { file: "named.vq", title: "A definition with named parameters and defaults" },
    { file: "skips.vq", title: "A literal region and a comment region" },
    { file: "rename.vq", title: "Renamed directives" },
    { file: "diagnostic.vq", title: "Diagnostics with their context", m: "1,1,14" },
    { file: "report.vq", title: "A price list in LaTeX" },
    { file: "slow.vq", title: "A text that expands for a very long time (the time limit stops it)" },
  ];
  const SHIPPED_DIRECTIVES = "QUORVEL.CNV";
  const MESSAGE_FILE = "VQ.MSG";
  const ERROR_FILE = "VQ.ERR";
  const OUTPUT_FILE = "VQ.OUT";
  // Text shown at most in a text box; the download always has every byte.
  const SHOWN_CHARACTERS = 100 * 1024;
  // TeX typeset at most in the preview.
  const PREVIEW_CHARACTERS = 100 * 1024;

  const $ = (id) => document.getElementById(id);

  // ------------------------------------------------------------ bytes

  // Bytes as text: UTF-8 when they are valid UTF-8 (the shipped directive
  // file writes its letters so), else one character per byte.
  function bytesToText(bytes) {
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch (error) {
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(bytes.length, i + 8192)));
      }
      return text;
    }
  }

  function textToBytes(text) {
    // The text area holds what the user typed; it goes to the program as
    // UTF-8, as a text editor would save it.
    return new TextEncoder().encode(text);
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error("cannot load " + url);
    return new Uint8Array(await response.arrayBuffer());
  }

  function readFile(file) {
    return file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
  }

  function showText(element, bytes) {
    const text = bytesToText(bytes);
    element.textContent = text.length > SHOWN_CHARACTERS
      ? text.slice(0, SHOWN_CHARACTERS) + "\n[... " + (text.length - SHOWN_CHARACTERS) + " more characters]"
      : text;
  }

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // A command line as a user would type it (arguments with blanks quoted).
  function commandLine(program, args) {
    return [program]
      .concat(args.map((a) => (/[\s"']/.test(a) || a === "" ? JSON.stringify(a) : a)))
      .join(" ");
  }

  // ------------------------------------------------------------ runs

  // The worker for the next run, started ahead and told which program to
  // prepare; each worker serves one run.
  let spareWorker = null;
  function takeWorker(program) {
    const worker = spareWorker && spareWorker.program === program ? spareWorker.worker : null;
    if (spareWorker && !worker) spareWorker.worker.terminate();
    spareWorker = null;
    return worker || new Worker("worker.js");
  }
  function startSpareWorker(program) {
    if (spareWorker) spareWorker.worker.terminate();
    const worker = new Worker("worker.js");
    worker.postMessage({ kind: "prepare", program });
    spareWorker = { program, worker };
  }

  // Runs a job in a fresh worker.  Resolves to
  //   {outcome: "done", result} | {outcome: "timeout"} | {outcome: "stopped"}
  //   | {outcome: "failed", error}
  function startRun(job, timeLimitSeconds, onTick) {
    const worker = takeWorker(job.program);
    const started = performance.now();
    let finish;
    const done = new Promise((resolve) => (finish = resolve));
    const ticker = setInterval(() => onTick((performance.now() - started) / 1000), 250);
    let timer = null;
    let ended = false;
    const end = (value) => {
      if (ended) return;
      ended = true;
      clearInterval(ticker);
      if (timer !== null) clearTimeout(timer);
      worker.terminate();
      value.seconds = (performance.now() - started) / 1000;
      finish(value);
      startSpareWorker(job.program);
    };
    if (timeLimitSeconds > 0) {
      timer = setTimeout(() => end({ outcome: "timeout" }), timeLimitSeconds * 1000);
    }
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.ok) end({ outcome: "done", result: message.result });
      else end({ outcome: "failed", error: message.error });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end({ outcome: "failed", error: event.message || "the program could not be started" });
    };
    worker.postMessage({ kind: "run", job });
    return { done, stop: () => end({ outcome: "stopped" }) };
  }

  function setStatus(element, state, text) {
    element.dataset.state = state;
    element.textContent = text;
  }

  // ------------------------------------------------------------ tabs

  function setupTabs() {
    const tabs = [$("tab-convert"), $("tab-vq")];
    const select = (tab) => {
      for (const t of tabs) {
        const selected = t === tab;
        t.setAttribute("aria-selected", String(selected));
        t.tabIndex = selected ? 0 : -1;
        $(t.getAttribute("aria-controls")).hidden = !selected;
      }
    };
    tabs.forEach((tab, index) => {
      tab.addEventListener("click", () => {
        select(tab);
        // The next run will most likely be of this tab's program.
        const program = tab.id === "tab-vq"
          ? ($("vq-level-VQ0").checked ? "VQ0" : "VQ")
          : ($("level-quorvel2").checked ? "quorvel2" : "quorvel");
        if (!spareWorker || spareWorker.program !== program) startSpareWorker(program);
      });
      tab.addEventListener("keydown", (event) => {
        if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
        const next = tabs[(index + (event.key === "ArrowRight" ? 1 : tabs.length - 1)) % tabs.length];
        select(next);
        next.focus();
      });
    });
  }

  // Files dropped anywhere on a panel go to `accept`.
  function setupDrop(panel, accept) {
    panel.addEventListener("dragover", (event) => {
      event.preventDefault();
      panel.classList.add("dragging");
    });
    panel.addEventListener("dragleave", () => panel.classList.remove("dragging"));
    panel.addEventListener("drop", (event) => {
      event.preventDefault();
      panel.classList.remove("dragging");
      if (event.dataTransfer && event.dataTransfer.files.length) accept(event.dataTransfer.files);
    });
  }

  // ------------------------------------------------------------ converter

  const converter = {
    document: null, // {name, bytes}
    ownDirectives: null, // {name, bytes}
    shippedDirectives: null,
    run: null,
    tex: null, // {name, bytes}
    requestedAt: 0, // when the user asked for the conversion under way
  };

  function outputName(inputName) {
    const dot = inputName.lastIndexOf(".");
    const stem = dot > 0 ? inputName.slice(0, dot) : inputName;
    const name = stem + ".TEX";
    return name === inputName ? stem + ".OUT.TEX" : name;
  }

  async function convert() {
    const requestedAt = converter.requestedAt || performance.now();
    converter.requestedAt = 0;
    const status = $("convert-status");
    if (!converter.document) {
      setStatus(status, "idle", "Open a document or take an example first.");
      return;
    }
    const useOwn = $("cnv-own").checked;
    if (useOwn && !converter.ownDirectives) {
      setStatus(status, "idle", "Open your own directive file first, or choose the shipped one.");
      return;
    }
    if (converter.run) converter.run.stop();
    const program = $("level-quorvel2").checked ? "quorvel2" : "quorvel";
    if (!converter.shippedDirectives) {
      converter.shippedDirectives = await fetchBytes(SHIPPED_DIRECTIVES);
    }
    const directives = useOwn
      ? converter.ownDirectives
      : { name: SHIPPED_DIRECTIVES, bytes: converter.shippedDirectives };
    const input = converter.document;
    const output = outputName(input.name);
    const args = [input.name, output, "-C" + directives.name];
    const files = {};
    files[directives.name] = directives.bytes;
    files[input.name] = input.bytes;

    setStatus(status, "running", "Converting " + input.name + " with " + program + "...");
    $("convert").disabled = true;
    $("convert-stop").hidden = false;
    const run = startRun({ program, args, files, stdin: null }, 0, (seconds) =>
      setStatus(status, "running", "Converting " + input.name + "... " + seconds.toFixed(0) + " s"));
    converter.run = run;
    const finished = await run.done;
    if (converter.run !== run) return;
    converter.run = null;
    $("convert").disabled = false;
    $("convert-stop").hidden = true;
    if (finished.outcome !== "done") {
      const why = finished.outcome === "stopped" ? "Stopped." : "The program failed: " + finished.error;
      setStatus(status, finished.outcome, why);
      return;
    }
    showConversion(finished, program, args, output, input, directives.name);
    // From the user's request to the .TEX ready for download.
    status.dataset.totalMs = String(Math.round(performance.now() - requestedAt));
  }

  function showConversion(finished, program, args, output, input, directivesName) {
    const result = finished.result;
    $("convert-results").hidden = false;
    $("convert-command").textContent = commandLine(program, args);
    $("convert-exit").textContent = String(result.status);
    showText($("convert-stdout"), result.stdout);
    showText($("convert-stderr"), result.stderr);
    const bytes = result.files[output];
    const written = bytes !== undefined;
    converter.tex = written ? { name: output, bytes } : null;
    $("download-tex").disabled = !written;
    $("tex-name").textContent = written ? output : "";
    $("tex-note").textContent = written ? bytes.length + " bytes" : "no .TEX was written";
    $("tex-output").textContent = "";
    const preview = $("preview");
    preview.textContent = "";
    preview.dataset.state = written ? "pending" : "none";
    delete preview.dataset.formulas;
    $("preview-source").textContent = "";
    setStatus($("convert-status"), "done",
      "Finished in " + finished.seconds.toFixed(2) + " s with exit status " + result.status +
      (written ? "." : "; no .TEX was written.") +
      (result.stdout.length ? " The converter wrote messages: see below." : ""));
    $("convert-status").dataset.workerMs = String(Math.round(result.milliseconds));
    if (!written) return;
    // The .TEX can be taken now; its text and the preview follow.
    const shownTex = converter.tex;
    const current = () => converter.tex === shownTex;
    setTimeout(async () => {
      if (!current()) return;
      showText($("tex-output"), bytes);
      const tex = bytesToText(bytes);
      const cut = tex.length > PREVIEW_CHARACTERS;
      // A long document is typeset up to a paragraph end near the limit.
      const paragraphEnd = tex.lastIndexOf("\n\n", PREVIEW_CHARACTERS);
      const shown = cut ? tex.slice(0, paragraphEnd > 0 ? paragraphEnd + 1 : PREVIEW_CHARACTERS) : tex;
      $("preview-source").textContent =
        "Typeset here from " + output + ", the TeX that the directive file " + directivesName +
        " made" + (directivesName === SHIPPED_DIRECTIVES ? " (the shipped one)" : "") +
        "; formulas by KaTeX." + (cut ? " Only the beginning of the document is shown." : "");
      const counts = await QvPreview.render(shown, preview, window.katex, current);
      if (!counts) return;
      preview.dataset.formulas = String(counts.formulas);
      preview.dataset.state = "ready";
    }, 0);
  }

  async function openDocument(file) {
    converter.requestedAt = performance.now();
    converter.document = { name: file.name, bytes: await readFile(file) };
    $("chi-example").value = "";
    return convert();
  }

  function setupConverter() {
    const examples = $("chi-example");
    for (const name of CONVERTER_EXAMPLES) {
      const option = document.createElement("option");
      option.value = name;
      option.textContent = name;
      examples.appendChild(option);
    }
    examples.addEventListener("change", async () => {
      const name = examples.value;
      if (!name) return;
      converter.document = { name, bytes: await fetchBytes("examples/" + name) };
      convert();
    });
    $("chi-file").addEventListener("change", (event) => {
      const file = event.target.files[0];
      // Emptied, so that choosing the same file again converts it again.
      event.target.value = "";
      if (file) openDocument(file);
    });
    $("cnv-file").addEventListener("change", async (event) => {
      const file = event.target.files[0];
      if (!file) return;
      converter.ownDirectives = { name: file.name, bytes: await readFile(file) };
      $("cnv-own").checked = true;
      if (converter.document) convert();
    });
    for (const id of ["cnv-shipped", "cnv-own", "level-quorvel", "level-quorvel2"]) {
      $(id).addEventListener("change", () => {
        if (converter.document) convert();
      });
    }
    $("convert").addEventListener("click", convert);
    $("convert-stop").addEventListener("click", () => converter.run && converter.run.stop());
    $("download-tex").addEventListener("click", () => {
      if (converter.tex) download(converter.tex.bytes, converter.tex.name);
    });
    setupDrop($("panel-convert"), async (files) => {
      // A dropped .CNV is the user's directive file; anything else is the document.
      let documentFile = null;
      for (const file of files) {
        if (/\.cnv$/i.test(file.name)) {
          converter.ownDirectives = { name: file.name, bytes: await readFile(file) };
          $("cnv-own").checked = true;
        } else if (!documentFile) {
          documentFile = file;
        }
      }
      if (documentFile) openDocument(documentFile);
      else if (converter.document) convert();
    });
  }

  // ------------------------------------------------------------ VQ

  const playground = {
    files: [], // {name, bytes}: the rest of the file list
    run: null,
    output: null, // {name, bytes}
    messages: null,
  };

  function renderFileList() {
    const list = $("vq-file-list");
    list.textContent = "";
    playground.files.forEach((file, index) => {
      const item = document.createElement("li");
      item.textContent = file.name + " (" + file.bytes.length + " bytes) ";
      const remove = document.createElement("button");
      remove.type = "button";
      remove.textContent = "Remove";
      remove.setAttribute("aria-label", "Remove " + file.name);
      remove.addEventListener("click", () => {
        playground.files.splice(index, 1);
        renderFileList();
      });
      item.appendChild(remove);
      list.appendChild(item);
    });
  }

  async function addFiles(files) {
    for (const file of files) {
      const entry = { name: file.name, bytes: await readFile(file) };
      const same = playground.files.findIndex((f) => f.name === file.name);
      if (same >= 0) playground.files[same] = entry;
      else playground.files.push(entry);
    }
    renderFileList();
  }

  // The arguments a user would type for the settings of the form.
  function vqArguments(program, name) {
    const args = ["-E" + ERROR_FILE];
    const b = $("vq-b").value.trim();
    if (b) args.push("-B" + b);
    const m = $("vq-m").value.trim();
    if (m) args.push("-M" + m);
    const toFile = program === "VQ" && $("vq-o").checked;
    if (toFile) args.push("-O" + OUTPUT_FILE);
    const list = [name].concat(playground.files.map((f) => f.name)).join(",");
    args.push(list);
    return { args, toFile };
  }

  async function runVq() {
    const status = $("vq-status");
    const program = $("vq-level-VQ0").checked ? "VQ0" : "VQ";
    const name = $("vq-name").value.trim() || "input.vq";
    if (/[\s,]/.test(name)) {
      setStatus(status, "idle", "The file name may not hold blanks or commas (a comma separates the names of a file list).");
      return;
    }
    if (playground.run) playground.run.stop();
    if (!playground.messages) playground.messages = await fetchBytes(MESSAGE_FILE);
    const { args, toFile } = vqArguments(program, name);
    const files = {};
    files[MESSAGE_FILE] = playground.messages;
    for (const f of playground.files) files[f.name] = f.bytes;
    files[name] = textToBytes($("vq-input").value);
    const limit = Math.max(1, Number($("vq-limit").value) || 10);

    setStatus(status, "running", "Running " + program + "...");
    $("vq-run").disabled = true;
    $("vq-stop").hidden = false;
    const run = startRun({ program, args, files, stdin: null }, limit, (seconds) =>
      setStatus(status, "running", "Running " + program + "... " + seconds.toFixed(0) + " s"));
    playground.run = run;
    const finished = await run.done;
    if (playground.run !== run) return;
    playground.run = null;
    $("vq-run").disabled = false;
    $("vq-stop").hidden = true;
    $("vq-command").textContent = commandLine(program, args);
    if (finished.outcome === "timeout") {
      setStatus(status, "timeout",
        program + " was stopped after the time limit of " + limit + " s: its macros may expand " +
        "without end. Nothing of this run is shown; change the text or raise the limit.");
      return;
    }
    if (finished.outcome !== "done") {
      const why = finished.outcome === "stopped" ? "Stopped." : "The program failed: " + finished.error;
      setStatus(status, finished.outcome, why);
      return;
    }
    const result = finished.result;
    $("vq-results").hidden = false;
    $("vq-exit").textContent = String(result.status);
    const output = toFile ? result.files[OUTPUT_FILE] || new Uint8Array(0) : result.stdout;
    playground.output = { name: toFile ? OUTPUT_FILE : "VQ.OUT", bytes: output };
    $("vq-download").disabled = false;
    showText($("vq-output"), output);
    showText($("vq-diagnostics"), result.files[ERROR_FILE] || new Uint8Array(0));
    showText($("vq-stderr"), result.stderr);
    setStatus(status, "done",
      "Finished in " + finished.seconds.toFixed(2) + " s with exit status " + result.status + ".");
  }

  function setupPlayground() {
    const examples = $("vq-example");
    for (const example of VQ_EXAMPLES) {
      const option = document.createElement("option");
      option.value = example.file;
      option.textContent = example.title + " (" + example.file + ")";
      examples.appendChild(option);
    }
    examples.addEventListener("change", async () => {
      const example = VQ_EXAMPLES.find((e) => e.file === examples.value);
      if (!example) return;
      const bytes = await fetchBytes("examples/" + example.file);
      $("vq-input").value = new TextDecoder().decode(bytes);
      $("vq-m").value = example.m || "";
      $("vq-b").value = "";
      playground.files = [];
      renderFileList();
      $("vq-name").value = example.file;
      $("vq-input").focus();
    });
    const levelChanged = () => {
      const earlier = $("vq-level-VQ0").checked;
      $("vq-o").disabled = earlier;
      if (earlier) $("vq-o").checked = false;
    };
    $("vq-level-VQ").addEventListener("change", levelChanged);
    $("vq-level-VQ0").addEventListener("change", levelChanged);
    $("vq-files").addEventListener("change", (event) => addFiles(event.target.files));
    setupDrop($("panel-vq"), addFiles);
    $("vq-run").addEventListener("click", runVq);
    $("vq-stop").addEventListener("click", () => playground.run && playground.run.stop());
    $("vq-download").addEventListener("click", () => {
      if (playground.output) download(playground.output.bytes, playground.output.name);
    });
    $("panel-vq").addEventListener("keydown", (event) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        runVq();
      }
    });
  }

  setupTabs();
  setupConverter();
  setupPlayground();
  startSpareWorker("quorvel");
})();
