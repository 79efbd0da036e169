#pragma once
// VQ's memory: the allocator that every heap block comes from, and the stack
// that holds everything belonging to open constructs.
//
// The stack is one last-in-first-out store of frames, laid from the high end
// of chunks downward.  Each frame is a header (the previous head of its list
// and the payload size) followed by its payload; five lists thread through
// the frames, each known by the payload position of its newest frame.  Frames
// of different lists interleave, but only the newest frame on the whole stack
// can be removed.
//
// Chunk layout (2040 bytes, more for a frame that needs it):
//   [0, 16)          reserved start: successor chunk, this chunk's tail record
//   ...              frames, growing downward
//   [size-24, size)  tail record, in frame form: link = previous chunk,
//                    payload = the stack top in the previous chunk
// Headers are 16 bytes and payloads take a multiple of 8 bytes of room, so
// every payload is aligned for pointers.

#include <cstddef>
#include <cstdint>

namespace vq {

struct Vq;

/// The five lists of the stack, in the order PURGE tests them.
enum StackList {
  kFoundKeywords = 0,        ///< FOUND KEYWORDS: record found + OUTPTR
  kActiveSecondaryKeywords,  ///< ACTIVE SECONDARY KEYWORDS: secondary frames
  kActualArguments,          ///< ACTUAL ARGUMENTS: argument texts and tables
  kScanningModes,            ///< SCANNING MODES: one mode byte each
  kMarkers,                  ///< MARKERS: counted texts
  kStackListCount
};

inline constexpr int kChunkSize = 2040;      ///< usual size of a stack chunk
inline constexpr int kFrameHeaderSize = 16;  ///< link pointer, 16-bit size
inline constexpr int kChunkReserved = 16;    ///< reserved start of a chunk
inline constexpr int kTailRecordSize = kFrameHeaderSize + 8;

/// The allocator's bookkeeping and the stack of five frame lists.
struct Memory {
  /// Test-only limit: when not negative, the bytes that ALLOC may still hand
  /// out; a request above it fails as if the heap refused it.  -1: no limit.
  long alloc_limit = -1;
  long live_blocks = 0;  ///< blocks from ALLOC not yet given to FREE

  uint8_t* chunk = nullptr;  ///< the chunk holding the stack top
  uint8_t* top = nullptr;    ///< header position of the newest frame
  uint8_t* base = nullptr;   ///< stack top after the base mode frame
  /// Chunks emptied by POP, linked through their reserved start.  They are
  /// released only at the next PUSH (or at release), so that frames just
  /// popped stay readable for a report.
  uint8_t* emptied = nullptr;
  uint8_t* heads[kStackListCount] =
      {};  ///< payload of each list's newest frame
};

/// Gets n bytes from the heap, every byte set to 'A'.  On failure (also for
/// n = 0 and for n of 64 KiB or more) writes "CAN'T ALLOCATE %u BYTES" to
/// standard error and returns none.
void* ALLOC(Vq& vq, std::size_t n);

/// Releases a block from ALLOC (none: nothing happens).
void FREE(Vq& vq, void* block);

/// Adds a frame of n payload bytes (rounded up to even) to list and makes it
/// the list's head.  Result: the payload (not cleared), or none after STACK
/// OVFL was reported.
uint8_t* PUSH(Vq& vq, StackList list, unsigned n);

/// Removes the head of list, which must be the newest frame on the stack;
/// otherwise writes STACK ERROR AT POP, reports INTERNAL and fails.
bool POP(Vq& vq, StackList list);

/// Releases the chunks that POP emptied (done by every PUSH too).
void release_emptied_chunks(Vq& vq);

/// Removes frames from the top until the frame whose payload is mark has gone
/// or the stack base is reached.  mark none: nothing happens.
void PURGE(Vq& vq, const uint8_t* mark);

/// The payload size recorded in a frame's header.
uint16_t frame_size(const uint8_t* payload);

/// The next older frame of the same list (its payload), or none.
uint8_t* frame_link(const uint8_t* payload);

/// The newest frame of list (its payload), or none.
inline uint8_t* list_head(const Memory& mem, StackList list) {
  return mem.heads[list];
}

/// The payload of the newest frame on the whole stack, or none.
uint8_t* newest_frame(const Memory& mem);

/// The current mode byte: the top of SCANNING MODES (0 with no frame).
uint8_t current_mode(const Vq& vq);

}  // namespace vq
