
/*
 * Runs the program once: the version and usage when there are no arguments, then the arguments,
 * the message file, the buffer set-up, processing, release and the closing of the files. The
 * result is the exit value.
 */
#include "macro/engine/process.h"
#include "macro/front/front.h"
#include "macro/front/memory.h"
#include "macro/front/report.h"
#include "macro/vq.h"

namespace vq {

int run(Vq& vq, int argc, char** argv) {
  Front& front = vq.front;
  if (argc > 0 && argv[0] != nullptr) front.program = argv[0];
  const char* program = front.program.c_str();

  // With no arguments, command mode stays on, and command lines are read from standard input.
  if (argc <= 1) {
    vq_printf(front.std_err, "VQ VERSION %s\n", "V1.1  13-DEC-90");
    write_usage(vq);
    vq_puts(front.std_err, "NOW STANDARD INPUT FILE IS A COMMAND FILE\n");
  }

  read_arguments(vq, argc, argv);

  if (!load_messages(vq)) {
    vq_printf(front.std_err, "%s: CAN'T READ MESSAGE FILE %s\n", program,
              front.message_file.c_str());
  }

  if (!setup_buffers(vq)) {
    front.exit_value = -1;
    vq_printf(front.std_err, "%s: NO ENOUGH MEMORY FOR BUFFERS\n", program);
  } else {
    // Without positional words, each command line may open a new file list, and that list is
    // processed before the next line is read.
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
  vq_close(front.output_file);
  vq_flush(front.std_out);
  vq_close(front.error_file);
  return front.exit_value;
}

}  // namespace vq
