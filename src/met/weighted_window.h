// The weighted mean over a run of consecutive days, shared by the trailing
// and the centred moving averages.
#pragma once

#include <memory>
#include <new>

namespace pindor_met {

// The integer weights of a window of w days, or null when they cannot be
// allocated.
inline std::unique_ptr<int[]> window_weights(int w) {
  return std::unique_ptr<int[]>(new (std::nothrow) int[static_cast<std::size_t>(w)]);
}

// Sum of weight[first_weight + k] * in[first + k] over k = 0 .. count - 1,
// divided by the sum of those weights (integer weights taken as doubles).
inline double weighted_mean(const double* in, int first, const int* weight, int first_weight,
                            int count) {
  double sum = 0.0;
  double wsum = 0.0;
  for (int k = 0; k < count; ++k) {
    const double wk = static_cast<double>(weight[first_weight + k]);
    sum += wk * in[first + k];
    wsum += wk;
  }
  return sum / wsum;
}

}  // namespace pindor_met
