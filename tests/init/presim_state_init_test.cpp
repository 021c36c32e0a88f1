/*
 * Checks that presim_state_init overwrites four records completely, by filling them with a nonzero
 * pattern first and comparing their bytes with zero afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "init.h"

namespace {

// True when every byte of the record is zero (all its doubles are +0.0).
template <class Record>
bool all_zero(const Record& r) {
  static const Record zero_bytes = [] {
    Record z;
    std::memset(static_cast<void*>(&z), 0, sizeof z);
    return z;
  }();
  // The comparison covers padding bytes as well, and a -0.0 would fail it.
  return std::memcmp(&r, &zero_bytes, sizeof r) == 0;
}

template <class Record>
void fill(Record& r) {
  std::memset(static_cast<void*>(&r), 0x5a, sizeof r);
}

}  // namespace

TEST(PresimStateInit, ZeroesEveryFieldOfTheFourRecords) {
  wstate ws;
  cstate cs;
  nstate ns;
  cinit ci;
  fill(ws);
  fill(cs);
  fill(ns);
  fill(ci);
  EXPECT_EQ(presim_state_init(ws, cs, ns, ci), 0);
  EXPECT_TRUE(all_zero(ws));
  EXPECT_TRUE(all_zero(cs));
  EXPECT_TRUE(all_zero(ns));
  EXPECT_TRUE(all_zero(ci));
}
