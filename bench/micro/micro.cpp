// Micro-benchmarks of the hot paths: keyword lookup, VQ's byte loop, the
// converter's output stream and the composition of a dense formula line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/document/reader.h"
#include "converter/run/convert.h"
#include "converter/writer/output.h"
#include "macro/base/front.h"
#include "macro/base/memory.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace {

// Builds a word of uniformly random length in [min, max], each character an upper-case letter A to
// Z; with the fixed seeds below, every run builds the same words.
std::string random_word(std::mt19937& rng, int min, int max) {
  std::uniform_int_distribution<int> len(min, max), ch('A', 'Z');
  std::string w(len(rng), ' ');
  for (char& c : w) c = static_cast<char>(ch(rng));
  return w;
}

// LOOKUP at every position of a text, on a tree of 10,000 keywords.
void BM_Lookup(benchmark::State& state) {
  // The tree of keywords is built before the timed loop, so only the lookups are timed.
  auto vq = std::make_unique<vq::Vq>();
  vq::alloc_first_table(*vq);
  std::mt19937 rng(7);
  std::vector<vq::Definition*> defs;
  for (int i = 0; i < 10000; ++i) {
    const std::string key = random_word(rng, 2, 12);
    // The strings area holds a length byte, the key's bytes and the three zero bytes written
    // below: for key "AB", 1 + 2 + 3 = 6 = 4 + key.size().
    const size_t strings = 4 + key.size();
    void* block = vq::ALLOC(*vq, vq::definition_size(strings, 0, 1));
    vq::Definition* d = vq::init_definition(block, strings, 0, true);
    uint8_t* at = d->strings;
    *at++ = static_cast<uint8_t>(key.size());
    for (char c : key) *at++ = static_cast<uint8_t>(c);
    *at++ = 0, *at++ = 0, *at++ = 0;
    vq::body_of(d)[0] = vq::kBodyEnd;
    // Only definitions that ENTER accepts are kept in defs for the removal at the end; any other
    // one is freed at once.
    if (vq::ENTER(*vq, d)) {
      defs.push_back(d);
    } else {
      vq::FREE(*vq, d);
    }
  }
  // At least 64 KiB of random words of 1 to 9 letters, each followed by a space.
  std::string text;
  while (text.size() < 64 * 1024) text += random_word(rng, 1, 9) + " ";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (auto _ : state) {
    size_t found = 0;
    // Each position whose 16-byte window lies wholly inside the text; summing the non-null results
    // and passing the sum to DoNotOptimize keeps the calls from being dropped.
    for (size_t i = 0; i + 16 < text.size(); ++i) {
      found += vq::lookup_match(*vq, bytes + i, 16) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
  // Counts the text once per iteration, although a lookup starts at nearly every byte.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          text.size());
  // Each entered definition leaves the tree before its block is freed; the tree itself is released
  // last.
  for (vq::Definition* d : defs) {
    vq::REMOVE(*vq, d);
    vq::FREE(*vq, d);
  }
  vq::release_tree(*vq);
}
BENCHMARK(BM_Lookup);

// VQ's whole scanner on 4 MB of text without keywords: the byte loop.
void BM_ScannerByteLoop(benchmark::State& state) {
  // The input file is written once, before timing, and removed after all iterations.
  const std::string input = "/tmp/qv-micro-plain.txt";
  std::mt19937 rng(9);
  {
    std::FILE* f = std::fopen(input.c_str(), "w");
    size_t n = 0;
    // Lines of eleven random words until at least 4,000,000 bytes are written.
    while (n < 4 * 1000 * 1000) {
      std::string line = random_word(rng, 1, 9);
      for (int i = 0; i < 10; ++i) line += " " + random_word(rng, 1, 9);
      // Setting bit 0x20 turns the upper-case ASCII letters to lower case and leaves the spaces as
      // they are.
      for (char& c : line) c = static_cast<char>(c | 0x20);
      line += "\n";
      std::fputs(line.c_str(), f);
      n += line.size();
    }
    std::fclose(f);
  }
  for (auto _ : state) {
    // A fresh Vq for each run, so no state carries over from the previous iteration; its creation
    // is timed too.
    auto vq = std::make_unique<vq::Vq>();
    std::FILE* out = std::fopen("/dev/null", "w");
    vq->front.output_file = vq::VqFile{out, false, false};
    vq->front.std_err = vq::VqFile{out, false, false};
    std::string args[] = {"VQ", "-T/nonexistent", input};
    // The argv entries point into the args strings, which outlive the run call.
    char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
    vq::run(*vq, 3, argv);
    std::fclose(out);
  }
  // Uses the 4,000,000-byte target, not the written size n, which can exceed it by up to one line.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * 1000 *
                          1000);
  std::remove(input.c_str());
}
BENCHMARK(BM_ScannerByteLoop)->Unit(benchmark::kMillisecond);

// emit_char on text with control words, to /dev/null.
void BM_EmitChar(benchmark::State& state) {
  // No directive file is read: only the output stream is exercised.
  auto cv = std::make_unique<quorvel::Converter>();
  cv->output = std::fopen("/dev/null", "w");
  const std::string text =
      "\\alpha x+\\beta y {\\it word} and more words; \\sum_{i=1}^n ";
  for (auto _ : state) {
    // Each byte goes through as unsigned char, so a byte above 127 never becomes a negative value.
    for (char c : text) quorvel::emit_char(*cv, static_cast<unsigned char>(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          text.size());
  quorvel::close_output(*cv);
}
BENCHMARK(BM_EmitChar);

// A dense formula line group (scripts above and below, Greek, operators)
// read and composed with the shipped directive file.
void BM_ComposeDenseLine(benchmark::State& state) {
  // The directives are read once into this converter; each iteration copies its tables instead of
  // reading the file again.
  auto tables = std::make_unique<quorvel::Converter>();
  std::FILE* cnv = std::fopen(QV_SOURCE_DIR "/QUORVEL.CNV", "r");
  if (cnv == nullptr) {
    state.SkipWithError("QUORVEL.CNV not found");
    return;
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  // Reports of bad directive lines go to the null device.
  tables->messages = sink;
  quorvel::read_directives(*tables, cnv);
  std::fclose(cnv);
  const std::string doc =
      "\\U1 STANDARD\n\\U5 GREEK\n\\U6 SYMBOL\n\\L\n"
      "\\+  2     n       2        k+1      2   i\n"
      "x  + \\5a\\1y  = \\5S\\1 (a  + b )  - f(x   ) + y  e   where z\n"
      "\\-      i=1     i    i                  0\n";
  for (auto _ : state) {
    // A fresh converter each iteration, so reader and writer state start empty, with the tables
    // read above.
    auto cv = std::make_unique<quorvel::Converter>();
    cv->tables = tables->tables;
    cv->messages = sink;
    // fmemopen reads the string's bytes in place; the stream is opened read-only.
    cv->input = fmemopen(const_cast<char*>(doc.data()), doc.size(), "r");
    cv->output = std::fopen("/dev/null", "w");
    quorvel::convert_document(*cv);
    std::fclose(cv->input);
    quorvel::close_output(*cv);
  }
  // The sink is closed only after every iteration, since each iteration's converter writes its
  // messages to it.
  std::fclose(sink);
}
BENCHMARK(BM_ComposeDenseLine);

}  // namespace

BENCHMARK_MAIN();
