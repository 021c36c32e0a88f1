/*
 * Checks the two smoothing routines that report through a message sink: run_avg(), which looks
 * back over the trailing days, and boxcar_smooth(), which is centred on the day. Expected values
 * are computed from the input by hand-written sums and mostly compared exactly, so the order of
 * the additions matters. Both routines shorten the window where the array ends, and both refuse a
 * window that does not fit with status 1, a message and an untouched output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "met.h"
#include "src/met/met_internal.h"
#include "test_support.h"

namespace {

// A parabola that falls until about day 4 and then rises (2.0, -0.73, -2.72, ...), so shifted or
// reversed weights change the result.
std::vector<double> ramp(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = 0.37 * i * i - 3.1 * i + 2.0;
  return v;
}

// Rises to a top near day 19 and then falls, so the mean differs from the middle day.
std::vector<double> wave(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = 10.0 + 0.5 * i - 0.013 * i * i;
  return v;
}

}  // namespace

TEST(RunAvg, ElevenDayLinearWeights) {
  pindor_test::Captured cap;
  const std::vector<double> in = ramp(30);
  std::vector<double> out(30, -99.0);
  ASSERT_EQ(run_avg(cap.sink, in.data(), out.data(), 30, 11, 1), 0);
  EXPECT_EQ(out[0], in[0]);
  // A short window keeps the newest weights, 10 and 11, and divides by their sum, not by 66.
  EXPECT_EQ(out[1], (10.0 * in[0] + 11.0 * in[1]) / 21.0);
  // A full window: weights 1 .. 11 from the oldest day, summing to 66.
  for (int i : {10, 17, 29}) {
    // Adds from the oldest day to the newest; another order could change the last bits and break
    // the exact comparison.
    double sum = 0.0;
    for (int k = 0; k < 11; ++k) sum += (k + 1.0) * in[i - 10 + k];
    EXPECT_EQ(out[i], sum / 66.0) << i;
  }
  // Day 4 has five days behind it and takes the five newest weights 7 .. 11.
  EXPECT_EQ(out[4], (7.0 * in[0] + 8.0 * in[1] + 9.0 * in[2] + 10.0 * in[3] + 11.0 * in[4]) / 45.0);
}

TEST(RunAvg, UnweightedIsThePlainTrailingMean) {
  pindor_test::Captured cap;
  const std::vector<double> in = {3.0, 6.0, 9.0, 12.0, 30.0};
  std::vector<double> out(5);
  ASSERT_EQ(run_avg(cap.sink, in.data(), out.data(), 5, 3, 0), 0);
  // The divisor grows until the window is full: 3 / 1, 9 / 2, 18 / 3, then 27 / 3 = 9 and (9 + 12
  // + 30) / 3 = 17.
  EXPECT_EQ(out, (std::vector<double>{3.0, 4.5, 6.0, 9.0, 17.0}));
}

TEST(RunAvg, WindowOfOneCopiesTheInput) {
  pindor_test::Captured cap;
  const std::vector<double> in = ramp(12);
  std::vector<double> out(12);
  // With one day the linear weight is 1 and so is the sum of weights, so even the weighted form
  // returns the input exactly.
  ASSERT_EQ(run_avg(cap.sink, in.data(), out.data(), 12, 1, 1), 0);
  EXPECT_EQ(out, in);
}

TEST(RunAvg, RefusesWindowsThatDoNotFit) {
  struct Case {
    int n, w;
    const char* output;
  };
  // A window may be as long as the array but not longer; zero and negative windows get their own
  // message.
  const Case cases[] = {
      {10, 11, "Error: averaging window longer than input array\n"},
      {0, 11, "Error: averaging window longer than input array\n"},
      {10, 0, "Error: averaging window shorter than one day\n"},
      {10, -3, "Error: averaging window shorter than one day\n"},
  };
  const std::vector<double> in = ramp(10);
  for (const Case& c : cases) {
    std::vector<double> out(10, -99.0);
    pindor_test::Captured cap;
    const int status = run_avg(cap.sink, in.data(), out.data(), c.n, c.w, 1);
    EXPECT_EQ(cap.sink.messages, c.output) << c.n << " " << c.w;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, std::vector<double>(10, -99.0));
  }
}

TEST(BoxcarSmooth, ThreeDayMeanOverAYear) {
  pindor_test::Captured cap;
  const std::vector<double> in = wave(365);
  std::vector<double> out(365);
  ASSERT_EQ(boxcar_smooth(cap.sink, in.data(), out.data(), 365, 3, 0), 0);
  // At either end one neighbour is missing, and the mean is taken over the two days left.
  EXPECT_EQ(out[0], (in[0] + in[1]) / 2.0);
  for (int i = 1; i < 364; ++i) EXPECT_EQ(out[i], (in[i - 1] + in[i] + in[i + 1]) / 3.0) << i;
  EXPECT_EQ(out[364], (in[363] + in[364]) / 2.0);
}

TEST(BoxcarSmooth, EvenWindowGrowsByOne) {
  pindor_test::Captured cap;
  const std::vector<double> in = wave(20);
  std::vector<double> four(20), five(20);
  // A centred window needs a middle day, so 4 is widened to 5 and both calls must agree exactly.
  ASSERT_EQ(boxcar_smooth(cap.sink, in.data(), four.data(), 20, 4, 0), 0);
  ASSERT_EQ(boxcar_smooth(cap.sink, in.data(), five.data(), 20, 5, 0), 0);
  EXPECT_EQ(four, five);
  EXPECT_EQ(five[10], (in[8] + in[9] + in[10] + in[11] + in[12]) / 5.0);
  // Day 1 lacks one of its two left neighbours, so four days remain.
  EXPECT_EQ(five[1], (in[0] + in[1] + in[2] + in[3]) / 4.0);
}

TEST(BoxcarSmooth, TriangularWeightsCutAtTheEnds) {
  pindor_test::Captured cap;
  const std::vector<double> in = wave(12);
  std::vector<double> out(12);
  ASSERT_EQ(boxcar_smooth(cap.sink, in.data(), out.data(), 12, 5, 1), 0);
  // Weights 1 2 3 2 1; at day 0 only the centre and right side remain.
  EXPECT_EQ(out[0], (3.0 * in[0] + 2.0 * in[1] + 1.0 * in[2]) / 6.0);
  // The leftmost weight 1 falls outside the array; 2 + 3 + 2 + 1 = 8 is the divisor.
  EXPECT_EQ(out[1], (2.0 * in[0] + 3.0 * in[1] + 2.0 * in[2] + 1.0 * in[3]) / 8.0);
  EXPECT_EQ(out[6], (1.0 * in[4] + 2.0 * in[5] + 3.0 * in[6] + 2.0 * in[7] + 1.0 * in[8]) / 9.0);
  EXPECT_EQ(out[11], (1.0 * in[9] + 2.0 * in[10] + 3.0 * in[11]) / 6.0);
}

TEST(BoxcarSmooth, RefusesWindowsThatDoNotFit) {
  struct Case {
    int n, w;
    const char* output;
  };
  // Half the length is an integer division: 7 / 2 = 3, so 4 is too long, and an empty array allows
  // no window at all.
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
    // Filled with a value the smoothing would not give, so any write by a refused call shows.
    std::vector<double> out(7, -99.0);
    pindor_test::Captured cap;
    const int status = boxcar_smooth(cap.sink, in.data(), out.data(), c.n, c.w, 0);
    EXPECT_EQ(cap.sink.messages, c.output) << c.n << " " << c.w;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, std::vector<double>(7, -99.0));
  }
}

TEST(BoxcarSmooth, LargestWindowIsHalfTheArray) {
  pindor_test::Captured cap;
  // w = 3 with n = 7 is the largest window allowed (3 = 7 / 2).
  const std::vector<double> in = wave(7);
  std::vector<double> out(7);
  EXPECT_EQ(boxcar_smooth(cap.sink, in.data(), out.data(), 7, 3, 0), 0);
  // Day 3 is the middle of the seven and has both neighbours.
  EXPECT_EQ(out[3], (in[2] + in[3] + in[4]) / 3.0);
}
