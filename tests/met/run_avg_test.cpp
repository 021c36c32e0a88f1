/*
 * Checks run_avg(), a trailing mean with flat or linearly rising weights, in the form that prints
 * its messages to standard output. Early days use a shortened window, and a window that does not
 * fit returns 1 without writing to the output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pindor_routines.h"

namespace {

// Curved, so that a window shifted by a day gives another mean.
std::vector<double> ramp(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = 0.37 * i * i - 3.1 * i + 2.0;
  return v;
}

}  // namespace

TEST(RunAvg, ElevenDayLinearWeights) {
  const std::vector<double> in = ramp(30);
  std::vector<double> out(30, -99.0);
  ASSERT_EQ(run_avg(in.data(), out.data(), 30, 11, 1), 0);
  EXPECT_EQ(out[0], in[0]);
  // Only two days exist, so the two newest weights are used, with 10 + 11 = 21 as the divisor.
  EXPECT_EQ(out[1], (10.0 * in[0] + 11.0 * in[1]) / 21.0);
  // A full window: weights 1 .. 11 from the oldest day, summing to 66.
  for (int i : {10, 17, 29}) {
    double sum = 0.0;
    for (int k = 0; k < 11; ++k) sum += (k + 1.0) * in[i - 10 + k];
    EXPECT_EQ(out[i], sum / 66.0) << i;
  }
  // Day 4 has five days behind it and takes the five newest weights 7 .. 11.
  EXPECT_EQ(out[4], (7.0 * in[0] + 8.0 * in[1] + 9.0 * in[2] + 10.0 * in[3] + 11.0 * in[4]) / 45.0);
}

TEST(RunAvg, UnweightedIsThePlainTrailingMean) {
  const std::vector<double> in = {3.0, 6.0, 9.0, 12.0, 30.0};
  std::vector<double> out(5);
  ASSERT_EQ(run_avg(in.data(), out.data(), 5, 3, 0), 0);
  // Day 1 is (3 + 6) / 2 = 4.5; from day 2 on, three days are averaged, as in (6 + 9 + 12) / 3 =
  // 9.
  EXPECT_EQ(out, (std::vector<double>{3.0, 4.5, 6.0, 9.0, 17.0}));
}

TEST(RunAvg, WindowOfOneCopiesTheInput) {
  const std::vector<double> in = ramp(12);
  std::vector<double> out(12);
  ASSERT_EQ(run_avg(in.data(), out.data(), 12, 1, 1), 0);
  EXPECT_EQ(out, in);
}

TEST(RunAvg, RefusesWindowsThatDoNotFit) {
  struct Case {
    int n, w;
    const char* output;
  };
  // The longest window allowed is n and the shortest is 1.
  const Case cases[] = {
      {10, 11, "Error: averaging window longer than input array\n"},
      {0, 11, "Error: averaging window longer than input array\n"},
      {10, 0, "Error: averaging window shorter than one day\n"},
      {10, -3, "Error: averaging window shorter than one day\n"},
  };
  const std::vector<double> in = ramp(10);
  for (const Case& c : cases) {
    std::vector<double> out(10, -99.0);
    // Capture starts just before the call, so the text compared is what this call printed.
    testing::internal::CaptureStdout();
    const int status = run_avg(in.data(), out.data(), c.n, c.w, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.n << " " << c.w;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, std::vector<double>(10, -99.0));
  }
}
