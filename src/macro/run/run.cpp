
/*
 * Drives a run through the same steps as the program's entry, with two additions. --help and
 * --version are answered before anything else. The output file and the error file are watched, so
 * that any failed write makes the result -1. watch_writes must run again whenever one of those
 * streams is replaced, as -E, -O and ">" do.
 */
#include "macro/run/run.h"

#include <string>

#include "macro/base/front.h"
#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/engine/process.h"
#include "macro/vq.h"

namespace vq {

namespace {

/// The version text of the version line.
constexpr const char* kVersion = "V1.1  13-DEC-90";

}  // namespace

void watch_writes(Vq& vq, VqFile& f, WrittenFile which,
                  const std::string& name) {
  f.name = name;
  Front* front = &vq.front;
  // The callback holds a pointer to the Front inside vq, so vq must outlive the stream. It records
  // the failure for the final result and names the file on standard error.
  f.on_failure = [front, which](const VqFile& failed) {
    front->write_failed = true;
    vq_printf(front->std_err, "%s: CAN'T WRITE %s %s\n", front->program.c_str(),
              which == WrittenFile::kOutput ? "OUTPUT FILE" : "ERROR FILE",
              failed.name.c_str());
  };
}

int run(Vq& vq, int argc, char** argv) {
  Front& front = vq.front;
  if (argc > 0 && argv[0] != nullptr) front.program = argv[0];
  const char* program = front.program.c_str();
  // The streams are watched before --help, so a failed help text also ends with -1.
  watch_writes(vq, front.output_file, WrittenFile::kOutput, "standard output");
  watch_writes(vq, front.error_file, WrittenFile::kError, "standard error");

  // --help or --version anywhere on the command line: the first of them is
  // answered on standard output, and nothing else is done.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      if (arg == "--help") {
        write_help(front.output_file);
      } else {
        vq_printf(front.output_file, "VQ VERSION %s\n", kVersion);
      }
      vq_finish(front.output_file);
      // Nothing is processed here, so the result is 0 unless the text could not be written.
      return front.write_failed ? -1 : 0;
    }
  }

  if (argc <= 1) {
    vq_printf(front.std_err, "VQ VERSION %s\n", kVersion);
    write_usage(vq);
    vq_puts(front.std_err, "NOW STANDARD INPUT FILE IS A COMMAND FILE\n");
  }

  read_arguments(vq, argc, argv);

  if (!load_messages(vq)) {
    vq_printf(front.std_err, "%s: CAN'T READ MESSAGE FILE %s\n", program,
              front.message_file.c_str());
  }

  // A failed set-up still reaches release_buffers below, which frees what was set up.
  if (!setup_buffers(vq)) {
    front.exit_value = -1;
    vq_printf(front.std_err, "%s: NO ENOUGH MEMORY FOR BUFFERS\n", program);
  } else {
    if (!front.command_mode) {
      if (vq.buf.input.fp != nullptr) PROCESS(vq);
    } else {
      while (read_command_line(vq)) {
        if (vq.buf.input.fp != nullptr) PROCESS(vq);
      }
    }
  }
  // Whatever was set up is released, also after a failed set-up.
  release_buffers(vq);

  vq_close(vq.buf.input);
  vq_finish(front.output_file);
  vq_finish(front.error_file);
  // A failed write overrides any code: a run that reported BUF OVFL (16) but could not write its
  // output returns -1.
  return front.write_failed ? -1 : front.exit_value;
}

}  // namespace vq
