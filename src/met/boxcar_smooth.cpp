// Centred weighted moving average: each day is the mean of the h days on
// either side and itself; near the ends of the array the missing side is
// dropped and the remaining weights renormalised.
#include <algorithm>
#include <cstdio>

#include "pindor_routines.h"
#include "weighted_window.h"

int boxcar_smooth(const double* in, double* out, int n, int w, int weighted) {
  if (w > n / 2) {
    std::printf("Boxcar window longer than 1/2 array length...\n");
    std::printf("Resize window and try again\n");
    return 1;
  }
  // A negative window has no days to average.
  if (w < 0) {
    std::printf("Boxcar window shorter than one day...\n");
    std::printf("Resize window and try again\n");
    return 1;
  }
  // The window is centred on the day, so its length is odd: w = 2h + 1.
  if (w % 2 == 0)
    w = w + 1;
  const int h = w / 2;
  const auto weight = pindor_met::window_weights(w);
  if (!weight) {
    std::printf("Allocation error in boxcar_smooth... Exiting\n");
    return 1;
  }
  // Triangular weights 1, 2, ..., h + 1, ..., 2, 1, or all 1.
  for (int k = 0; k < h; ++k) weight[k] = weighted ? k + 1 : 1;
  for (int m = 0; m <= h; ++m) weight[h + m] = weighted ? h + 1 - m : 1;

  for (int i = 0; i < n; ++i) {
    const int first = std::max(i - h, 0);
    const int last = std::min(i + h, n - 1);
    out[i] = pindor_met::weighted_mean(in, first, weight.get(), first - i + h, last - first + 1);
  }
  return 0;
}
