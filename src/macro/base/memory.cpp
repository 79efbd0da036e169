#include "macro/base/memory.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "macro/base/report.h"
#include "macro/vq.h"

namespace vq {

namespace {

// Header fields are read and written through memcpy: the header is raw
// bytes of a chunk.
uint8_t* load_pointer(const uint8_t* at) {
  uint8_t* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

void store_pointer(uint8_t* at, const uint8_t* p) {
  std::memcpy(at, &p, sizeof p);
}

uint16_t load_size(const uint8_t* header) {
  uint16_t n;
  std::memcpy(&n, header + sizeof(uint8_t*), sizeof n);
  return n;
}

void write_header(uint8_t* header, const uint8_t* link, uint16_t size) {
  store_pointer(header, link);
  std::memcpy(header + sizeof(uint8_t*), &size, sizeof size);
  std::memset(header + sizeof(uint8_t*) + sizeof size, 0,
              kFrameHeaderSize - sizeof(uint8_t*) - sizeof size);
}

// Room a payload of size bytes takes: a multiple of 8, so that the payload
// below it stays aligned for pointers.
std::size_t payload_room(std::size_t size) {
  return (size + 7u) & ~static_cast<std::size_t>(7);
}

// The reserved start of a chunk: its successor, then its own tail record.
uint8_t* chunk_tail(const uint8_t* chunk) {
  return load_pointer(chunk + sizeof(uint8_t*));
}

// Releases the chunks that POP emptied since the last push.  They are kept
// on a list through their reserved successor field.
void release_emptied(Vq& vq) {
  Memory& mem = vq.mem;
  while (mem.emptied != nullptr) {
    uint8_t* next = load_pointer(mem.emptied);
    FREE(vq, mem.emptied);
    mem.emptied = next;
  }
}

}  // namespace

void* ALLOC(Vq& vq, std::size_t n) {
  Memory& mem = vq.mem;
  bool refused = n == 0 || n > 0xFFFF;
  if (!refused && mem.alloc_limit >= 0) {
    if (static_cast<long>(n) > mem.alloc_limit) {
      refused = true;
    } else {
      mem.alloc_limit -= static_cast<long>(n);
    }
  }
  void* block = refused ? nullptr : std::malloc(n);
  if (block == nullptr) {
    vq_printf(vq.front.std_err, "%s: CAN'T ALLOCATE %u BYTES\n",
              vq.front.program.c_str(), static_cast<unsigned>(n));
    return nullptr;
  }
  // Fill from the last byte to the first.
  uint8_t* bytes = static_cast<uint8_t*>(block);
  for (std::size_t i = n; i > 0; --i) bytes[i - 1] = 'A';
  ++mem.live_blocks;
  return block;
}

void FREE(Vq& vq, void* block) {
  if (block == nullptr) return;
  std::free(block);
  --vq.mem.live_blocks;
}

uint16_t frame_size(const uint8_t* payload) {
  return load_size(payload - kFrameHeaderSize);
}

uint8_t* frame_link(const uint8_t* payload) {
  return load_pointer(payload - kFrameHeaderSize);
}

uint8_t* newest_frame(const Memory& mem) {
  return mem.top == nullptr ? nullptr : mem.top + kFrameHeaderSize;
}

uint8_t current_mode(const Vq& vq) {
  const uint8_t* mode = vq.mem.heads[kScanningModes];
  return mode == nullptr ? 0 : *mode;
}

uint8_t* PUSH(Vq& vq, StackList list, unsigned n) {
  Memory& mem = vq.mem;
  release_emptied(vq);
  std::size_t size = static_cast<std::size_t>(n) + (n & 1u);
  std::size_t frame = kFrameHeaderSize + payload_room(size);
  if (mem.chunk == nullptr ||
      static_cast<std::size_t>(mem.top - mem.chunk) < frame + kChunkReserved) {
    // A frame too big for a usual chunk gets a chunk of its own size (up to
    // what ALLOC can give: larger frames fail with STACK OVFL).
    std::size_t need = kChunkReserved + frame + kTailRecordSize;
    std::size_t chunk_size = need > kChunkSize ? need : kChunkSize;
    uint8_t* chunk = static_cast<uint8_t*>(ALLOC(vq, chunk_size));
    if (chunk == nullptr) {
      REPORT(vq, Diagnostic::kStackOvfl);
      return nullptr;
    }
    uint8_t* tail =
        chunk + (chunk_size & ~static_cast<std::size_t>(7)) - kTailRecordSize;
    write_header(tail, mem.chunk, 8);
    store_pointer(tail + kFrameHeaderSize, mem.top);
    store_pointer(chunk, nullptr);
    store_pointer(chunk + sizeof(uint8_t*), tail);
    if (mem.chunk != nullptr) store_pointer(mem.chunk, chunk);
    mem.chunk = chunk;
    mem.top = tail;
  }
  uint8_t* header = mem.top - frame;
  // A frame never outgrows its chunk, and ALLOC gives no block of 64 KiB or
  // more: the size fits the header's 16 bits.
  assert(size <= std::numeric_limits<uint16_t>::max());
  write_header(header, mem.heads[list], static_cast<uint16_t>(size));
  mem.heads[list] = header + kFrameHeaderSize;
  mem.top = header;
  return header + kFrameHeaderSize;
}

bool POP(Vq& vq, StackList list) {
  Memory& mem = vq.mem;
  uint8_t* head = mem.heads[list];
  if (head == nullptr || head != newest_frame(mem)) {
    write_line(vq, "STACK ERROR AT POP");
    REPORT(vq, Diagnostic::kInternal);
    return false;
  }
  mem.heads[list] = frame_link(head);
  mem.top = head + payload_room(frame_size(head));
  if (mem.top == chunk_tail(mem.chunk)) {
    // The chunk is empty: go back to the previous one.  The emptied chunk is
    // released at the next push, so that the frames just popped can still be
    // read by a report that follows (a skip's end pops two frames, then may
    // report on the first).
    uint8_t* emptied = mem.chunk;
    mem.chunk = frame_link(mem.top + kFrameHeaderSize);
    mem.top = load_pointer(mem.top + kFrameHeaderSize);
    if (mem.chunk != nullptr) store_pointer(mem.chunk, nullptr);
    store_pointer(emptied, mem.emptied);
    mem.emptied = emptied;
  }
  return true;
}

void release_emptied_chunks(Vq& vq) { release_emptied(vq); }

void PURGE(Vq& vq, const uint8_t* mark) {
  if (mark == nullptr) return;
  Memory& mem = vq.mem;
  while (mem.top != nullptr && mem.top != mem.base) {
    uint8_t* f = newest_frame(mem);
    int list = 0;
    while (list < kStackListCount && mem.heads[list] != f) ++list;
    if (list == kStackListCount) {
      write_line(vq, "STACK ERROR AT PURGE");
      REPORT(vq, Diagnostic::kInternal);
      return;
    }
    POP(vq, static_cast<StackList>(list));
    if (f == mark) return;
  }
}

}  // namespace vq
