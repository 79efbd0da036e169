// quorvel_floor DOCUMENT.CHI OUTPUT.TEX [DIRECTIVES.CNV]
//
// The part of a conversion that does not depend on the text-or-mathematics
// decision: the document is read into line groups as quorvel reads it (block
// patterns substituted), and every cell of each main line is written through
// the character translations and the output stream, all in the text state,
// with the line ends quorvel writes.  Rows above and below the main line are
// read but not written.  It takes no decision, so its time is what any
// conversion built on the same reader and writer costs at the least; the
// benchmark script sets it beside quorvel and `wc -w`.
#include <cstdio>
#include <memory>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/document/reader.h"
#include "converter/run/convert.h"
#include "converter/writer/fonts.h"
#include "converter/writer/lines.h"
#include "converter/writer/output.h"

namespace {

void write_main_row(quorvel::Converter& cv) {
  const quorvel::Document& doc = cv.doc;
  cv.fonts.last_written_column = 0;
  quorvel::write_cells(cv, doc.baseline_row, 0, doc.row_length - 1,
                       quorvel::RunState::kText, false,
                       quorvel::Padding::kNone);
  quorvel::end_grid_line(cv);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(
        "usage: quorvel_floor DOCUMENT.CHI OUTPUT.TEX [DIRECTIVES.CNV]\n",
        stderr);
    return 1;
  }
  auto cv = std::make_unique<quorvel::Converter>();
  std::FILE* directives = std::fopen(argc > 3 ? argv[3] : "QUORVEL.CNV", "r");
  cv->input = std::fopen(argv[1], "r");
  cv->output = std::fopen(argv[2], "w");
  if (directives == nullptr || cv->input == nullptr || cv->output == nullptr) {
    std::fputs("quorvel_floor: cannot open a file\n", stderr);
    return 2;
  }
  const int complete = quorvel::read_directives(*cv, directives);
  std::fclose(directives);
  if (!complete) return 3;
  cv->doc.write_group = write_main_row;
  quorvel::convert_document(*cv);
  std::fclose(cv->input);
  return quorvel::close_output(*cv) ? 0 : 4;
}
