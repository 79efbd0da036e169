// Thousands of random enters, removals and switchings, checked after every
// step against the tree's invariants and a plain model of the chains, and
// LOOKUP against a brute-force longest-prefix search.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dict_support.h"
#include "macro/dictionary/tree.h"

namespace vq::testing {
namespace {

// The definitions of one keyword, oldest first, and which holds the slot.
struct ModelChain {
  // The definitions of one keyword, oldest first.
  std::vector<Definition*> defs;
  // Index into defs of the definition that lookup_match_switched_off must return.
  size_t occupant = 0;
};

// Applies random operations through DictTest and mirrors each one in model_, then checks the tree
// against the model after every step.
class RandomTree {
 public:
  explicit RandomTree(unsigned seed) : rng_(seed) {}

  void Run(int steps) {
    for (int step = 0; step < steps; ++step) {
      const int live = static_cast<int>(Live().size());
      const int roll = Uniform(0, 99);
      // Enters when nothing is live, or when roll is below 50 and fewer than 120 are live.
      // Otherwise roll 50 to 79 removes, 80 to 89 switches off and 90 to 99 switches on. For
      // example, with 120 live and roll 30, the step removes.
      if (live == 0 || (roll < 50 && live < 120)) {
        DoEnter();
      } else if (roll < 80) {
        DoRemove();
      } else if (roll < 90) {
        DoSwitchOff();
      } else {
        DoSwitchOn();
      }
      Check(step);
      if (::testing::Test::HasFailure()) return;
    }
    // Everything removed: every node is back in the pool.
    for (Definition* d : Live()) Remove(d);
    EXPECT_EQ(Shape(t_.vq()), "");
    EXPECT_EQ(PoolSize(t_.vq()),
              25 * static_cast<int>(t_.vq().dict.node_blocks.size()));
  }

 private:
  int Uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
  }

  std::string RandomKey() {
    static const char kBytes[] = {'A', 'B', 'C',    'Q',    'a',
                                  '.', 'O', '\xC1', '\xFE', '1'};
    // The length goes past 1 with odds of 2 in 3 at each step, up to 6, and in 1 case out of 31 it
    // is replaced by a long length of 7 to 127.
    int n = 1;
    while (n < 6 && Uniform(0, 2) != 0) ++n;
    if (Uniform(0, 30) == 0) n = Uniform(7, 127);
    std::string key;
    // Picks one of the ten bytes, which include '.', '1' and two bytes with the high bit set.
    for (int i = 0; i < n; ++i) key += kBytes[Uniform(0, sizeof kBytes - 1)];
    return key;
  }

  std::vector<Definition*> Live() {
    std::vector<Definition*> all;
    for (auto& [key, chain] : model_)
      all.insert(all.end(), chain.defs.begin(), chain.defs.end());
    return all;
  }

  std::string PickKey() {
    auto it = model_.begin();
    std::advance(it, Uniform(0, static_cast<int>(model_.size()) - 1));
    return it->first;
  }

  void DoEnter() {
    std::string key = RandomKey();
    // Often reuse a keyword to grow chains.
    if (!model_.empty() && Uniform(0, 3) == 0) key = PickKey();
    Definition* d = t_.Enter(key, std::to_string(next_tag_++));
    ModelChain& c = model_[key];
    // The new definition always becomes the occupant. If the old occupant is on, the new one goes
    // just above it. If it is off, the new one goes just below it. For example, with [A,B] and B
    // off, the chain becomes [A,D,B] and the occupant index stays 1, which is now D.
    if (c.defs.empty()) {
      c.defs.push_back(d);
      c.occupant = 0;
    } else if (c.defs[c.occupant]->active == 1) {
      c.defs.insert(c.defs.begin() + static_cast<long>(c.occupant) + 1, d);
      c.occupant += 1;
    } else {
      c.defs.insert(c.defs.begin() + static_cast<long>(c.occupant), d);
    }
  }

  void Remove(Definition* d) {
    const std::string key = KeyText(d);
    ModelChain& c = model_[key];
    const size_t i = static_cast<size_t>(
        std::find(c.defs.begin(), c.defs.end(), d) - c.defs.begin());
    // The older one takes the slot, or the newer one when there is no older.
    if (i < c.occupant || (i == c.occupant && i > 0)) c.occupant -= 1;
    c.defs.erase(c.defs.begin() + static_cast<long>(i));
    // Empty chains leave the model, so PickKey only returns live keywords.
    if (c.defs.empty()) model_.erase(key);
    t_.Drop(d);
  }

  void DoRemove() {
    std::vector<Definition*> all = Live();
    Remove(
        all[static_cast<size_t>(Uniform(0, static_cast<int>(all.size()) - 1))]);
  }

  void DoSwitchOff() {
    if (model_.empty()) return;
    ModelChain& c = model_[PickKey()];
    Definition* d = c.defs[c.occupant];
    // Only an occupant that is on can be switched off; the slot then passes to the next older
    // definition, and at index 0 the switched-off one keeps it.
    if (d->active != 1) return;
    SwitchOff(t_.vq(), d);
    if (c.occupant > 0) c.occupant -= 1;
  }

  void DoSwitchOn() {
    if (model_.empty()) return;
    ModelChain& c = model_[PickKey()];
    Definition* d = c.defs[c.occupant];
    size_t e = c.occupant;
    // An occupant that is off is switched on in place. Otherwise the next newer definition, which
    // must have been switched off earlier, is switched on and takes the slot. With no newer
    // definition the step does nothing.
    if (d->active == 1) {
      if (e + 1 == c.defs.size()) return;
      e += 1;
    }
    SwitchOn(t_.vq(), d, c.defs[e]);
    c.occupant = e;
  }

  // The longest keyword whose occupant is on and that begins text.
  Definition* BruteMatch(const std::string& text) {
    Definition* best = nullptr;
    for (auto& [key, chain] : model_) {
      Definition* occ = chain.defs[chain.occupant];
      if (occ->active != 1 || key.size() > text.size()) continue;
      if (text.compare(0, key.size(), key) != 0) continue;
      // strings[0] is the count byte of best's keyword, so it is compared with the key's length.
      if (best == nullptr || key.size() > best->strings[0]) best = occ;
    }
    return best;
  }

  std::string RandomText() {
    std::string text;
    // Three texts in four start from a live keyword, and a third of those are cut to a prefix of
    // at least one byte.
    if (!model_.empty() && Uniform(0, 3) != 0) {
      text = PickKey();
      if (Uniform(0, 2) == 0)
        text.resize(
            static_cast<size_t>(Uniform(1, static_cast<int>(text.size()))));
    }
    // Appends 0 to 4 random bytes, and at least one when the text is still empty, so the text is
    // never empty.
    const int extra = Uniform(text.empty() ? 1 : 0, 4);
    for (int i = 0; i < extra; ++i) text += RandomKey()[0];
    return text;
  }

  void Check(int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::set<const Definition*> in_tree;
    // The set of definitions found in the tree must equal the model's live set.
    ASSERT_EQ(CheckTree(t_.vq(), &in_tree), "");
    std::vector<Definition*> live = Live();
    ASSERT_EQ(in_tree, std::set<const Definition*>(live.begin(), live.end()));
    for (auto& [key, chain] : model_) {
      Definition* occ = lookup_match_switched_off(
          t_.vq(), reinterpret_cast<const uint8_t*>(key.data()), key.size());
      ASSERT_EQ(occ, chain.defs[chain.occupant]) << printable_text(
          reinterpret_cast<const uint8_t*>(key.data()), key.size());
      std::vector<Definition*> top_down(chain.defs.rbegin(), chain.defs.rend());
      // ChainOf lists the chain newest first, so the model's oldest-first order is reversed for
      // the comparison.
      ASSERT_EQ(ChainOf(occ), top_down);
    }
    for (int i = 0; i < 8; ++i) {
      const std::string text = RandomText();
      Definition* got = lookup_match(
          t_.vq(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
      ASSERT_EQ(got, BruteMatch(text)) << printable_text(
          reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
  }

  DictTest t_;
  std::mt19937 rng_;
  std::map<std::string, ModelChain> model_;
  int next_tag_ = 0;
};

TEST(TreeRandom, InvariantsAndLookupHoldAfterEveryStep) {
  // Runs 2000 steps with each of three fixed seeds and stops at the first seed that fails.
  for (unsigned seed : {1u, 2024u, 99991u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomTree(seed).Run(2000);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace vq::testing
