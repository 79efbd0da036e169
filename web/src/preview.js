// The typeset preview: reads the converter's TeX output and builds HTML,
// with KaTeX for every formula.
//
// It knows the commands that the shipped directive file writes, as the
// LaTeX package quorvel (tex/quorvel.sty) defines them: \qvm and \qvt open
// and close mathematics, \qvit{..} and \qvbf{..} are italic and bold text
// (a paragraph of bold text alone is a heading), qvtitle is the title
// block, \qvright sets the rest of its line flush right, \qvhead, \qvfoot
// and \qvnote keep the running head, the page foot and footnote texts that
// \qvfn places.  Plain LaTeX works as far as a preview needs it: $..$,
// \(..\), \ensuremath, \textit, \textbf, \footnote, center, \newenvironment,
// the text accents, and the \ifmmode switches of older directive files.
// Any other control word in text is shown as it stands, marked.
(function (root) {
  "use strict";

  const OPEN_MATH_SWITCH = "\\ifmmode\\else$\\fi";
  const CLOSE_MATH_SWITCH = "\\ifmmode$\\space\\fi";
  const UNSKIP = "\\ifhmode\\unskip\\fi";

  const KATEX_MACROS = {
    "\\ensuremath": "#1", "\\space": "\\ ", "\\qvm": "", "\\qvt": "",
  };

  // Text-mode accents as combining characters.
  const ACCENTS = {
    "'": "\u0301", "`": "\u0300", "^": "\u0302", '"': "\u0308", "~": "\u0303",
    "=": "\u0304", ".": "\u0307", "u": "\u0306", "v": "\u030c", "H": "\u030b",
    "c": "\u0327", "k": "\u0328", "r": "\u030a",
  };
  const SYMBOLS = {
    "aa": "\u00e5", "AA": "\u00c5", "ae": "\u00e6", "AE": "\u00c6",
    "oe": "\u0153", "OE": "\u0152", "o": "\u00f8", "O": "\u00d8",
    "ss": "\u00df", "i": "\u0131", "j": "\u0237", "l": "\u0142", "L": "\u0141",
    "textasciitilde": "~", "textasciicircum": "^", "textbackslash": "\\",
    "S": "\u00a7", "P": "\u00b6", "dag": "\u2020", "ddag": "\u2021",
    "copyright": "\u00a9", "pounds": "\u00a3", "ldots": "\u2026",
    "dots": "\u2026", "quad": "\u2003", "qquad": "\u2003\u2003", "space": " ",
  };
  // Control words that change nothing visible in the preview.
  const IGNORED = new Set([
    "protect", "makeatletter", "makeatother", "relax", "noindent", "indent",
    "unskip", "ignorespaces", "strut", "hfil", "hfill", "vfil", "vfill", "par",
    "centering", "normalfont", "upshape", "mdseries", "rmfamily", "fi", "qvm",
  ]);
  // Control words whose one argument is dropped.
  const DROP_ARGUMENT = new Set(["pagestyle", "thispagestyle", "markright", "label"]);
  // Font commands: with an argument ({..} follows) or as declarations.
  const FONTS = {
    qvbf: "strong", textbf: "strong", bfseries: "strong", bf: "strong",
    qvit: "em", textit: "em", emph: "em", itshape: "em", it: "em",
    textsl: "em", slshape: "em", texttt: "code", ttfamily: "code",
  };
  // Punctuation after which the end of a formula leaves no blank.
  const NO_BLANK_BEFORE = ".,;:!?)]'";

  function isLetter(c) {
    return (c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || c === "@";
  }

  // The position after the group that opens at s[open] ('{').
  function groupEnd(s, open) {
    let depth = 0;
    for (let i = open; i < s.length; i++) {
      const c = s[i];
      if (c === "\\") {
        i++;
        continue;
      }
      if (c === "{") depth++;
      else if (c === "}" && --depth === 0) return i + 1;
    }
    return s.length;
  }

  // The text of the group at s[i] ('{'), and the position after it; blanks
  // before the group are passed over.
  function argumentAt(s, i) {
    while (s[i] === " " || s[i] === "\n") i++;
    if (s[i] !== "{") return null;
    const end = groupEnd(s, i);
    return { text: s.slice(i + 1, end - 1), end };
  }

  // A control sequence at s[i] ('\'): its name and the position after it
  // (blanks after a control word are passed over, as TeX does).
  function controlAt(s, i) {
    let j = i + 1;
    if (j < s.length && isLetter(s[j])) {
      while (j < s.length && isLetter(s[j])) j++;
      const name = s.slice(i + 1, j);
      while (j < s.length && (s[j] === " " || (s[j] === "\n" && s[j + 1] !== "\n"))) j++;
      return { name, end: j, word: true };
    }
    return { name: s.slice(i + 1, j + 1), end: j + 1, word: false };
  }

  class Preview {
    constructor(katex, document) {
      this.katex = katex;
      this.document = document;
      this.macros = {};
      this.environments = {};
      this.notes = {};
      this.footnotes = [];
      this.head = null;
      this.foot = null;
      this.formulas = 0;
    }

    element(tag, className) {
      const e = this.document.createElement(tag);
      if (className) e.className = className;
      return e;
    }

    renderMath(tex, parent) {
      const span = this.element("span", "qv-math");
      this.katex.render(tex, span, {
        throwOnError: false,
        macros: Object.assign({}, KATEX_MACROS),
        strict: "ignore",
      });
      parent.appendChild(span);
      this.formulas++;
    }

    // Reads s into the writer `out`.
    run(s, out) {
      const state = { math: null, depth: 0 };
      const openMath = () => {
        if (state.math === null) {
          state.math = "";
          state.depth = 0;
        }
      };
      const closeMath = () => {
        if (state.math === null) return false;
        if (state.math.trim()) this.renderMath(state.math, out.current());
        state.math = null;
        return true;
      };
      let i = 0;
      while (i < s.length) {
        if (s.startsWith(OPEN_MATH_SWITCH, i)) {
          openMath();
          i += OPEN_MATH_SWITCH.length;
          continue;
        }
        if (s.startsWith(CLOSE_MATH_SWITCH, i)) {
          if (closeMath()) out.text(" ");
          i += CLOSE_MATH_SWITCH.length;
          continue;
        }
        if (s.startsWith(UNSKIP, i)) {
          if (state.math === null) out.unskip();
          i += UNSKIP.length;
          continue;
        }
        const c = s[i];
        if (c === "%") {
          // A comment joins the line to the next one.
          i = s.indexOf("\n", i);
          if (i < 0) break;
          i++;
          while (i < s.length && (s[i] === " " || s[i] === "\t")) i++;
          continue;
        }
        if (c === "\n" && s[i + 1] === "\n") {
          closeMath();
          out.paragraph();
          while (s[i] === "\n") i++;
          continue;
        }
        if (state.math !== null) {
          i = this.mathStep(s, i, state, closeMath, out);
          continue;
        }
        if (c === "\\" && s[i + 1] === "(") {
          openMath();
          i += 2;
          continue;
        }
        if (c === "$") {
          openMath();
          i += s[i + 1] === "$" ? 2 : 1;
          continue;
        }
        if (c === "\\") {
          const control = controlAt(s, i);
          if (control.name === "qvm") {
            openMath();
            i = control.end;
            continue;
          }
        }
        i = this.textStep(s, i, out);
      }
      closeMath();
    }

    // One step in mathematics at s[i]; returns the next position.
    mathStep(s, i, state, closeMath, out) {
      const c = s[i];
      if (c === "$") {
        closeMath();
        return i + (s[i + 1] === "$" ? 2 : 1);
      }
      if (c === "{") state.depth++;
      if (c === "}") {
        if (state.depth === 0) {
          // The group that holds the formula ends: so does the formula.
          closeMath();
          return i;
        }
        state.depth--;
      }
      if (c === "\\") {
        const control = controlAt(s, i);
        if (control.name === ")" || control.name === "qvt") {
          closeMath();
          if (control.name === "qvt" && !NO_BLANK_BEFORE.includes(s[control.end] || ".")) out.text(" ");
          return control.end;
        }
        if (control.name === "qvm") return control.end;
        state.math += s.slice(i, control.end).replace(/\n/g, " ");
        return control.end;
      }
      state.math += c === "\n" ? " " : c;
      return i + 1;
    }

    // One step in text at s[i]; returns the next position.
    textStep(s, i, out) {
      const c = s[i];
      if (c === "{") {
        out.open();
        return i + 1;
      }
      if (c === "}") {
        out.close();
        return i + 1;
      }
      if (c === "~") {
        out.text("\u00a0");
        return i + 1;
      }
      if (c === "\n") {
        if (out.rightLine) out.paragraph();
        else out.text(" ");
        return i + 1;
      }
      if (c !== "\\") {
        out.text(c);
        return i + 1;
      }
      const control = controlAt(s, i);
      const name = control.name;
      const next = control.end;
      if (!control.word) {
        if (name in ACCENTS) return this.accent(s, next, ACCENTS[name], out);
        if (name === "\\") {
          out.lineBreak();
          return next;
        }
        if (name === " " || name === "," || name === "/") {
          if (name !== "/") out.text(" ");
          return next;
        }
        out.text(name); // \# \$ \% \& \_ \{ \}
        return next;
      }
      return this.command(s, name, next, out);
    }

    // The control word `name` in text; `next` is the position after it.
    command(s, name, next, out) {
      if (name === "qvt") return next;
      if (name in FONTS) {
        if (s[next] === "{") {
          out.open(FONTS[name], "qv-" + name);
          return next + 1;
        }
        out.font(FONTS[name], "qv-" + name);
        return next;
      }
      if (name === "qvright") {
        out.startRightLine();
        return next;
      }
      if (name === "qvhead" || name === "qvfoot" || name === "qvnote") {
        const key = argumentAt(s, next);
        const body = key && argumentAt(s, key.end);
        if (!body) return next;
        if (name === "qvhead") this.head = body.text;
        else if (name === "qvfoot") this.foot = body.text;
        else this.notes[key.text] = body.text;
        return body.end;
      }
      if (name === "qvfn" || name === "footnote") {
        const argument = argumentAt(s, next);
        if (!argument) return next;
        out.unskip();
        const text = name === "qvfn" ? this.notes[argument.text] : argument.text;
        this.footnotes.push(text === undefined ? "" : text);
        const mark = this.element("sup", "qv-footnote-mark");
        mark.textContent = String(this.footnotes.length);
        out.current().appendChild(mark);
        return argument.end;
      }
      if (name === "subtitle" || name === "date") {
        const argument = argumentAt(s, next);
        if (!argument) return next;
        if (name === "subtitle") this.head = argument.text;
        else this.foot = argument.text;
        return argument.end;
      }
      if (name === "ensuremath" || name === "mbox" || name === "text") {
        const argument = argumentAt(s, next);
        if (!argument) return next;
        if (name === "ensuremath") this.renderMath(argument.text, out.current());
        else this.run(argument.text, out);
        return argument.end;
      }
      if (name === "begin" || name === "end") {
        const argument = argumentAt(s, next);
        if (!argument) return next;
        const environment = argument.text;
        if (environment in this.environments) {
          if (name === "begin") this.run(this.environments[environment], out);
        } else if (name === "begin") {
          out.block(environment === "qvtitle" ? "center" : environment);
        } else {
          out.endBlock();
        }
        return argument.end;
      }
      if (name === "newenvironment") {
        const environment = argumentAt(s, next);
        const begin = environment && argumentAt(s, environment.end);
        const end = begin && argumentAt(s, begin.end);
        if (!end) return next;
        this.environments[environment.text] = begin.text;
        return end.end;
      }
      if (name === "iffalse") {
        const fi = s.indexOf("\\fi", next);
        return fi < 0 ? s.length : fi + 3;
      }
      if (name === "def") {
        const target = controlAt(s, next);
        const body = argumentAt(s, target.end);
        if (!body) return s.length;
        this.macros[target.name] = body.text;
        return body.end;
      }
      if (DROP_ARGUMENT.has(name)) {
        const argument = argumentAt(s, next);
        return argument ? argument.end : next;
      }
      if (name in SYMBOLS) {
        out.text(SYMBOLS[name]);
        return next;
      }
      if (IGNORED.has(name)) return next;
      if (name in this.macros) {
        this.run(this.macros[name], out);
        return next;
      }
      const unknown = this.element("code", "qv-unknown");
      unknown.textContent = "\\" + name;
      unknown.title = "a control word the preview does not know";
      out.current().appendChild(unknown);
      return next;
    }

    // \'e and \'{e}: the letter with a combining accent.
    accent(s, i, mark, out) {
      let letter = "";
      let next = i;
      if (s[i] === "{") {
        next = groupEnd(s, i);
        letter = s.slice(i + 1, next - 1);
      } else if (s[i] === "\\") {
        const control = controlAt(s, i);
        letter = SYMBOLS[control.name] || control.name;
        next = control.end;
      } else if (i < s.length) {
        letter = s[i];
        next = i + 1;
      }
      if (letter === "\\i" || letter === "\u0131") letter = "i";
      out.text((letter + mark).normalize("NFC"));
      return next;
    }

    // A piece of text (a footnote, the head) into its own element.
    inline(s, element) {
      const out = new Writer(this, element);
      this.run(s, out);
      out.finish();
      return element;
    }
  }

  // Builds the paragraphs: a stack of open elements (groups, font changes)
  // in the current paragraph, inside a stack of blocks (environments).
  class Writer {
    constructor(preview, body) {
      this.preview = preview;
      this.body = body;
      this.blocks = [body];
      this.stack = []; // {element, group}
      this.para = null;
      this.rightLine = false;
      this.paragraph();
    }
    current() {
      return this.stack.length ? this.stack[this.stack.length - 1].element : this.para;
    }
    text(t) {
      const parent = this.current();
      const last = parent.lastChild;
      if (last && last.nodeType === 3) last.data += t;
      else parent.appendChild(this.preview.document.createTextNode(t));
    }
    unskip() {
      const last = this.current().lastChild;
      if (last && last.nodeType === 3) last.data = last.data.replace(/[ \n\u00a0]+$/, "");
    }
    lineBreak() {
      this.current().appendChild(this.preview.element("br"));
    }
    // A group: `{`, or a font command with its argument.
    open(tag, className) {
      const e = this.preview.element(tag || "span", className);
      this.current().appendChild(e);
      this.stack.push({ element: e, group: true });
    }
    close() {
      while (this.stack.length && !this.stack[this.stack.length - 1].group) this.stack.pop();
      if (this.stack.length) this.stack.pop();
    }
    font(tag, className) {
      const e = this.preview.element(tag, className);
      this.current().appendChild(e);
      this.stack.push({ element: e, group: false });
    }
    // A paragraph break: the open groups go on in the next paragraph.
    paragraph() {
      this.rightLine = false;
      if (this.para && !this.para.hasChildNodes()) {
        this.para.className = "";
        return;
      }
      const kept = this.stack;
      this.para = this.preview.element("p");
      this.blocks[this.blocks.length - 1].appendChild(this.para);
      this.stack = [];
      for (const frame of kept) {
        const copy = frame.element.cloneNode(false);
        this.current().appendChild(copy);
        this.stack.push({ element: copy, group: frame.group });
      }
    }
    startRightLine() {
      this.paragraph();
      this.para.className = "qv-right";
      this.rightLine = true;
    }
    block(environment) {
      const div = this.preview.element("div", "qv-" + environment.replace(/[^a-z]/gi, ""));
      this.blocks[this.blocks.length - 1].appendChild(div);
      this.blocks.push(div);
      this.para = null;
      this.stack = [];
      this.paragraph();
    }
    endBlock() {
      if (this.blocks.length > 1) this.blocks.pop();
      this.para = null;
      this.stack = [];
      this.paragraph();
    }
    // Empty paragraphs go; a paragraph of bold text alone is a heading.
    finish() {
      for (const p of this.body.querySelectorAll("p")) {
        if (!p.textContent.trim() && !p.querySelector(".qv-math, sup, code")) {
          p.remove();
          continue;
        }
        const parts = [...p.childNodes].filter((n) => n.nodeType !== 3 || n.data.trim());
        if (parts.length === 1 && parts[0].nodeName === "STRONG") p.classList.add("qv-heading");
      }
    }
  }

  // Characters of TeX typeset in one step; between steps the page answers.
  const STEP = 16 * 1024;

  /**
   * Renders `tex` (a string) into `target`, a few paragraphs at a time.
   * `current()` tells whether the rendering is still wanted; when it turns
   * false the rendering stops.  Resolves to {formulas, footnotes}, or null
   * when stopped.
   */
  async function render(tex, target, katex, current) {
    const still = current || (() => true);
    const preview = new Preview(katex, target.ownerDocument);
    target.textContent = "";
    const body = preview.element("div", "qv-body");
    target.appendChild(body);
    const out = new Writer(preview, body);
    for (let start = 0; start < tex.length;) {
      // A step ends after a paragraph end, where no formula is open.
      const paragraphEnd = tex.indexOf("\n\n", start + STEP);
      const end = paragraphEnd < 0 ? tex.length : paragraphEnd + 2;
      preview.run(tex.slice(start, end), out);
      start = end;
      if (start < tex.length) {
        await new Promise((resolve) => setTimeout(resolve, 0));
        if (!still()) return null;
      }
    }
    out.finish();
    if (preview.head !== null) {
      target.insertBefore(preview.inline(preview.head, preview.element("div", "qv-head")), body);
    }
    if (preview.footnotes.length) {
      const list = preview.element("ol", "qv-footnotes");
      for (const note of preview.footnotes) list.appendChild(preview.inline(note, preview.element("li")));
      target.appendChild(list);
    }
    if (preview.foot !== null) target.appendChild(preview.inline(preview.foot, preview.element("div", "qv-foot")));
    return { formulas: preview.formulas, footnotes: preview.footnotes.length };
  }

  root.QvPreview = { render };
})(typeof self !== "undefined" ? self : this);
