/*
 * Checks boxcar_smooth(), a centred moving average, in the form that prints its messages to
 * standard output. The expected means are written out from the input, for flat and triangular
 * weights, with the window cut at both ends of the array. Windows that do not fit must return 1
 * and leave the output alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pindor_routines.h"

namespace {

// A curved series (10, 10.487, 10.948, ...), since on a straight line a centred mean would equal
// its middle day and hide a wrong width.
std::vector<double> wave(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = 10.0 + 0.5 * i - 0.013 * i * i;
  return v;
}

}  // namespace

TEST(BoxcarSmooth, ThreeDayMeanOverAYear) {
  const std::vector<double> in = wave(365);
  std::vector<double> out(365);
  ASSERT_EQ(boxcar_smooth(in.data(), out.data(), 365, 3, 0), 0);
  // Day 0 has no left neighbour, so the divisor is the two days present, not three.
  EXPECT_EQ(out[0], (in[0] + in[1]) / 2.0);
  for (int i = 1; i < 364; ++i) EXPECT_EQ(out[i], (in[i - 1] + in[i] + in[i + 1]) / 3.0) << i;
  EXPECT_EQ(out[364], (in[363] + in[364]) / 2.0);
}

TEST(BoxcarSmooth, EvenWindowGrowsByOne) {
  const std::vector<double> in = wave(20);
  std::vector<double> four(20), five(20);
  ASSERT_EQ(boxcar_smooth(in.data(), four.data(), 20, 4, 0), 0);
  ASSERT_EQ(boxcar_smooth(in.data(), five.data(), 20, 5, 0), 0);
  EXPECT_EQ(four, five);
  EXPECT_EQ(five[10], (in[8] + in[9] + in[10] + in[11] + in[12]) / 5.0);
  // The window of five around day 1 would start at day -1; days 0 to 3 remain, hence the divisor
  // 4.
  EXPECT_EQ(five[1], (in[0] + in[1] + in[2] + in[3]) / 4.0);
}

TEST(BoxcarSmooth, TriangularWeightsCutAtTheEnds) {
  const std::vector<double> in = wave(12);
  std::vector<double> out(12);
  ASSERT_EQ(boxcar_smooth(in.data(), out.data(), 12, 5, 1), 0);
  // Weights 1 2 3 2 1; at day 0 only the centre and right side remain.
  EXPECT_EQ(out[0], (3.0 * in[0] + 2.0 * in[1] + 1.0 * in[2]) / 6.0);
  EXPECT_EQ(out[1], (2.0 * in[0] + 3.0 * in[1] + 2.0 * in[2] + 1.0 * in[3]) / 8.0);
  EXPECT_EQ(out[6], (1.0 * in[4] + 2.0 * in[5] + 3.0 * in[6] + 2.0 * in[7] + 1.0 * in[8]) / 9.0);
  EXPECT_EQ(out[11], (1.0 * in[9] + 2.0 * in[10] + 3.0 * in[11]) / 6.0);
}

TEST(BoxcarSmooth, RefusesWindowsThatDoNotFit) {
  struct Case {
    int n, w;
    const char* output;
  };
  // The limit is n / 2 in integers: 7 / 2 = 3 refuses 4, and 0 / 2 = 0 refuses even a window of 1.
  const Case cases[] = {
      {7, 4,
       "Boxcar window longer than 1/2 array length...\n"
       "Resize window and try again\n"},
      {0, 1,
       "Boxcar window longer than 1/2 array length...\n"
       "Resize window and try again\n"},
      {7, -2,
       "Boxcar window shorter than one day...\n"
       "Resize window and try again\n"},
  };
  const std::vector<double> in = wave(7);
  for (const Case& c : cases) {
    // The -99 fill shows whether a refused call wrote anything.
    std::vector<double> out(7, -99.0);
    testing::internal::CaptureStdout();
    const int status = boxcar_smooth(in.data(), out.data(), c.n, c.w, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.n << " " << c.w;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, std::vector<double>(7, -99.0));
  }
}

TEST(BoxcarSmooth, LargestWindowIsHalfTheArray) {
  // w = 3 with n = 7 is the largest window allowed (3 = 7 / 2).
  const std::vector<double> in = wave(7);
  std::vector<double> out(7);
  EXPECT_EQ(boxcar_smooth(in.data(), out.data(), 7, 3, 0), 0);
  EXPECT_EQ(out[3], (in[2] + in[3] + in[4]) / 3.0);
}
