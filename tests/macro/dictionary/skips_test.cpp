// The active skip list: priority order, the end record, start-character sets.

#include "macro/dictionary/skips.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dict_support.h"
#include "macro/dictionary/system.h"

namespace vq::testing {
namespace {

// Skip records made here, with their keywords.
class Skips {
 public:
  Skips() { LOADSYSTEM(t_.vq()); }

  Vq& vq() { return t_.vq(); }

  SkipRecord* Make(int prio, const std::string& key) {
    std::string& k = keys_.emplace_back(1, static_cast<char>(key.size()));
    k += key;
    SkipRecord& r = records_.emplace_back();
    r.flags = kSecondaryFlag | kSkipFlag | kLiteralFlag;
    r.count = static_cast<uint8_t>(prio);
    r.keyword = reinterpret_cast<const uint8_t*>(k.data());
    return &r;
  }

  SkipRecord* Insert(int prio, const std::string& key) {
    SkipRecord* r = Make(prio, key);
    SKIPINSERT(vq(), r);
    return r;
  }

  // "prio:keyword{start bytes}" for each record, head first.
  static std::string Text(const SkipRecord* head) {
    std::string out;
    for (const SkipRecord* r = head; r != nullptr; r = r->link) {
      if (!out.empty()) out += " ";
      out += std::to_string(r->count) + ":" +
             printable_text(r->keyword + 1, r->keyword[0]) + "{";
      for (int c = 0; c < 256; ++c) {
        if (has_start(r, static_cast<uint8_t>(c))) out += static_cast<char>(c);
      }
      out += "}";
    }
    return out;
  }

  std::string Active() { return Text(vq().dict.active_skips); }

  // Every record's set holds exactly the first bytes of its own keyword and
  // of the keywords after it.
  static std::string SetFaults(const SkipRecord* head) {
    std::string faults;
    for (const SkipRecord* r = head; r != nullptr; r = r->link) {
      std::string want(32, '\0');
      for (const SkipRecord* s = r; s != nullptr; s = s->link) {
        const uint8_t c = s->keyword[1];
        want[c / 8] = static_cast<char>(want[c / 8] | (1 << (c % 8)));
      }
      if (std::string(reinterpret_cast<const char*>(r->starts), 32) != want) {
        faults += printable_text(r->keyword + 1, r->keyword[0]) + " ";
      }
      if (r->empties != 0) faults += "empties ";
    }
    return faults;
  }

 private:
  DictTest t_;
  std::deque<std::string> keys_;
  std::deque<SkipRecord> records_;
};

TEST(SkipInsert, OrdersByPriorityWithTheEndRecordLast) {
  Skips s;
  EXPECT_EQ(s.Active(), "255:.MCBRK.{.}");
  s.Insert(5, "[[");
  s.Insert(1, "<<");
  EXPECT_EQ(s.Active(), "1:<<{.<[} 5:[[{.[} 255:.MCBRK.{.}");
  // Priority 3 goes between 1 and 5; the record of priority 1 learns '{'.
  s.Insert(3, "{{");
  EXPECT_EQ(s.Active(), "1:<<{.<[{} 3:{{{.[{} 5:[[{.[} 255:.MCBRK.{.}");
  // A new record goes before those of equal priority, and 255 before the end.
  s.Insert(3, "((");
  s.Insert(255, "zz");
  EXPECT_EQ(s.Active(),
            "1:<<{(.<[z{} 3:(({(.[z{} 3:{{{.[z{} 5:[[{.[z} 255:zz{.z} "
            "255:.MCBRK.{.}");
  // Also before the head when it has the same priority.
  s.Insert(1, "!!");
  EXPECT_EQ(s.Active(),
            "1:!!{!(.<[z{} 1:<<{(.<[z{} 3:(({(.[z{} 3:{{{.[z{} 5:[[{.[z} "
            "255:zz{.z} 255:.MCBRK.{.}");
  EXPECT_EQ(Skips::SetFaults(s.vq().dict.active_skips), "");
}

struct UnlinkCase {
  std::vector<std::pair<int, std::string>> records;
  std::string unlink;  // keyword of the record taken out
  std::string after;   // the list afterwards
};

TEST(SkipUnlink, StartBytesLeaveOnlyWhereNoLaterKeywordNeedsThem) {
  const UnlinkCase cases[] = {
      // The byte leaves the records before, none of which uses it.
      {{{1, "xa"}, {3, "<b"}, {5, "yy"}},
       "<b",
       "1:xa{.xy} 5:yy{.y} 255:.MCBRK.{.}"},
      // A record before it begins with '<' itself: it keeps the byte.
      {{{1, "<a"}, {3, "<b"}, {5, "yy"}},
       "<b",
       "1:<a{.<y} 5:yy{.y} 255:.MCBRK.{.}"},
      // Only the records after the last own user lose the byte.
      {{{1, "<a"}, {2, "zz"}, {3, "<b"}, {5, "yy"}},
       "<b",
       "1:<a{.<yz} 2:zz{.yz} 5:yy{.y} 255:.MCBRK.{.}"},
      // A later record still begins with '<': nothing changes.
      {{{1, "xx"}, {3, "<b"}, {5, "<c"}},
       "<b",
       "1:xx{.<x} 5:<c{.<} 255:.MCBRK.{.}"},
      // The head goes alone.
      {{{1, "<a"}, {3, "yy"}}, "<a", "3:yy{.y} 255:.MCBRK.{.}"},
      // The end record keeps '.', and so does everything before it.
      {{{1, "xx"}, {2, ".X"}}, ".X", "1:xx{.x} 255:.MCBRK.{.}"},
  };
  for (const UnlinkCase& c : cases) {
    SCOPED_TRACE(c.after);
    Skips s;
    SkipRecord* target = nullptr;
    for (const auto& [prio, key] : c.records) {
      SkipRecord* r = s.Insert(prio, key);
      if (key == c.unlink) target = r;
    }
    SKIPUNLINK(target, &s.vq().dict.active_skips);
    EXPECT_EQ(s.Active(), c.after);
    EXPECT_EQ(Skips::SetFaults(s.vq().dict.active_skips), "");
  }
}

TEST(SkipUnlink, MovingBetweenListsAndRecordsNotInTheList) {
  Skips s;
  SkipRecord* a = s.Insert(1, "<<");
  SkipRecord* b = s.Insert(2, "<<<");
  const std::string before = s.Active();
  // Not in the switched-off list: nothing happens to either list.
  SKIPUNLINK(a, &s.vq().dict.off_skips);
  EXPECT_EQ(s.vq().dict.off_skips, nullptr);
  EXPECT_EQ(s.Active(), before);

  // Switched off: out of the active list, pushed on the switched-off one.
  SKIPUNLINK(b, &s.vq().dict.active_skips);
  b->link = s.vq().dict.off_skips;
  s.vq().dict.off_skips = b;
  EXPECT_EQ(s.Active(), "1:<<{.<} 255:.MCBRK.{.}");
  // Switched on again: back in its priority place.
  SKIPUNLINK(b, &s.vq().dict.off_skips);
  EXPECT_EQ(s.vq().dict.off_skips, nullptr);
  SKIPINSERT(s.vq(), b);
  EXPECT_EQ(s.Active(), before);
}

TEST(SkipFind, MatchesWholeKeywordsOnly) {
  Skips s;
  SkipRecord* longer = s.Insert(1, "<<<");
  SkipRecord* exact = s.Insert(2, "<<");
  auto find = [&](const std::string& text) {
    return find_skip_record(s.vq().dict.active_skips,
                            reinterpret_cast<const uint8_t*>(text.data()),
                            text.size());
  };
  EXPECT_EQ(find("<<"), exact);
  EXPECT_EQ(find("<<<"), longer);
  EXPECT_EQ(find("<"), nullptr);
  EXPECT_EQ(find("<<<<"), nullptr);
  EXPECT_EQ(find(".MCBRK."), &s.vq().dict.end_record);
}

}  // namespace
}  // namespace vq::testing
