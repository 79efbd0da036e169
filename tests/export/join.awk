# Joins the pieces of each formula and moves blanks out of its end.
{ text = text $0 "\n" }
END {
  # a change between two mathematics fonts: \)\( inside one formula
  out = ""
  while ((i = index(text, "\\)\\(")) > 0) {
    out = out substr(text, 1, i - 1); text = substr(text, i + 4)
    # keep a command apart from a letter that now follows it
    if (out ~ /\\[A-Za-z]+$/ && text ~ /^[A-Za-z]/) out = out " "
  }
  text = out text
  # a line joined to the next (a divided word) is one line for pandoc
  out = ""
  while ((i = index(text, "%\n")) > 0) {
    head = substr(text, 1, i - 1); j = i - 1
    while (j > 0 && substr(head, j, 1) == "\\") j--
    if ((i - 1 - j) % 2 == 1) { out = out head "%\n" } else { out = out head }
    text = substr(text, i + 2)
  }
  text = out text
  # blanks before \) go after it, unless a line joined by % ends there
  out = ""
  while ((i = index(text, "\\)")) > 0) {
    head = substr(text, 1, i - 1); j = length(head)
    while (j > 0 && index(" \t\n", substr(head, j, 1)) > 0) j--
    if (j > 0 && substr(head, j, 1) == "%" && substr(head, j - 1, 1) != "\\") j = length(head)
    out = out substr(head, 1, j) "\\)" substr(head, j + 1); text = substr(text, i + 2)
    # TeX drops the blank after a formula; put one back before a word
    if (j == length(head) && text != "" && index(" \t\n.,;:!?)]}'\"-/%", substr(text, 1, 1)) == 0)
      out = out " "
  }
  text = out text
  # formulas left empty
  out = ""
  while ((i = index(text, "\\(\\)")) > 0) {
    out = out substr(text, 1, i - 1); text = substr(text, i + 4)
  }
  text = out text
  # \text{...} holds no \textit or \textbf: they close it and reopen it
  if (index(text, "\\text{") > 0) text = split_text(text)
  # a document that ends inside a formula
  n = gsub(/\\\(/, "&", text) - gsub(/\\\)/, "&", text)
  if (n > 0) { sub(/\n*$/, "", text); text = text "\\)\n" }
  printf "%s", text
}

function split_text(s,    out, n, i, c, depth, top, kind, cmd) {
  out = ""; n = length(s); depth = 0; top = 0
  for (i = 1; i <= n; i++) {
    c = substr(s, i, 1)
    if (c == "\\") {
      cmd = substr(s, i, 8)
      if (substr(s, i, 6) == "\\text{") {
        kind[++top] = "text"; open[top] = ++depth; out = out "\\text{"; i += 5; continue
      }
      if ((cmd == "\\textit{" || cmd == "\\textbf{") && top > 0 && kind[top] == "text" && open[top] == depth) {
        kind[++top] = "font"; open[top] = ++depth; out = out "}" cmd; i += 7; continue
      }
      out = out substr(s, i, 2); i++; continue
    }
    if (c == "{") depth++
    else if (c == "}") {
      if (top > 0 && open[top] == depth) {
        if (kind[top] == "font") { out = out "}\\text{"; top--; depth--; continue }
        top--
      }
      depth--
    }
    out = out c
  }
  return out
}
