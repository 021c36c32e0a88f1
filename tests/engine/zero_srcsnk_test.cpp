/*
 * Checks the reset of the run totals by treating the state records as flat arrays of doubles. Each
 * record is filled with its own value, zero_srcsnk is called, and the fields are then read back by
 * position or passed through the balance checks.
 */
#include <gtest/gtest.h>

#include "src/engine/engine_internal.h"
#include "test_support.h"

namespace {
// Sets every double of a record to value.
template <typename Rec>
void fill(Rec& r, double value) {
  // Works only while the record holds nothing but doubles, as any other member would be
  // overwritten with their bytes.
  double* p = reinterpret_cast<double*>(&r);
  for (std::size_t i = 0; i < sizeof(Rec) / sizeof(double); ++i) p[i] = value;
}
}  // namespace

TEST(ZeroSrcsnk, RunTotalsGoToZeroAndPoolsStay) {
  cstate cs;
  nstate ns;
  wstate ws;
  struct summary summary;
  fill(cs, 2.0);
  fill(ns, 3.0);
  fill(ws, 4.0);
  fill(summary, 5.0);
  EXPECT_EQ(zero_srcsnk(cs, ns, ws, summary), 0);
  const double* c = reinterpret_cast<const double*>(&cs);
  // Positions follow declaration order, so moving or adding a field in the record shifts the limit
  // of 30.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(c[i], i < 30 ? 2.0 : 0.0) << "cs field " << i;
  const double* n = reinterpret_cast<const double*>(&ns);
  for (int i = 0; i < 35; ++i) EXPECT_EQ(n[i], i < 30 ? 3.0 : 0.0) << "ns field " << i;
  const double* w = reinterpret_cast<const double*>(&ws);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(w[i], i < 3 ? 4.0 : 0.0) << "ws field " << i;
  const double* s = reinterpret_cast<const double*>(&summary);
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(s[i], (i >= 9 && i <= 16) ? 0.0 : 5.0) << "summary field " << i;
}

TEST(ZeroSrcsnk, BalancesThenEqualMinusTheStorage) {
  pindor_test::Captured cap;
  cstate cs;
  nstate ns;
  wstate ws;
  struct summary summary;
  fill(cs, 0.5);
  fill(ns, 0.25);
  fill(ws, 8.0);
  zero_srcsnk(cs, ns, ws, summary);
  // Recorded on a first day, the balances are the negated storage.
  balance_state balance;
  EXPECT_EQ(check_water_balance(cap.sink, ws, 1, balance), 0);
  EXPECT_EQ(check_carbon_balance(cap.sink, cs, 1, balance), 0);
  EXPECT_EQ(check_nitrogen_balance(cap.sink, ns, 1, balance), 0);
  // Three water pools of 8.0 make 24, thirty carbon pools of 0.5 make 15 and thirty nitrogen pools
  // of 0.25 make 7.5; these values are exact in binary, so equality holds.
  EXPECT_EQ(balance.water, -24.0);
  EXPECT_EQ(balance.carbon, -15.0);
  EXPECT_EQ(balance.nitrogen, -7.5);
}
