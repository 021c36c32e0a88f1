// Trailing weighted running average: each day is the mean of itself and the
// w - 1 days before it; the first days use the days there are.
#include <cstdio>

#include "pindor_routines.h"
#include "weighted_window.h"

int run_avg(const double* in, double* out, int n, int w, int weighted) {
  if (w > n) {
    std::printf("Error: averaging window longer than input array\n");
    return 1;
  }
  // An empty or negative window averages nothing.
  if (w < 1) {
    std::printf("Error: averaging window shorter than one day\n");
    return 1;
  }
  const auto weight = pindor_met::window_weights(w);
  if (!weight) {
    std::printf("Allocation error in boxcar_smooth... Exiting\n");
    return 1;
  }
  // Linear weights: 1 for the oldest day of the window, w for the newest.
  for (int k = 0; k < w; ++k) weight[k] = weighted ? k + 1 : 1;

  // The first days, with fewer than w days behind them, take the newest
  // weights only.
  for (int i = 0; i < w - 1; ++i)
    out[i] = pindor_met::weighted_mean(in, 0, weight.get(), w - 1 - i, i + 1);
  for (int i = w - 1; i < n; ++i)
    out[i] = pindor_met::weighted_mean(in, i - w + 1, weight.get(), 0, w);
  return 0;
}
