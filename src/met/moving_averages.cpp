// The trailing and the centred weighted moving averages of a daily series.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "met.h"
#include "met_internal.h"

namespace {

// The integer weights of a window of w days, or null when they cannot be
// allocated.
std::unique_ptr<int[]> window_weights(int w) {
  return std::unique_ptr<int[]>(new (std::nothrow) int[static_cast<std::size_t>(w)]);
}

// Sum of weight[first_weight + k] * in[first + k] over k = 0 .. count - 1,
// divided by the sum of those weights (integer weights taken as doubles).
double weighted_mean(const double* in, int first, const int* weight, int first_weight, int count) {
  double sum = 0.0;
  double wsum = 0.0;
  for (int k = 0; k < count; ++k) {
    const double wk = static_cast<double>(weight[first_weight + k]);
    sum += wk * in[first + k];
    wsum += wk;
  }
  return sum / wsum;
}

}  // namespace

int run_avg(message_sink& msg, const double* in, double* out, int n, int w, int weighted) {
  if (w > n) {
    msg.print("Error: averaging window longer than input array\n");
    return 1;
  }
  // An empty or negative window averages nothing.
  if (w < 1) {
    msg.print("Error: averaging window shorter than one day\n");
    return 1;
  }
  const auto weight = window_weights(w);
  if (!weight) {
    msg.print("Allocation error in boxcar_smooth... Exiting\n");
    return 1;
  }
  // Linear weights: 1 for the oldest day of the window, w for the newest.
  for (int k = 0; k < w; ++k) weight[k] = weighted ? k + 1 : 1;

  // The first days, with fewer than w days behind them, take the newest
  // weights only.
  for (int i = 0; i < w - 1; ++i) out[i] = weighted_mean(in, 0, weight.get(), w - 1 - i, i + 1);
  for (int i = w - 1; i < n; ++i) out[i] = weighted_mean(in, i - w + 1, weight.get(), 0, w);
  return 0;
}

int boxcar_smooth(message_sink& msg, const double* in, double* out, int n, int w, int weighted) {
  if (w > n / 2) {
    msg.print("Boxcar window longer than 1/2 array length...\n");
    msg.print("Resize window and try again\n");
    return 1;
  }
  // A negative window has no days to average.
  if (w < 0) {
    msg.print("Boxcar window shorter than one day...\n");
    msg.print("Resize window and try again\n");
    return 1;
  }
  // The window is centred on the day, so its length is odd: w = 2h + 1.
  if (w % 2 == 0)
    w = w + 1;
  const int h = w / 2;
  const auto weight = window_weights(w);
  if (!weight) {
    msg.print("Allocation error in boxcar_smooth... Exiting\n");
    return 1;
  }
  // Triangular weights 1, 2, ..., h + 1, ..., 2, 1, or all 1.
  for (int k = 0; k < h; ++k) weight[k] = weighted ? k + 1 : 1;
  for (int m = 0; m <= h; ++m) weight[h + m] = weighted ? h + 1 - m : 1;

  for (int i = 0; i < n; ++i) {
    const int first = std::max(i - h, 0);
    const int last = std::min(i + h, n - 1);
    out[i] = weighted_mean(in, first, weight.get(), first - i + h, last - first + 1);
  }
  return 0;
}
