/*
 * Books nitrogen sources and sinks against the pools and expects an unchanged balance, then adds a
 * small unbooked amount and compares the full report on standard output.
 */
#include <gtest/gtest.h>

#include "pindor_routines.h"

TEST(CheckNitrogenBalance, SourcesSinksAndPoolsOfTheNitrogenState) {
  nstate ns;
  // The first 30 doubles of nstate are its pools, so filling them by index depends on the field
  // order.
  double* n = reinterpret_cast<double*>(&ns);
  for (int i = 0; i < 30; ++i) n[i] = 0.01;
  balance_state balance;
  ASSERT_EQ(check_nitrogen_balance(ns, 1, balance), 0);
  EXPECT_DOUBLE_EQ(balance.nitrogen, -0.3);
  ns.ndep_src += 1e-5;
  ns.nfix_src += 2e-5;
  ns.sminn += 3e-5;
  ns.nleached_snk += 1e-6;
  ns.nvol_snk += 2e-6;
  ns.fire_snk += 3e-6;
  ns.npool -= 6e-6;
  EXPECT_EQ(check_nitrogen_balance(ns, 0, balance), 0);
  // Enough to fail, yet too small to show in the six printed decimals, where the difference reads
  // 0.000000.
  ns.retransn += 2e-8;  // unbooked
  testing::internal::CaptureStdout();
  EXPECT_EQ(check_nitrogen_balance(ns, 0, balance), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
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
