-- chiconv-headings.lua -- a pandoc filter that chiconv runs on the LaTeX
-- that quorvel writes with EXPORT.CNV.
--
-- A ChiWriter document has no headings of its own: a writer sets a heading
-- as a paragraph of bold text.  quorvel.sty typesets such a paragraph as a
-- heading (\subsection*) when it fits on one line of the page, and as bold
-- text when it is longer; inside the centred title block it is a title
-- line.  This filter makes the same decision for pandoc's documents, so
-- that the PDF and the exported document agree:
--
--   a paragraph of the body whose only content is one bold run (blanks
--   around it do not count), not in the title block, with no formula in
--   it, and no wider than a line of the PDF, becomes a heading of level 2
--   (the level of \subsection).  It gets no number and no identifier:
--   the document's headings carry their own numbers, if any, and a
--   Markdown heading then reads "## 1. Introduction", plain.
--
-- The width is measured as TeX measures it for quorvel.sty: the widths of
-- the letters of the bold Latin Modern font at 10pt (T1 encoding), against
-- the line width of the article class.  Footnote marks do not count.

-- \linewidth of the article class at 10pt, and the blank of the bold font.
local LINE_WIDTH = 345.0
local BLANK = 3.83333

-- Widths in points of the bold font's characters, by Unicode code point:
-- the printable ASCII characters and the letters of code page 437.
local WIDTH = {
  [33]=3.5, [34]=4.8145, [35]=9.583, [36]=5.74998, [37]=9.583, [38]=8.94398,
  [39]=3.1945, [40]=4.47198, [41]=4.47198, [42]=5.74998, [43]=8.94398,
  [44]=3.1945, [45]=3.83333, [46]=3.1945, [47]=5.74998, [48]=5.74998,
  [49]=5.74998, [50]=5.74998, [51]=5.74998, [52]=5.74998, [53]=5.74998,
  [54]=5.74998, [55]=5.74998, [56]=5.74998, [57]=5.74998, [58]=3.1945,
  [59]=3.1945, [60]=8.94398, [61]=8.94398, [62]=8.94398, [63]=5.4305,
  [64]=8.94398, [65]=8.694, [66]=8.18048, [67]=8.30598, [68]=8.81898,
  [69]=7.55548, [70]=7.236, [71]=9.04199, [72]=8.99998, [73]=4.36098,
  [74]=5.94449, [75]=9.01399, [76]=6.917, [77]=10.917, [78]=8.99998,
  [79]=8.639, [80]=7.861, [81]=8.639, [82]=8.625, [83]=6.389, [84]=8,
  [85]=8.84698, [86]=8.694, [87]=11.889, [88]=8.694, [89]=8.694,
  [90]=7.02798, [91]=3.1945, [92]=5.74998, [93]=3.1945, [94]=5.5555,
  [95]=8.694, [96]=3.1945, [97]=5.59, [98]=6.389, [99]=5.11098, [100]=6.389,
  [101]=5.271, [102]=3.51399, [103]=5.74998, [104]=6.389, [105]=3.1945,
  [106]=3.51399, [107]=6.0695, [108]=3.1945, [109]=9.583, [110]=6.389,
  [111]=5.74998, [112]=6.389, [113]=6.0695, [114]=4.736, [115]=4.536,
  [116]=4.47198, [117]=6.389, [118]=6.0695, [119]=8.30598, [120]=6.0695,
  [121]=6.0695, [122]=5.11098, [123]=5.74998, [124]=3.1945, [125]=5.74998,
  [126]=5.5555, [196]=8.694, [197]=8.694, [198]=10.417, [199]=8.30598,
  [201]=7.55548, [209]=8.99998, [214]=8.639, [220]=8.84698, [223]=5.972,
  [224]=5.59, [225]=5.59, [226]=5.59, [228]=5.59, [229]=5.59, [230]=8.30598,
  [231]=5.11098, [232]=5.271, [233]=5.271, [234]=5.271, [235]=5.271,
  [236]=3.1945, [237]=3.1945, [238]=3.1945, [239]=3.1945, [241]=6.389,
  [242]=5.74998, [243]=5.74998, [244]=5.74998, [246]=5.74998, [249]=6.389,
  [250]=6.389, [251]=6.389, [252]=6.389, [255]=6.0695
}
-- A character not in the table counts as wide as an "o".
local OTHER = WIDTH[string.byte("o")]

-- The width of a list of inlines, or nil when they hold something that
-- a heading of the PDF would not (a formula, raw LaTeX, a picture).
local function width(inlines)
  local total = 0
  for _, el in ipairs(inlines) do
    local t = el.t
    if t == "Str" then
      for _, code in utf8.codes(el.text) do
        total = total + (WIDTH[code] or OTHER)
      end
    elseif t == "Space" or t == "SoftBreak" then
      total = total + BLANK
    elseif t == "Note" then
      -- a footnote mark: TeX leaves it out of the measure
    elseif t == "Emph" or t == "Strong" or t == "Span" or t == "Underline"
        or t == "SmallCaps" or t == "Quoted" then
      local inner = width(el.content)
      if inner == nil then
        return nil
      end
      total = total + inner
    else
      return nil
    end
  end
  return total
end

local function blank(el)
  return el.t == "Space" or el.t == "SoftBreak"
end

-- The bold run that is the whole of a paragraph, or nil.
local function only_bold(para)
  local found = nil
  for _, el in ipairs(para.content) do
    if el.t == "Strong" and found == nil then
      found = el
    elseif not blank(el) then
      return nil
    end
  end
  return found
end

local function heading(block)
  if block.t ~= "Para" then
    return block
  end
  local bold = only_bold(block)
  if bold == nil then
    return block
  end
  local w = width(bold.content)
  if w == nil or w >= LINE_WIDTH then
    return block
  end
  return pandoc.Header(2, bold.content)
end

-- Only the paragraphs of the body itself: the title block is a centred
-- Div, and footnotes are inlines, so neither is entered.  (pandoc 2.17's
-- EPUB writer also fails on a heading without identifier inside a Div.)
local function headings(blocks)
  local out = {}
  for _, block in ipairs(blocks) do
    table.insert(out, heading(block))
  end
  return out
end

return {
  {
    Pandoc = function(doc)
      doc.blocks = headings(doc.blocks)
      return doc
    end
  }
}
