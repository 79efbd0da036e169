#pragma once

namespace vq {

struct Vq;

/// Processes the current input (a file list or one command line) to its end.
void PROCESS(Vq& vq);

}  // namespace vq
