// .MCCLR. and the final clean-up of the dictionary.

#include "macro/dictionary/clear.h"

#include "macro/dictionary/control.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/retire.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/system.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

namespace {

// Definitions switched off above the current one of their keyword are
// reachable only through back links; they go too.
void drop_switched_off_above(Vq& vq, Definition* d) {
  for (Definition* up = d->back; up != nullptr;) {
    Definition* next = up->back;
    discard_definition(vq, up);
    up = next;
  }
}

int drop_chain_at(Vq& vq, Definition* d) {
  drop_switched_off_above(vq, d);
  DROPCHAIN(vq, d);
  return 0;
}

}  // namespace

Vertex* DROPCHAIN(Vq& vq, Vertex* v) {
  while (v != nullptr && !is_node(v)) {
    auto* d = static_cast<Definition*>(v);
    v = d->link;
    if (is_system_definition(d)) {
      DROPDEFAULTS(vq, d);
    } else {
      discard_definition(vq, d);
    }
  }
  return v;
}

void DROPCHAIN(Vq& vq, SecondaryFrame* r) {
  while (r != nullptr) {
    SecondaryFrame* next = r->link;
    discard_skip_record(vq, r);
    r = next;
  }
}

void CLEAR(Vq& vq, bool final) {
  Dictionary& dict = vq.dict;
  if (nothing_else_open(vq)) release_retired(vq);
  DROPCHAIN(vq, dict.off_skips);
  dict.off_skips = nullptr;
  DROPCHAIN(vq, dict.active_skips);
  dict.active_skips = nullptr;

  if (dict.first != nullptr) {
    WalkActions actions;
    actions.on_hanging = [&vq](Definition* d) { return drop_chain_at(vq, d); };
    actions.on_chain = actions.on_hanging;
    actions.after_node_if = [&vq](Node* n) {
      PUTNODE(vq, n);
      return 0;
    };
    actions.after_node_else = actions.after_node_if;
    WALK(vq, actions);
    for (int c = 0; c < 256; ++c) dict.first[c] = nullptr;
  }

  // A system directive that is not in the tree (its renaming or its reload
  // ran out of nodes) still loses its default values; none keeps links into
  // the emptied tree.
  for (Definition& d : dict.sys) {
    DROPDEFAULTS(vq, &d);
    d.link = nullptr;
    d.back = nullptr;
  }

  if (final) {
    release_retired(vq);
  } else {
    LOADSYSTEM(vq);
  }
}

}  // namespace vq
