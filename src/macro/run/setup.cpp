/*
 * Sets up and releases a run's working memory. setup_buffers allocates the text buffer, pushes one
 * scanning-mode byte and fixes the memory base just above it, then allocates the first table and
 * loads the system definitions. release_buffers frees these again and puts the built-in messages
 * back.
 */
#include <cstdint>

#include "macro/base/memory.h"
#include "macro/dictionary/clear.h"
#include "macro/dictionary/system.h"
#include "macro/dictionary/tree.h"
#include "macro/run/run.h"
#include "macro/vq.h"

namespace vq {

bool setup_buffers(Vq& vq) {
  // The buffer is split with signed 16-bit arithmetic; larger sizes are
  // refused rather than wrapped.
  int size = vq.front.buffer_size;
  if (size < 0 || size > 32767) return false;
  auto* block =
      static_cast<uint8_t*>(ALLOC(vq, static_cast<std::size_t>(size)));
  if (block == nullptr) return false;
  init_buffer(vq.buf, block, size);

  uint8_t* mode = PUSH(vq, kScanningModes, 1);
  if (mode == nullptr) return false;
  *mode = 0;
  vq.mem.base = vq.mem.top;

  if (!alloc_first_table(vq)) return false;
  return LOADSYSTEM(vq);
}

void release_buffers(Vq& vq) {
  FREE(vq, vq.buf.BUFBASE);
  init_buffer(vq.buf, nullptr, 0);
  CLEAR(vq, true);
  Memory& mem = vq.mem;
  // The mode byte is popped only when the stack has come back to the base set in setup_buffers, so
  // a stack left deeper is not cut short.
  if (mem.base != nullptr && mem.top == mem.base) {
    POP(vq, kScanningModes);
    mem.base = nullptr;
  }
  release_tree(vq);
  release_emptied_chunks(vq);
  FREE(vq, vq.front.message_block);
  vq.front.message_block = nullptr;
  vq.front.messages = kBuiltinMessages;
}

}  // namespace vq
