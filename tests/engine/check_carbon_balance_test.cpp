/*
 * Carries a carbon state through 100 days of random fluxes that are all booked, checking daily
 * that sources minus sinks minus storage stays put, then adds carbon without a source and expects
 * a report on standard output.
 */
#include <gtest/gtest.h>

#include <random>

#include "pindor_routines.h"

TEST(CheckCarbonBalance, RandomBookedFluxesKeepTheBalance) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> amount(0.0, 1e-3);
  cstate cs;
  // Index access assumes pools at 0 to 29 and sinks at 32 to 49, so these loops depend on the
  // field order of cstate.
  double* c = reinterpret_cast<double*>(&cs);
  for (int i = 0; i < 30; ++i) c[i] = 0.5;
  balance_state balance;
  ASSERT_EQ(check_carbon_balance(cs, 1, balance), 0);
  for (int day = 0; day < 100; ++day) {
    const double sun = amount(rng), shade = amount(rng);
    cs.psnsun_src += sun;
    cs.psnshade_src += shade;
    cs.cpool += sun + shade;
    for (int sink = 32; sink < 50; ++sink) {  // every sink from leaf_mr_snk to fire_snk
      const double a = amount(rng) * 0.01;
      const int pool = static_cast<int>(rng() % 30);
      // Pool loss and sink gain are equal, which keeps the balance constant.
      c[pool] -= a;
      c[sink] += a;
    }
    const int from = static_cast<int>(rng() % 30), to = static_cast<int>(rng() % 30);
    const double moved = amount(rng);
    c[from] -= moved;
    c[to] += moved;
    // Stops at the first bad day, since the failing call would already have replaced the
    // reference.
    ASSERT_EQ(check_carbon_balance(cs, 0, balance), 0) << day;
  }
  // An unbooked 1e-6 kgC m-2 added to the leaves fails with that difference.
  const double before = balance.carbon;
  cs.leafc += 1e-6;
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_carbon_balance(cs, 0, balance), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("FATAL ERRROR: carbon balance error:\n", 0), 0u);
  EXPECT_NEAR(before - balance.carbon, 1e-6, 1e-12);
}

TEST(CheckCarbonBalance, TinyUnbookedAmountWithinToleranceAfterTheFirstDay) {
  cstate cs;
  balance_state balance;
  check_carbon_balance(cs, 1, balance);
  cs.soil4c += 1e-8;
  EXPECT_EQ(check_carbon_balance(cs, 0, balance), 0);
}
