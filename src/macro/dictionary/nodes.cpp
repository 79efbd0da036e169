// The node pool, the first-character table, the walk over the whole tree,
// and the layout of definition blocks.

#include <new>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {
namespace {

// Nodes are carved from the heap this many at a time.
constexpr int kNodesPerBlock = 25;

// The packed strings are followed by pointers: round their room up.
size_t aligned_strings(size_t strings_bytes) {
  const size_t a = alignof(ParamEntry);
  return (strings_bytes + a - 1) / a * a;
}

int visit(Vertex* x, const WalkActions& act) {
  if (x == nullptr) return 0;
  if (!is_node(x))
    return act.on_chain ? act.on_chain(static_cast<Definition*>(x)) : 0;
  Node* node = static_cast<Node*>(x);
  if (act.on_node) act.on_node(node);
  int r = 0;
  if (node->rep != nullptr && node->rep->strings[0] == node->depth &&
      act.on_hanging) {
    r = act.on_hanging(node->rep);
  }
  for (Vertex* child : node->children) r |= visit(child, act);
  const auto& after = r != 0 ? act.after_node_if : act.after_node_else;
  return after ? after(node) : 0;
}

}  // namespace

Node* GETNODE(Vq& vq, Node* parent, int depth, Definition* rep) {
  Dictionary& dict = vq.dict;
  if (dict.pool == nullptr) {
    void* block = nullptr;
    int got = kNodesPerBlock;
    for (; got > 0; --got) {
      block = ALLOC(vq, static_cast<size_t>(got) * sizeof(Node));
      if (block != nullptr) break;
    }
    if (block == nullptr) {
      REPORT(vq, Diagnostic::kTreeOvfl);
      return nullptr;
    }
    dict.node_blocks.push_back(block);
    Node* nodes = static_cast<Node*>(block);
    // The first node of the block ends up first in the pool.
    for (int i = got - 1; i >= 0; --i) {
      Node* fresh = new (&nodes[i]) Node();
      fresh->flags = kNodeFlags;
      PUTNODE(vq, fresh);
    }
  }
  Node* node = dict.pool;
  dict.pool = node->parent();
  node->set_parent(parent);
  node->flags = kNodeFlags;
  node->depth = static_cast<uint8_t>(depth);
  node->count = 1;
  node->rep = rep;
  for (Vertex*& child : node->children) child = nullptr;
  return node;
}

void PUTNODE(Vq& vq, Node* node) {
  // A free node keeps no representative: the definition it named may be freed.
  node->rep = nullptr;
  node->set_parent(vq.dict.pool);
  vq.dict.pool = node;
}

void WALK(Vq& vq, const WalkActions& actions) {
  if (vq.dict.first == nullptr) return;
  for (int c = 0; c < 256; ++c) visit(vq.dict.first[c], actions);
}

bool alloc_first_table(Vq& vq) {
  void* block = ALLOC(vq, 256 * sizeof(Vertex*));
  if (block == nullptr) return false;
  vq.dict.first = static_cast<Vertex**>(block);
  for (int c = 0; c < 256; ++c) vq.dict.first[c] = nullptr;
  return true;
}

void release_tree(Vq& vq) {
  Dictionary& dict = vq.dict;
  FREE(vq, dict.first);
  dict.first = nullptr;
  for (void* block : dict.node_blocks) FREE(vq, block);
  dict.node_blocks.clear();
  dict.pool = nullptr;
}

size_t definition_size(size_t strings_bytes, int nparams, size_t tail_bytes) {
  return sizeof(Definition) + aligned_strings(strings_bytes) +
         static_cast<size_t>(nparams) * sizeof(ParamEntry) + tail_bytes;
}

Definition* init_definition(void* block, size_t strings_bytes, int nparams,
                            bool with_table) {
  Definition* d = new (block) Definition();
  uint8_t* after = static_cast<uint8_t*>(block) + sizeof(Definition);
  d->strings = after;
  d->nparams = static_cast<uint8_t>(nparams);
  if (with_table) {
    d->params =
        reinterpret_cast<ParamEntry*>(after + aligned_strings(strings_bytes));
    for (int i = 0; i < nparams; ++i) new (&d->params[i]) ParamEntry();
  }
  return d;
}

}  // namespace vq
