// The definition directives: macros compiled from their call pattern and
// body, skips with their priorities, and the renaming of system strings.

#include "macro/dictionary/define.h"

#include <string>
#include <vector>

#include "macro/dictionary/dictionary.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/tree.h"
#include "macro/engine/engine_fixture.h"

namespace vq {
namespace {

using testing::EngineRun;
using testing::kSumDef;

// Reads a counted string, whose first byte is its length and whose text follows: the bytes
// 3,'S','U','M' give "SUM", and no length can pass 255.
std::string text_of(const uint8_t* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// A definition as text: its four strings between bars, its parameter names
// in brackets, and its compiled body, each literal run as its count and
// bytes in quotes, each parameter reference as @ and the parameter number.
std::string show(const Definition* d) {
  std::string s;
  for (int i = 0; i < 4; ++i)
    s += (i > 0 ? "|" : "") + text_of(def_string(d, i));
  // Only definitions made by .MCDEFS. carry this flag, as the ".MCDEFS." case below expects.
  if ((d->flags & kNoRescanFlag) != 0) s += " unscanned";
  s += " [";
  for (int i = 0; i < d->nparams; ++i) {
    s += (i > 0 ? "," : "") + text_of(d->params[i].keyword);
  }
  s += "]";
  // The body is a sequence of items ended by kBodyEnd: a byte above kMaxLiteralRun is a parameter
  // reference, and any other byte is the count of the literal bytes that follow it.
  for (const uint8_t* b = body_of(d); *b != kBodyEnd;) {
    if (*b > kMaxLiteralRun) {
      s += " @" + std::to_string(param_of_ref(*b++));
    } else {
      const int n = *b++;
      s += " " + std::to_string(n) + "'" +
           std::string(reinterpret_cast<const char*>(b), n) + "'";
      // Steps over the literal bytes so that b lands on the next count, reference or kBodyEnd.
      b += n;
    }
  }
  return s;
}

// The current definition whose keyword is exactly key, or none.
const Definition* find(Vq& vq, const std::string& key) {
  const auto* text = reinterpret_cast<const uint8_t*>(key.data());
  const Definition* d = lookup_match(vq, text, key.size());
  // lookup_match can return a definition whose keyword differs from key, so the exact comparison
  // here makes find report only an exact keyword.
  if (d == nullptr || text_of(def_string(d, kKeyword)) != key) return nullptr;
  return d;
}

// One definition run: shown is empty when no definition may exist under keyword, and codes lists
// the error codes the run raised, in order.
struct DefineCase {
  const char* what;
  std::string input;    // definition, then text that uses it
  std::string keyword;  // the keyword to look up
  std::string shown;    // its definition as show() gives it; "": none
  std::string output;
  std::string codes = "";
};

TEST(DefineTest, SplitsTheCallPatternAndCompilesTheBody) {
  // 300 bytes split into literal runs of 127, 127 and 46, the most one count byte allows.
  const std::string text300(300, 't');
  const std::vector<DefineCase> cases = {
      {"the worked example", kSumDef + "SUM(1,2)", "SUM",
       "SUM|(|,|) [#A,#B] 1'(' @0 1'+' @1 1')'", "(1+2)"},
      {"no name before the opener: the opener is the keyword",
       ".MCDEF.(#X).MCEQU.<#X>.MCEQU.BEG=(.MCEQU.END=).MCEND.(abc)", "(",
       "(|||) [#X] 1'<' @0 1'>'", "<abc>"},
      {"an opener that is not in the pattern: no parameters",
       ".MCDEF.f[x].MCEQU.y.MCEQU.BEG=(.MCEQU.END=).MCEND.f[x](", "f[x]",
       "f[x]|(||) [] 1'y'", "y("},
      {"the first parameter name that matches wins",
       ".MCDEF.M(#A,#AB).MCEQU.#AB.MCEQU.BEG=(.MCEQU.DLM=,.MCEQU.END=).MCEND."
       "M(1,2)",
       "M", "M|(|,|) [#A,#AB] @0 1'B'", "1B"},
      {"literal text in runs of at most 127 bytes",
       ".MCDEF.L.MCEQU." + text300 + ".MCEND.L", "L",
       "L||| [] 127'" + text300.substr(0, 127) + "' 127'" +
           text300.substr(0, 127) + "' 46'" + text300.substr(0, 46) + "'",
       text300},
      {"an empty body", ".MCDEF.e.MCEND.xey", "e", "e||| []", "xy"},
      {"no delimiter: the whole list is one parameter",
       ".MCDEF.f(a,b).MCEQU.[a,b].MCEQU.BEG=(.MCEQU.END=).MCEND.f(1,2)", "f",
       "f|(||) [a,b] 1'[' @0 1']'", "[1,2]"},
      {".MCDEFS. marks the expansion as finished text",
       ".MCDEFS.s.MCEQU.t.MCEND.s", "s", "s||| unscanned [] 1't'", "t"},
      {"a nameless parameter is filled by position only and never compiled",
       ".MCDEF.f(,b).MCEQU.x b.MCEQU.BEG=(.MCEQU.DLM=,.MCEQU.END=).MCEND."
       "f(1,2)f(b3)",
       "f", "f|(|,|) [,b] 2'x ' @1", "x 2x 3", "NAMELESS ARG "},
      {"a nameless last parameter",
       ".MCDEF.f(a,).MCEQU.a.MCEQU.BEG=(.MCEQU.DLM=,.MCEQU.END=).MCEND.f(1,2)",
       "f", "f|(|,|) [a,] @0", "1", "NAMELESS ARG "},
      {"an empty list is one nameless parameter",
       ".MCDEF.f().MCEQU.z.MCEQU.BEG=(.MCEQU.END=).MCEND.f(1)", "f",
       "f|(||) [] 1'z'", "z", "NAMELESS ARG "},
      {"a keyword of 127 bytes", ".MCDEF." + std::string(127, 'k') + ".MCEND.",
       std::string(127, 'k'), std::string(127, 'k') + "||| []", ""},
      {"no keyword at all", ".MCDEF..MCEQU.x.MCEND.", "", "", "",
       "EMPTY NAME "},
      {"a pattern that does not end with the closer",
       ".MCDEF.f(a.MCEQU.x.MCEQU.BEG=(.MCEQU.END=).MCEND.f(a", "f", "", "f(a",
       "BAD MCALL "},
      {"a pattern shorter than the closer after the opener",
       ".MCDEF.f(.MCEQU.x.MCEQU.BEG=(.MCEQU.END=)).MCEND.f(", "f", "", "f(",
       "BAD MCALL "},
      {"a keyword of 128 bytes", ".MCDEF." + std::string(128, 'k') + ".MCEND.",
       std::string(128, 'k'), "", "", "LONG NAME "},
      {"a parameter name too long for its length byte",
       ".MCDEF.f(" + std::string(256, 'p') +
           ").MCEQU.x.MCEQU.BEG=(.MCEQU.END=)"
           ".MCEND.",
       "f", "", "", "LONG NAME "},
      {"a closer of 128 bytes",
       ".MCDEF.f(a" + std::string(128, ')') +
           ".MCEQU.x.MCEQU.BEG=(.MCEQU.END=" + std::string(128, ')') +
           ".MCEND.",
       "f", "", "", "LONG NAME "},
  };
  for (const DefineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh run, so no definition or error code carries over from the case
    // before.
    EngineRun run(1024, true);
    EXPECT_EQ(run.feed(c.input), c.output);
    EXPECT_EQ(run.codes(), c.codes);
    const Definition* d =
        c.keyword.empty() ? nullptr : find(run.vq(), c.keyword);
    EXPECT_EQ(d == nullptr ? "" : show(d), c.shown);
  }
}

// 126 names give 126 parameters with no error; 127 names still give 127 but raise MANY ARGS; with
// 128 the last parameter keeps the rest of the list, comma included, as "p126,p127".
TEST(DefineTest, AtMost127ParametersTheLastTakingTheRest) {
  struct Case {
    int names;
    int params;
    std::string last;
    std::string codes;
  };
  for (const Case& c :
       std::vector<Case>{{126, 126, "p125", ""},
                         {127, 127, "p126", "MANY ARGS "},
                         {128, 127, "p126,p127", "MANY ARGS "}}) {
    SCOPED_TRACE(c.names);
    std::string list;
    for (int i = 0; i < c.names; ++i)
      list += (i > 0 ? "," : "") + ("p" + std::to_string(i));
    EngineRun run(4000, true);
    run.feed(".MCDEF.m(" + list +
             ").MCEQU.Z.MCEQU.BEG=(.MCEQU.DLM=,.MCEQU.END=)" + ".MCEND.");
    EXPECT_EQ(run.codes(), c.codes);
    const Definition* d = find(run.vq(), "m");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nparams, c.params);
    // The last parameter is read back by its name to show where the list was cut.
    EXPECT_EQ(text_of(d->params[d->nparams - 1].keyword), c.last);
  }
}

// The lookahead starts at 8 and becomes the longest string seen: the 40-byte closer raises it, a
// shorter keyword leaves it at 40, and a 100-byte NEWBEG of a skip raises it again.
TEST(DefineTest, RaisesTheLookaheadToTheLongestString) {
  EngineRun run(1024, true);
  EXPECT_EQ(run.vq().dict.MAXCALLLTH, 8);
  run.feed(".MCDEF.f(a" + std::string(40, ')') +
           ".MCEQU.x.MCEQU.BEG=(.MCEQU.END=" + std::string(40, ')') +
           ".MCEND.");
  EXPECT_EQ(run.vq().dict.MAXCALLLTH, 40);
  run.feed(".MCDEF.short.MCEND.");
  EXPECT_EQ(run.vq().dict.MAXCALLLTH, 40);
  run.feed(".MCLIT.BEG=<<.MCEQU.NEWBEG=" + std::string(100, 'n') + ".MCEND.");
  EXPECT_EQ(run.vq().dict.MAXCALLLTH, 100);
}

TEST(DefineTest, NoMemoryForTheDefinitionDefinesNothing) {
  EngineRun run(1024, true);
  // With no memory both .MCDEF. and .MCLIT. fail, each with DEF OVFL, so "x" is not expanded and
  // "<" opens no skip; both pass through as text.
  run.vq().mem.alloc_limit = 0;
  EXPECT_EQ(run.feed(".MCDEF.x.MCEQU.y.MCEND.x.MCLIT.BEG=<.MCEND.<"), "x<");
  EXPECT_EQ(run.codes(), "DEF OVFL DEF OVFL ");
  EXPECT_EQ(find(run.vq(), "x"), nullptr);
}

// Blanks and tabs before the digits are skipped, at most two hexadecimal digits of either case are
// read, and reading stops at the first other byte: "123" gives 0x12, "1x" gives 1, and "0x12"
// gives 0 because the 'x' stops it after the '0'.
TEST(DefineTest, ReadsPrioritiesAsOneOrTwoHexadecimalDigits) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"7", 0x07},  {"12", 0x12},  {"123", 0x12}, {"f", 0x0F},   {"F", 0x0F},
      {"aB", 0xAB}, {"FF", 0xFF},  {"", 0},       {"x", 0},      {"1x", 0x01},
      {" 7", 0x07}, {"  7", 0x07}, {" 12", 0x12}, {"\t9", 0x09}, {"-1", 0},
      {"0x12", 0},  {" ", 0},      {"777", 0x77}};
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE("\"" + text + "\"");
    // The entry points into the loop's string, which stays alive for the call.
    ArgEntry prio;
    prio.length = static_cast<uint16_t>(text.size());
    prio.text = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(read_priority(prio), value);
  }
}

TEST(DefineTest, SkipDefinitionsAndTheirRecords) {
  EngineRun run(1024, true);
  run.feed(
      ".MCLIT.BEG=<<.MCEQU.NEWBEG=[.MCEQU.END=>>.MCEQU.NEWEND=].MCEQU.PRIO=12"
      ".MCEND..MCCOM.BEG=/*.MCEQU.END=*/.MCEQU.PRIO=3.MCEND.");
  EXPECT_EQ(run.codes(), "");
  const Definition* lit = find(run.vq(), "<<");
  const Definition* com = find(run.vq(), "/*");
  ASSERT_NE(lit, nullptr);
  ASSERT_NE(com, nullptr);
  // Only .MCLIT. adds the literal flag; both directives mark a skip.
  EXPECT_EQ(lit->flags, kSkipFlag | kLiteralFlag);
  EXPECT_EQ(com->flags, kSkipFlag);
  // For a skip, nparams holds the priority (0x12 from PRIO=12) and no parameter array exists.
  EXPECT_EQ(lit->nparams, 0x12);
  EXPECT_EQ(lit->params, nullptr);
  EXPECT_EQ(text_of(def_string(lit, kSkipNewBeg)) +
                text_of(def_string(lit, kSkipEnd)) +
                text_of(def_string(lit, kSkipNewEnd)),
            "[>>]");
  // The active skip list in ascending priority, the end record last.
  std::string list;
  for (const SkipRecord* r = run.vq().dict.active_skips; r != nullptr;
       r = r->link) {
    list += text_of(r->keyword) + ":" + std::to_string(r->count) + ":" +
            std::to_string(r->flags) + " ";
  }
  EXPECT_EQ(list, "/*:3:136 <<:18:140 .MCBRK.:255:174 ");

  // Errors define nothing.
  run.feed(".MCLIT.NEWBEG=x.MCEND..MCCOM.BEG=((.MCEQU.NEWEND=" +
           std::string(128, 'e') + ".MCEND.");
  // .MCLIT. without BEG has no keyword (EMPTY NAME), and a NEWEND of 128 bytes is too long (LONG
  // NAME); neither enters the tree.
  EXPECT_EQ(run.codes(), "EMPTY NAME LONG NAME ");
  EXPECT_EQ(find(run.vq(), "(("), nullptr);
}

// The four strings of every system definition, in table order.
std::string system_strings(const Vq& vq) {
  // One line per system definition, its four strings joined by bars, so any change to one string
  // shows in a comparison.
  std::string s;
  for (const Definition& d : vq.dict.sys) {
    for (int i = 0; i < 4; ++i)
      s += (i > 0 ? "|" : "") + text_of(def_string(&d, i));
    s += "\n";
  }
  return s;
}

// Each case leaves the output empty and the system strings as before: no change to rename, a new
// string of nine bytes, a new string that is already a system string, and an old string that no
// system definition holds.
TEST(AlterTest, ErrorsChangeNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {".MCALT.x.MCEND.", "EMPTY KEY "},
      {".MCALT..MCEND..MCEQU.123456789.MCEND.", "LONG KEY "},
      {".MCALT.x.MCEQU..MCNOTE..MCEND.", "SYS KEY "},
      {".MCALT.x.MCEQU..MCEQU..MCEND.", "SYS KEY "},
      {".MCALT.zz.MCEQU.yy.MCEND.", "NO SYS KEY "},
  };
  for (const auto& [text, codes] : cases) {
    SCOPED_TRACE(text);
    EngineRun run(1024, true);
    const std::string before = system_strings(run.vq());
    EXPECT_EQ(run.feed(text), "");
    EXPECT_EQ(run.codes(), codes);
    EXPECT_EQ(system_strings(run.vq()), before);
  }
}

TEST(AlterTest, RenamesEveryUseOfAStringInPlace) {
  EngineRun run(1024, true);
  // Renaming .MCEQU. to "=" changes the delimiter of every system definition that has one, while
  // renaming .MCNOTE. changes one keyword.
  run.feed(".MCALT..MCEQU..MCEQU.=.MCEND..MCALT..MCNOTE.=NB.MCEND.");
  EXPECT_EQ(run.codes(), "");
  EXPECT_EQ(system_strings(run.vq()),
            ".MCDEF.||=|.MCEND.\n"
            ".MCDEFS.||=|.MCEND.\n"
            ".MCBRK.|||\n"
            ".MCCLR.|||\n"
            "NB|||.MCEND.\n"
            ".MCOFF.|||.MCEND.\n"
            ".MCON.|||.MCEND.\n"
            ".MCUND.|||.MCEND.\n"
            ".MCALT.||=|.MCEND.\n"
            ".MCSET.|||.MCEND.\n"
            ".MCMARK.|||.MCEND.\n"
            ".MCCHK.|||.MCEND.\n"
            ".MCLIT.||=|.MCEND.\n"
            ".MCCOM.||=|.MCEND.\n");
  // The renamed keyword is found, the old one no longer; the directives go
  // on working under their new strings.
  EXPECT_EQ(find(run.vq(), ".MCNOTE."), nullptr);
  EXPECT_NE(find(run.vq(), "NB"), nullptr);
  EXPECT_EQ(run.feed("NBhi.MCEND..MCDEF.a=b.MCEND.a.MCLIT.<<==>>.MCEND.<<a>>"
                     ".MCDEFS.c=a.MCEND.c.MCALT..MCEND.=;.MCEND.NBx;"),
            "bab");
  // Both notes give a NOTE code: the second one runs under NB after .MCEND. itself was renamed to
  // ";".
  EXPECT_EQ(run.codes(), "NOTE NOTE ");
}

TEST(AlterTest, NewStringsOfEightBytesAndEmptyOldStrings) {
  EngineRun run(1024, true);
  // Eight bytes is accepted, one less than the nine-byte case that fails with LONG KEY.
  run.feed(".MCALT..MCSET..MCEQU.12345678.MCEND.");
  EXPECT_EQ(run.codes(), "");
  EXPECT_NE(find(run.vq(), "12345678"), nullptr);
  // An empty OLD names every empty string: every opener, and the
  // delimiters and closers of the directives without them.
  run.feed(".MCALT.NEW=%.MCEND.");
  EXPECT_EQ(run.codes(), "");
  const std::string first_three =
      ".MCDEF.|%|.MCEQU.|.MCEND.\n"
      ".MCDEFS.|%|.MCEQU.|.MCEND.\n"
      ".MCBRK.|%|%|%\n";
  EXPECT_EQ(system_strings(run.vq()).substr(0, first_three.size()),
            first_three);
}

TEST(AlterTest, CallsOpenWhileRenamingFindTheirStringsAgain) {
  // .MCDEF.'s call is open while .MCALT. renames its delimiter: the packed
  // strings shift, and the open call's frames follow their strings, so its
  // closer still ends it.  The delimiter it recorded is measured by its new
  // one-byte name, so the body keeps the rest of the old one.
  EngineRun run(1024, true);
  EXPECT_EQ(run.feed(".MCDEF.a.MCEQU..MCALT..MCEQU..MCEQU.=.MCEND.b.MCEND.a"),
            "MCEQU.b");
  // The rename in the middle of the open definition raises no error code.
  EXPECT_EQ(run.codes(), "");
}

}  // namespace
}  // namespace vq
