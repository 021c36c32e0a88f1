/*
 * Checks that mass is conserved from one day to the next, with the failure reports collected in a
 * captured sink. A balance is sources minus sinks minus storage, and the check fails when it moves
 * from the previous day's value by more than a tolerance. The water, carbon and nitrogen tests
 * first record a reference with the first-day flag, then change the state by amounts that cancel
 * out, and in most cases end with an amount that no source explains. The order of calls matters,
 * because a call replaces the stored balance that the next one compares with, even when it fails.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "src/engine/engine_internal.h"
#include "test_support.h"

TEST(CheckBalance, FirstDayOnlyRecordsHoweverLarge) {
  pindor_test::Captured cap;
  double previous = 0.0;
  // With the first-day flag at 1 the step from 0.0 to 1e6 is not compared with the tolerance, only
  // stored.
  EXPECT_EQ(check_balance(cap.sink, "Water", 1e6, 0.0, 0.0, 0.0001, 1, &previous), 0);
  EXPECT_EQ(previous, 1e6);
  // The same inputs give 1e6 again, so the ordinary comparison sees a difference of 0.
  EXPECT_EQ(check_balance(cap.sink, "Water", 1e6, 0.0, 0.0, 0.0001, 0, &previous), 0);
}

TEST(CheckBalance, ToleranceIsInclusive) {
  pindor_test::Captured cap;
  double previous = 0.0;
  EXPECT_EQ(check_balance(cap.sink, "Water", 0.0, 0.0, 0.0, 0.0001, 1, &previous), 0);
  // Storage counts negatively: the balance goes from 0 to -0.0001, a change equal to the
  // tolerance, which still passes.
  EXPECT_EQ(check_balance(cap.sink, "Water", 0.0, 0.0, 0.0001, 0.0001, 0, &previous),
            0);  // exactly
  cap.sink.messages.clear();
  // The stored balance is now -0.0001 and the new one is -0.00030001, a change of about twice the
  // tolerance.
  EXPECT_EQ(check_balance(cap.sink, "Water", 0.0, 0.0, 0.0001 + 0.00020001, 0.0001, 0, &previous),
            1);
  cap.sink.messages.clear();
}

TEST(CheckBalance, FailureReportsNineLinesAndStillReplacesThePreviousBalance) {
  double previous = -2.5;
  pindor_test::Captured cap;
  // The balance is 1.0 - 0.25 - 3.5 = -2.75, which is 0.25 away from -2.5. All these values are
  // exact in binary, so the stored result can be compared without a margin.
  EXPECT_EQ(check_balance(cap.sink, "carbon", 1.0, 0.25, 3.5, 1e-8, 0, &previous), 1);
  EXPECT_EQ(cap.sink.messages,
            "FATAL ERRROR: carbon balance error:\n"
            "Balance from previous day = -2.500000\n"
            "Balance from current day  = -2.750000\n"
            "Difference (previous - current) = 0.250000\n"
            "Components of current balance:\n"
            "Sources (summed over entire run)  = 1.000000\n"
            "Sinks   (summed over entire run)  = 0.250000\n"
            "Storage (current state variables) = 3.500000\n"
            "Exiting...\n");
  EXPECT_EQ(previous, -2.75);
}

TEST(CheckBalance, NotFiniteFailsOnAnyDay) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double storage;
    int first_balance;
  };
  // Both flag values appear because a NaN or infinite balance has to fail even on the first day,
  // when no difference is tested.
  const Case cases[] = {{nan, 0}, {nan, 1}, {inf, 0}, {-inf, 1}};
  for (const Case& c : cases) {
    double previous = 0.0;
    pindor_test::Captured cap;
    EXPECT_EQ(
        check_balance(cap.sink, "nitrogen", 0.0, 0.0, c.storage, 1e-8, c.first_balance, &previous),
        1);
    const std::string out = cap.sink.messages;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("FATAL ERRROR: nitrogen balance error:\n", 0), 0u);
    EXPECT_NE(out.find("Exiting...\n"), std::string::npos);
  }
  // A day after a non-finite one cannot pass either.
  double previous = nan;
  pindor_test::Captured cap;
  // The difference from a NaN is NaN, and ordering comparisons with NaN are false. A check that
  // only asked whether the difference exceeds the tolerance would let this day pass.
  EXPECT_EQ(check_balance(cap.sink, "Water", 0.0, 0.0, 1.0, 0.0001, 0, &previous), 1);
  cap.sink.messages.clear();
}

TEST(CheckWaterBalance, BookedTransfersPassAndAnUnbookedAmountFails) {
  pindor_test::Captured cap;
  wstate ws;
  ws.soilwater = 150.0;
  ws.snowpack = 10.0;
  balance_state balance;
  EXPECT_EQ(check_water_balance(cap.sink, ws, 1, balance), 0);
  // Without sources or sinks the balance is minus the storage, -(150 + 10).
  EXPECT_EQ(balance.water, -160.0);
  // Rain in, every way out booked.
  ws.prcp_src += 12.0;
  // The soil gains the rain less the five units booked as sinks, and the unit on the canopy comes
  // from the snowpack. Storage rises by 7 to 167, so the balance stays 12 - 5 - 167 = -160.
  ws.soilwater += 12.0 - 5.0;
  ws.trans_snk += 1.0;
  ws.canopyevap_snk += 1.0;
  ws.snowsubl_snk += 1.0;
  ws.soilevap_snk += 1.0;
  ws.outflow_snk += 1.0;
  ws.canopyw = 1.0;
  ws.snowpack -= 1.0;
  EXPECT_EQ(check_water_balance(cap.sink, ws, 0, balance), 0);
  // 0.5 kg m-2 appears in the soil with no source.
  ws.soilwater += 0.5;
  cap.sink.messages.clear();
  EXPECT_EQ(check_water_balance(cap.sink, ws, 0, balance), 1);
  EXPECT_EQ(cap.sink.messages,
            "FATAL ERRROR: Water balance error:\n"
            "Balance from previous day = -160.000000\n"
            "Balance from current day  = -160.500000\n"
            "Difference (previous - current) = 0.500000\n"
            "Components of current balance:\n"
            "Sources (summed over entire run)  = 12.000000\n"
            "Sinks   (summed over entire run)  = 5.000000\n"
            "Storage (current state variables) = 167.500000\n"
            "Exiting...\n");
  EXPECT_EQ(balance.carbon, 0.0);  // the other balances are not touched
}

TEST(CheckCarbonBalance, RandomBookedFluxesKeepTheBalance) {
  pindor_test::Captured cap;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> amount(0.0, 1e-3);
  cstate cs;
  // Pools and sinks are reached by position, which relies on cstate holding its 30 pools as
  // doubles at indices 0 to 29 and its sinks at 32 to 49. Moving or inserting a field there makes
  // the loops below change the wrong members.
  double* c = reinterpret_cast<double*>(&cs);
  for (int i = 0; i < 30; ++i) c[i] = 0.5;
  balance_state balance;
  ASSERT_EQ(check_carbon_balance(cap.sink, cs, 1, balance), 0);
  for (int day = 0; day < 100; ++day) {
    const double sun = amount(rng), shade = amount(rng);
    cs.psnsun_src += sun;
    cs.psnshade_src += shade;
    cs.cpool += sun + shade;
    for (int sink = 32; sink < 50; ++sink) {  // every sink from leaf_mr_snk to fire_snk
      const double a = amount(rng) * 0.01;
      const int pool = static_cast<int>(rng() % 30);
      // What leaves the pool is added to the sink, so storage falls by as much as sinks rise and
      // the balance holds.
      c[pool] -= a;
      c[sink] += a;
    }
    const int from = static_cast<int>(rng() % 30), to = static_cast<int>(rng() % 30);
    const double moved = amount(rng);
    // A move between pools leaves total storage unchanged apart from rounding, also when both
    // indices are the same.
    c[from] -= moved;
    c[to] += moved;
    ASSERT_EQ(check_carbon_balance(cap.sink, cs, 0, balance), 0) << day;
  }
  // An unbooked 1e-6 kgC m-2 added to the leaves fails with that difference.
  const double before = balance.carbon;
  cs.leafc += 1e-6;
  cap.sink.messages.clear();
  EXPECT_EQ(check_carbon_balance(cap.sink, cs, 0, balance), 1);
  const std::string out = cap.sink.messages;
  EXPECT_EQ(out.rfind("FATAL ERRROR: carbon balance error:\n", 0), 0u);
  // The value in before was taken ahead of the failing call, which has since overwritten
  // balance.carbon.
  EXPECT_NEAR(before - balance.carbon, 1e-6, 1e-12);
}

TEST(CheckCarbonBalance, TinyUnbookedAmountWithinToleranceAfterTheFirstDay) {
  pindor_test::Captured cap;
  cstate cs;
  balance_state balance;
  check_carbon_balance(cap.sink, cs, 1, balance);
  // This change passes while 1e-6 fails in the test above, so the carbon tolerance lies between
  // the two.
  cs.soil4c += 1e-8;
  EXPECT_EQ(check_carbon_balance(cap.sink, cs, 0, balance), 0);
}

TEST(CheckNitrogenBalance, SourcesSinksAndPoolsOfTheNitrogenState) {
  pindor_test::Captured cap;
  nstate ns;
  double* n = reinterpret_cast<double*>(&ns);
  for (int i = 0; i < 30; ++i) n[i] = 0.01;
  balance_state balance;
  ASSERT_EQ(check_nitrogen_balance(cap.sink, ns, 1, balance), 0);
  // Thirty pools of 0.01 make 0.3, but 0.01 is not exact in binary, hence the comparison with a
  // small margin.
  EXPECT_DOUBLE_EQ(balance.nitrogen, -0.3);
  ns.ndep_src += 1e-5;
  ns.nfix_src += 2e-5;
  // The two sources, 3e-5 together, arrive here, and the 6e-6 of the three sinks is taken from
  // npool below, so the balance does not move.
  ns.sminn += 3e-5;
  ns.nleached_snk += 1e-6;
  ns.nvol_snk += 2e-6;
  ns.fire_snk += 3e-6;
  ns.npool -= 6e-6;
  EXPECT_EQ(check_nitrogen_balance(cap.sink, ns, 0, balance), 0);
  ns.retransn += 2e-8;  // unbooked
  cap.sink.messages.clear();
  // A gain of 2e-8 is beyond the nitrogen tolerance although the report, with six decimals, shows
  // equal balances and a difference of 0.000000.
  EXPECT_EQ(check_nitrogen_balance(cap.sink, ns, 0, balance), 1);
  EXPECT_EQ(cap.sink.messages,
            "FATAL ERRROR: nitrogen balance error:\n"
            "Balance from previous day = -0.300000\n"
            "Balance from current day  = -0.300000\n"
            "Difference (previous - current) = 0.000000\n"
            "Components of current balance:\n"
            "Sources (summed over entire run)  = 0.000030\n"
            "Sinks   (summed over entire run)  = 0.000006\n"
            "Storage (current state variables) = 0.300024\n"
            "Exiting...\n");
}
