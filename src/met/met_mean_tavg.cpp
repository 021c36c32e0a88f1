// The mean air temperature of the whole met record.
#include "met.h"

double met_mean_tavg(const metarr& metarr, int metyears) {
  const int days = metyears * 365;
  double sum = 0.0;
  for (int i = 0; i < days; ++i) sum += metarr.tavg[i];
  return sum / days;
}
