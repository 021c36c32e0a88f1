// Centred moving average of a daily series, optionally with triangular weights.
#include <cstdio>
#include <new>
#include <vector>

#include "pindor_routines.h"

int boxcar_smooth(const double* input, double* output, int n, int w, int w_flag) {
  if (w > n / 2 || w < 0) {
    std::printf("Boxcar window longer than 1/2 array length...\n");
    std::printf("Resize window and try again\n");
    return 1;
  }
  if (w % 2 == 0)
    w = w + 1;
  const int h = w / 2;
  std::vector<int> weight;
  try {
    weight.resize(w);
  } catch (const std::bad_alloc&) {
    std::printf("Allocation error in boxcar_smooth... Exiting\n");
    return 1;
  }
  for (int k = 0; k < w; ++k) {
    if (w_flag)
      weight[k] = k < h ? k + 1 : h + 1 - (k - h);
    else
      weight[k] = 1;
  }
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    double total_weight = 0.0;
    for (int j = i - h; j <= i + h; ++j) {
      if (j < 0 || j >= n)
        continue;
      sum += weight[j - i + h] * input[j];
      total_weight += weight[j - i + h];
    }
    output[i] = sum / total_weight;
  }
  return 0;
}
