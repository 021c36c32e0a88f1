/*
 * Checks that snowmelt produces only melt above 0 degrees and only sublimation otherwise, neither
 * exceeding the snowpack.
 */
#include <gtest/gtest.h>

#include "water.h"

TEST(Snowmelt, MeltsAboveAndSublimatesAtOrBelowFreezing) {
  struct Case {
    const char* what;
    double tavg, swtrans, dayl, snowpack;
    double melt, subl;
  };
  // Temperature melts 0.65 per degree: 2 degrees give 1.3, and 20 degrees give 13, cut to the pack
  // of 10. Radiation of 2160 kJ adds 2160 / 335, about 6.4, as melt, but removes only 2160 / 2845,
  // about 0.76, as sublimation.
  const Case cases[] = {
      {"temperature melt", 2.0, 0.0, 40000.0, 10.0, 1.3, 0.0},
      {"warm day melts the whole pack", 20.0, 0.0, 40000.0, 10.0, 10.0, 0.0},
      // R = 36000 s * 100 W m-2 * 0.6 * 0.001 = 2160 kJ m-2
      {"radiation adds melt", 1.0, 100.0, 36000.0, 50.0, 0.65 + 2160.0 / 335.0, 0.0},
      {"melt equal to the pack", 2.0, 0.0, 40000.0, 1.3, 1.3, 0.0},
      {"sublimation", -5.0, 100.0, 36000.0, 50.0, 0.0, 2160.0 / 2845.0},
      {"tavg exactly 0 sublimates", 0.0, 100.0, 36000.0, 50.0, 0.0, 2160.0 / 2845.0},
      {"sublimation takes at most the pack", -5.0, 100.0, 36000.0, 0.5, 0.0, 0.5},
      {"no transmitted light, no sublimation", -5.0, 0.0, 36000.0, 50.0, 0.0, 0.0},
      {"no daylight, no sublimation", -5.0, 100.0, 0.0, 50.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    metvar metv;
    metv.tavg = c.tavg;
    metv.swtrans = c.swtrans;
    metv.dayl = c.dayl;
    wflux wf;
    ASSERT_EQ(snowmelt(metv, wf, c.snowpack), 0) << c.what;
    EXPECT_DOUBLE_EQ(wf.snoww_to_soilw, c.melt) << c.what;
    EXPECT_DOUBLE_EQ(wf.snoww_subl, c.subl) << c.what;
  }
}
