/*
 * Covers the form of the mass balance check that takes no sink and reports on standard output, so
 * calls expected to fail run inside a gtest capture. The balance, sources minus sinks minus
 * storage, is compared with the value behind the pointer, which is then replaced for the next
 * call.
 */
#include <gtest/gtest.h>

#include <limits>

#include "pindor_routines.h"

TEST(CheckBalance, FirstDayOnlyRecordsHoweverLarge) {
  double previous = 0.0;
  // The flag of 1 stores 1e6 without comparing it with the 0.0 set above.
  EXPECT_EQ(check_balance("Water", 1e6, 0.0, 0.0, 0.0001, 1, &previous), 0);
  EXPECT_EQ(previous, 1e6);
  EXPECT_EQ(check_balance("Water", 1e6, 0.0, 0.0, 0.0001, 0, &previous), 0);
}

TEST(CheckBalance, ToleranceIsInclusive) {
  double previous = 0.0;
  EXPECT_EQ(check_balance("Water", 0.0, 0.0, 0.0, 0.0001, 1, &previous), 0);
  EXPECT_EQ(check_balance("Water", 0.0, 0.0, 0.0001, 0.0001, 0, &previous), 0);  // exactly
  testing::internal::CaptureStdout();
  // The balance moves from -0.0001 to -0.00030001, about twice the tolerance.
  EXPECT_EQ(check_balance("Water", 0.0, 0.0, 0.0001 + 0.00020001, 0.0001, 0, &previous), 1);
  // Ends the capture and drops the report; gtest allows only one stdout capture at a time, so one
  // left open would break the next test that starts one.
  testing::internal::GetCapturedStdout();
}

TEST(CheckBalance, FailureReportsNineLinesAndStillReplacesThePreviousBalance) {
  double previous = -2.5;
  testing::internal::CaptureStdout();
  // 1.0 - 0.25 - 3.5 gives -2.75, a change of 0.25 from -2.5.
  EXPECT_EQ(check_balance("carbon", 1.0, 0.25, 3.5, 1e-8, 0, &previous), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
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
  const Case cases[] = {{nan, 0}, {nan, 1}, {inf, 0}, {-inf, 1}};
  for (const Case& c : cases) {
    double previous = 0.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(check_balance("nitrogen", 0.0, 0.0, c.storage, 1e-8, c.first_balance, &previous), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("FATAL ERRROR: nitrogen balance error:\n", 0), 0u);
    EXPECT_NE(out.find("Exiting...\n"), std::string::npos);
  }
  // A day after a non-finite one cannot pass either.
  double previous = nan;
  testing::internal::CaptureStdout();
  // The difference from NaN is NaN, which no greater-than test would catch.
  EXPECT_EQ(check_balance("Water", 0.0, 0.0, 1.0, 0.0001, 0, &previous), 1);
  testing::internal::GetCapturedStdout();
}
