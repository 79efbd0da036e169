#pragma once
// Helpers for the dictionary tests: definitions made directly (no directive),
// a compact printed form of the tree, and a full check of its invariants.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "macro/base/memory.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq::testing {

/// A run's state with an empty keyword tree and errors going to temporary
/// files that the test can read back.  Frees what the test made at the end.
class DictTest {
 public:
  DictTest() : vq_(std::make_unique<Vq>()) {
    vq_->front.std_err = VqFile{std::tmpfile(), false, true};
    vq_->front.error_file = VqFile{std::tmpfile(), false, true};
    vq_->front.dump_threshold = 99;
    vq_->front.context_threshold = 99;
    vq_->front.marker_threshold = 99;
    alloc_first_table(*vq_);
  }
  ~DictTest() {
    for (Definition* d : made_) FREE(*vq_, d);
    release_tree(*vq_);
    vq_close(vq_->front.std_err);
    vq_close(vq_->front.error_file);
  }
  DictTest(const DictTest&) = delete;
  DictTest& operator=(const DictTest&) = delete;

  Vq& vq() { return *vq_; }

  /// A macro definition without parameters whose keyword is key; its closer
  /// holds tag, which the printed form shows for chains.
  Definition* Make(const std::string& key, const std::string& tag = "") {
    const size_t strings = 4 + key.size() + tag.size();
    void* block = ALLOC(*vq_, definition_size(strings, 0, 1));
    Definition* d = init_definition(block, strings, 0, true);
    uint8_t* at = d->strings;
    for (const std::string* s : {&key, &kEmpty, &kEmpty, &tag}) {
      *at++ = static_cast<uint8_t>(s->size());
      for (char c : *s) *at++ = static_cast<uint8_t>(c);
    }
    body_of(d)[0] = kBodyEnd;
    made_.push_back(d);
    return d;
  }

  /// Makes and enters a definition; fails the test when ENTER fails.
  Definition* Enter(const std::string& key, const std::string& tag = "") {
    Definition* d = Make(key, tag);
    EXPECT_TRUE(ENTER(*vq_, d)) << key;
    return d;
  }

  /// Removes d from the tree and frees it.
  void Drop(Definition* d) {
    REMOVE(*vq_, d);
    made_.erase(std::find(made_.begin(), made_.end(), d));
    FREE(*vq_, d);
  }

  /// Everything written to standard error and to the error file so far.
  std::string StdErr() { return Slurp(vq_->front.std_err); }
  std::string ErrorFile() { return Slurp(vq_->front.error_file); }

 private:
  static std::string Slurp(VqFile& f) {
    std::string out;
    std::fflush(f.fp);
    std::rewind(f.fp);
    for (int c; (c = std::fgetc(f.fp)) != EOF;) out += static_cast<char>(c);
    return out;
  }
  static inline const std::string kEmpty;
  std::unique_ptr<Vq> vq_;
  std::vector<Definition*> made_;
};

/// The keyword of a definition as text.
inline std::string KeyText(const Definition* d) {
  return std::string(reinterpret_cast<const char*>(d->strings + 1),
                     d->strings[0]);
}

/// The tag a test gave a definition (its closer).
inline std::string TagOf(const Definition* d) {
  const uint8_t* t = def_string(d, kCloser);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

/// The definitions of d's chain from the top (newest switched-off) down.
inline std::vector<Definition*> ChainOf(Definition* d) {
  while (d->back != nullptr) d = d->back;
  std::vector<Definition*> chain;
  for (Vertex* v = d; v != nullptr && !is_node(v); v = v->link) {
    chain.push_back(static_cast<Definition*>(v));
  }
  return chain;
}

/// A keyword for a failure message or a shape: printable bytes as they are,
/// others as \xHH.
inline std::string printable_text(const uint8_t* s, size_t n) {
  std::string out;
  char hex[8];
  for (size_t i = 0; i < n; ++i) {
    if (s[i] > 0x20 && s[i] < 0x7F) {
      out += static_cast<char>(s[i]);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", s[i]);
      out += hex;
    }
  }
  return out;
}

inline std::string ChainText(Definition* occupant) {
  std::string out = printable_text(occupant->strings + 1, occupant->strings[0]);
  std::vector<Definition*> chain = ChainOf(occupant);
  if (chain.size() > 1 || occupant->active != 1) {
    out += "(";
    for (size_t i = 0; i < chain.size(); ++i) {
      if (i > 0) out += ",";
      out += TagOf(chain[i]);
      if (chain[i]->active != 1) out += "-";
      if (chain[i] == occupant) out += "*";
    }
    out += ")";
  }
  return out;
}

inline std::string VertexText(Vertex* v) {
  if (!is_node(v)) return ChainText(static_cast<Definition*>(v));
  Node* n = static_cast<Node*>(v);
  std::string out = "[" + std::to_string(n->depth) +
                    (n->low_nibble() ? "l" : "h") + std::to_string(n->count);
  if (n->rep == nullptr) {
    out += " r=null";
  } else if (n->rep->strings[0] == n->depth) {
    out += " =" + ChainText(n->rep);
  } else {
    out += " r=" + KeyText(n->rep);
  }
  for (int i = 0; i < 16; ++i) {
    if (n->children[i] == nullptr) continue;
    out += " ";
    out += "0123456789abcdef"[i];
    out += ":" + VertexText(n->children[i]);
  }
  return out + "]";
}

/// The tree as text: "c:vertex" per first-character entry, joined by "; ".
/// A chain prints as its keyword, followed by "(tag,...)" top to bottom when it
/// holds more than one definition or a switched-off one ('-' off, '*' the
/// slot's occupant).  A node prints as "[<depth><h|l><count> ...]" with
/// "=chain" for a hanging chain, else "r=KEY" for its representative, and
/// "i:vertex" (hexadecimal nibble) for each child.
inline std::string Shape(Vq& vq) {
  std::string out;
  for (int c = 0; c < 256; ++c) {
    Vertex* v = vq.dict.first[c];
    if (v == nullptr) continue;
    if (!out.empty()) out += "; ";
    const uint8_t byte = static_cast<uint8_t>(c);
    out += printable_text(&byte, 1) + ":" + VertexText(v);
  }
  return out;
}

/// Number of nodes in the pool.
inline int PoolSize(Vq& vq) {
  int n = 0;
  for (Node* p = vq.dict.pool; p != nullptr; p = p->parent()) ++n;
  return n;
}

namespace internal {

struct Checker {
  std::string faults;
  std::set<const Definition*> all;
  std::set<const Node*> nodes;

  void Fault(const std::string& what) { faults += what + "\n"; }

  // Checks the chain whose slot holds occupant and that sits under parent;
  // adds its definitions to below.
  void Chain(Definition* occ, Node* parent,
             std::vector<const Definition*>* below) {
    std::vector<Definition*> chain = ChainOf(occ);
    const std::string key = KeyText(occ);
    bool above = true;
    bool any_on = false;
    for (size_t i = 0; i < chain.size(); ++i) {
      Definition* d = chain[i];
      if (KeyText(d) != key) Fault("chain of " + key + " holds " + KeyText(d));
      if (i == 0 && d->back != nullptr) Fault("top of " + key + " has back");
      if (i + 1 < chain.size() && chain[i + 1]->back != d)
        Fault("back link broken in " + key);
      if (i + 1 == chain.size() && d->link != parent)
        Fault("bottom of " + key + " not linked to its node");
      if (d == occ) above = false;
      if (above && d->active != 0)
        Fault("switched-on definition above the occupant of " + key);
      if (d->active == 1) any_on = true;
      if (!all.insert(d).second) Fault("definition met twice: " + key);
      below->push_back(d);
    }
    if (above) Fault("occupant not in its chain: " + key);
    if (occ->active != 1 && any_on)
      Fault("occupant of " + key + " off while another is on");
  }

  // Checks the vertex in a slot under parent; adds its definitions to below.
  void Vertex_(vq::Vertex* v, Node* parent,
               std::vector<const Definition*>* below) {
    if (!is_node(v)) {
      Chain(static_cast<Definition*>(v), parent, below);
      return;
    }
    Node* n = static_cast<Node*>(v);
    const std::string where = "node at depth " + std::to_string(n->depth);
    if (!nodes.insert(n).second) Fault(where + " met twice");
    if (n->parent() != parent) Fault(where + ": wrong parent");
    if ((n->flags & 0x7F) != kNodeFlags) Fault(where + ": bad flags");
    if (n->depth < 1) Fault(where + ": depth 0");
    if (parent != nullptr && !(n->depth > parent->depth ||
                               (n->depth == parent->depth &&
                                !parent->low_nibble() && n->low_nibble()))) {
      Fault(where + ": not below its parent's depth");
    }
    if (n->rep == nullptr) {
      Fault(where + ": no representative");
      return;
    }
    const std::string rkey = KeyText(n->rep);
    const size_t d = n->depth;
    std::vector<const Definition*> mine;
    int entries = 0;
    const bool hanging = rkey.size() == d;
    if (hanging) {
      if (n->low_nibble()) Fault(where + ": chain hangs on a low-nibble node");
      Chain(n->rep, n, &mine);
      ++entries;
    }
    if (rkey.size() < d || (n->low_nibble() && rkey.size() == d))
      Fault(where + ": representative too short");
    for (int i = 0; i < 16; ++i) {
      if (n->children[i] == nullptr) continue;
      ++entries;
      std::vector<const Definition*> sub;
      Vertex_(n->children[i], n, &sub);
      for (const Definition* s : sub) {
        const std::string k = KeyText(s);
        if (k.size() <= d) {
          Fault(where + ": child key " + k + " too short");
          continue;
        }
        const uint8_t b = static_cast<uint8_t>(k[d]);
        const int nib = n->low_nibble() ? (b & 15) : (b >> 4);
        if (nib != i) Fault(where + ": key " + k + " under the wrong nibble");
        if (n->low_nibble() &&
            (b >> 4) != (static_cast<uint8_t>(rkey[d]) >> 4)) {
          Fault(where + ": key " + k + " has the wrong high nibble");
        }
      }
      mine.insert(mine.end(), sub.begin(), sub.end());
    }
    if (entries < 2) Fault(where + ": fewer than two entries");
    if (n->count != mine.size()) {
      Fault(where + ": count " + std::to_string(n->count) + " for " +
            std::to_string(mine.size()));
    }
    bool rep_below = false;
    for (const Definition* s : mine) {
      const std::string k = KeyText(s);
      if (k.compare(0, d, rkey, 0, d) != 0)
        Fault(where + ": key " + k + " does not share " + rkey);
      if (k.size() == d && !hanging)
        Fault(where + ": key " + k + " ends here but does not hang");
      if (s == n->rep) rep_below = true;
    }
    if (!rep_below) Fault(where + ": representative " + rkey + " not below it");
    below->insert(below->end(), mine.begin(), mine.end());
  }
};

}  // namespace internal

/// Checks every invariant of the tree and the pool; returns the faults found
/// (empty when sound).  Also collects the definitions in the tree.
inline std::string CheckTree(Vq& vq,
                             std::set<const Definition*>* defs = nullptr) {
  internal::Checker ck;
  for (int c = 0; c < 256; ++c) {
    Vertex* v = vq.dict.first[c];
    if (v == nullptr) continue;
    std::vector<const Definition*> sub;
    ck.Vertex_(v, nullptr, &sub);
    for (const Definition* s : sub) {
      if (s->strings[0] == 0 || s->strings[1] != c)
        ck.Fault("key " + KeyText(s) + " under the wrong first byte");
    }
  }
  for (Node* p = vq.dict.pool; p != nullptr; p = p->parent()) {
    if (ck.nodes.count(p) != 0) ck.Fault("a pool node is in the tree");
  }
  if (defs != nullptr) *defs = ck.all;
  return ck.faults;
}

/// Switches the current definition d off: the older one below takes its slot.
inline void SwitchOff(Vq& vq, Definition* d) {
  d->active = 0;
  if (d->link != nullptr && !is_node(d->link))
    take_slot(vq, d, static_cast<Definition*>(d->link));
}

/// Switches e on; when it is not the current definition it takes the slot.
inline void SwitchOn(Vq& vq, Definition* current, Definition* e) {
  e->active = 1;
  if (e != current) take_slot(vq, current, e);
}

}  // namespace vq::testing
