#include <gtest/gtest.h>

#include "met.h"

// Days summed in their order, then divided; days past the record's years are
// not read.
TEST(MetMeanTavg, SumsTheRecordsDaysInOrderThenDivides) {
  metarr met;
  for (int d = 0; d < 3 * 365; ++d) met.tavg.push_back(0.1 * (d % 37) - 1.3);
  met.tavg.push_back(1e6);
  double sum = 0.0;
  for (int d = 0; d < 3 * 365; ++d) sum += met.tavg[d];
  EXPECT_EQ(met_mean_tavg(met, 3), sum / (3 * 365));
  double first = 0.0;
  for (int d = 0; d < 365; ++d) first += met.tavg[d];
  EXPECT_EQ(met_mean_tavg(met, 1), first / 365);
}
