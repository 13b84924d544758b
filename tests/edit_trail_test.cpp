// The edit trail against a plain model: the text as a list of the ids of the characters read
// (-1 for those written since), edited at random in the ways steps edit (walks forwards,
// walks backwards, edits over what was just written, and edits anywhere), with every place
// asked after each edit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "convert/reading/edit_trail.h"

namespace {

struct Plain {
  std::vector<long> ids;  // per character now: its place in the text read, or -1
  long Start(long p) const {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] >= p) return static_cast<long>(i);
    return static_cast<long>(ids.size());
  }
  long End(long p) const {
    for (size_t i = ids.size(); i-- > 0;)
      if (ids[i] >= 0 && ids[i] < p) return static_cast<long>(i) + 1;
    return 0;
  }
  bool Intact(long s, long e) const {
    long at = Start(s);
    for (long k = 0; k < e - s; ++k)
      if (at + k >= static_cast<long>(ids.size()) || ids[static_cast<size_t>(at + k)] != s + k)
        return false;
    return true;
  }
  void Edit(long c, long removed, long inserted) {
    ids.erase(ids.begin() + c, ids.begin() + c + removed);
    ids.insert(ids.begin() + c, static_cast<size_t>(inserted), -1L);
  }
};

void ExpectSame(const Plain& plain, const convert::EditTrail& trail, long n, int step) {
  for (long p = 0; p <= n; ++p) {
    ASSERT_EQ(trail.Start(p), plain.Start(p)) << "Start(" << p << ") after edit " << step;
    ASSERT_EQ(trail.End(p), plain.End(p)) << "End(" << p << ") after edit " << step;
  }
  for (long s = 0; s < n; s += 3)
    for (long e = s + 1; e <= std::min(n, s + 4); ++e)
      ASSERT_EQ(trail.Intact(s, e), plain.Intact(s, e)) << s << "-" << e << " after " << step;
}

TEST(EditTrail, FollowsEditsAsAPlainTextWould) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const long n = 40;
    Plain plain;
    for (long i = 0; i < n; ++i) plain.ids.push_back(i);
    convert::EditTrail trail(n);
    long cursor = 0;
    int mode = 0;
    for (int step = 0; step < 60; ++step) {
      if (step % 12 == 0) mode = static_cast<int>(rng() % 4);
      long len = static_cast<long>(plain.ids.size());
      long c;
      switch (mode) {
        case 0:  // forwards
          c = std::min(len, cursor + static_cast<long>(rng() % 4));
          break;
        case 1:  // backwards
          c = std::max(0L, std::min(len, cursor) - static_cast<long>(rng() % 5));
          break;
        case 2:  // over the last edit
          c = std::min(len, cursor);
          break;
        default:
          c = static_cast<long>(rng() % static_cast<unsigned>(len + 1));
      }
      long removed = std::min(len - c, static_cast<long>(rng() % 4));
      long inserted = static_cast<long>(rng() % 3);
      plain.Edit(c, removed, inserted);
      trail.Edited(c, removed, inserted);
      cursor = mode == 1 ? c : c + inserted;
      ExpectSame(plain, trail, n, step);
      if (HasFatalFailure()) {
        ADD_FAILURE() << "seed " << seed;
        return;
      }
    }
  }
}

}  // namespace
