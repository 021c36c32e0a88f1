// The trailing running average behind the met record's smoothed temperature.
#pragma once

// Trailing running average: out[i] is the weighted mean of in[i - w + 1] to
// in[i] (weights 1 .. w from the oldest day to the newest when weighted,
// otherwise all 1); the first w - 1 days use in[0] to in[i] with the newest
// weights. Fails when w is longer than n or shorter than 1.
//   in        any unit   n daily values
//   out       same unit  out: n averaged values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: linear weights
int run_avg(message_sink& msg, const double* in, double* out, int n, int w, int weighted);
