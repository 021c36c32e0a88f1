/*
 * Checks that prcp_route sends all precipitation to snow at or below 0 degrees, and otherwise
 * divides it between canopy and soil.
 */
#include <gtest/gtest.h>

#include "water.h"

TEST(PrcpRoute, SplitsTheDaysPrecipitation) {
  struct Case {
    const char* what;
    double prcp, tavg, int_coef, all_lai;
    double canopy, soil, snow;
  };
  // The canopy takes int_coef * prcp * all_lai, at most the rain itself: 0.05 * 10 * 2 = 1 leaves
  // 9 for the soil, while 0.05 * 10 * 30 = 15 is cut to 10.
  const Case cases[] = {
      {"partial interception", 10.0, 12.0, 0.05, 2.0, 1.0, 9.0, 0.0},
      {"capacity exactly the rain", 10.0, 12.0, 0.25, 4.0, 10.0, 0.0, 0.0},
      {"capacity above the rain", 10.0, 12.0, 0.05, 30.0, 10.0, 0.0, 0.0},
      {"no leaves", 10.0, 12.0, 0.05, 0.0, 0.0, 10.0, 0.0},
      {"just above freezing", 4.0, 1e-9, 0.0, 3.0, 0.0, 4.0, 0.0},
      {"tavg exactly 0 snows", 4.0, 0.0, 0.05, 3.0, 0.0, 0.0, 4.0},
      {"cold day snows", 4.0, -7.0, 0.05, 3.0, 0.0, 0.0, 4.0},
  };
  for (const Case& c : cases) {
    metvar metv;
    metv.prcp = c.prcp;
    metv.tavg = c.tavg;
    wflux wf;
    ASSERT_EQ(prcp_route(metv, c.int_coef, c.all_lai, wf), 0) << c.what;
    EXPECT_DOUBLE_EQ(wf.prcp_to_canopyw, c.canopy) << c.what;
    EXPECT_DOUBLE_EQ(wf.prcp_to_soilw, c.soil) << c.what;
    EXPECT_EQ(wf.prcp_to_snoww, c.snow) << c.what;
  }
}
