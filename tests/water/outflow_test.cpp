#include <gtest/gtest.h>

#include "water.h"

TEST(Outflow, DrainsAboveSaturationAndFieldCapacity) {
  struct Case {
    double soilwater, outflow;
  };
  const Case cases[] = {
      {500.0, 50.0},                // all above saturation
      {450.0, 40.0},                // exactly saturated: half of the 80 above field capacity
      {400.0, 15.0}, {370.0, 0.0},  // exactly at field capacity
      {100.0, 0.0},  {0.0, 0.0},
  };
  siteconst sitec;
  sitec.soilw_sat = 450.0;
  sitec.soilw_fc = 370.0;
  for (const Case& c : cases) {
    wstate ws;
    ws.soilwater = c.soilwater;
    wflux wf;
    wf.soilw_outflow = -1.0;
    ASSERT_EQ(outflow(sitec, ws, wf), 0);
    EXPECT_EQ(wf.soilw_outflow, c.outflow) << "soilwater " << c.soilwater;
    EXPECT_EQ(ws.soilwater, c.soilwater);
  }
}
