#include <gtest/gtest.h>

#include "src/water/water_internal.h"
#include "water.h"

namespace {

metvar sunny_ground() {
  metvar metv;
  metv.tday = 18.0;
  metv.pa = 95000.0;
  metv.vpd = 900.0;
  metv.swtrans = 250.0;
  metv.swavgfd = 600.0;  // not what the soil sees
  metv.dayl = 50000.0;
  return metv;
}

// The potential evaporation of the day: Penman-Monteith for the soil
// surface under the light that reaches it, with a boundary-layer resistance
// of 107 s m-1 at 20 deg C and 101300 Pa for vapour and heat alike.
double potential(const metvar& metv) {
  const double r = 107.0 / conductance_correction(metv.tday, metv.pa);
  const pmvar pm{metv.tday, metv.pa, metv.vpd, metv.swtrans, r, r};
  double rate = 0.0;
  penmon(&pm, 0, &rate);
  return rate * metv.dayl;
}

}  // namespace

TEST(BaresoilEvap, FollowsTheDryingCurve) {
  const metvar metv = sunny_ground();
  const double pot = potential(metv);
  ASSERT_GT(pot, 1.0);
  struct Case {
    const char* what;
    double dsr_before, prcp_to_soilw;
    double dsr_after, evap;
  };
  const Case cases[] = {
      {"first dry day", 0.0, 0.0, 1.0, 0.3 * pot},
      {"second dry day", 1.0, 0.0, 2.0, (0.3 / 4.0) * pot},
      {"tenth dry day", 9.0, 0.0, 10.0, (0.3 / 100.0) * pot},
      {"small shower evaporates whole", 1.0, 0.5 * pot, 1.0, 0.5 * pot},
      {"shower below the dry-day rate", 1.0, 0.01 * pot, 2.0, (0.3 / 4.0) * pot},
      {"rain equal to the potential is a wet day", 6.0, pot, 0.0, 0.6 * pot},
      {"heavy rain", 6.0, 3.0 * pot, 0.0, 0.6 * pot},
  };
  for (const Case& c : cases) {
    wflux wf;
    wf.prcp_to_soilw = c.prcp_to_soilw;
    double dsr = c.dsr_before;
    ASSERT_EQ(baresoil_evap(metv, wf, &dsr), 0) << c.what;
    EXPECT_EQ(dsr, c.dsr_after) << c.what;
    EXPECT_DOUBLE_EQ(wf.soilw_evap, c.evap) << c.what;
    EXPECT_EQ(wf.prcp_to_soilw, c.prcp_to_soilw) << c.what;
  }
}

TEST(BaresoilEvap, NightCountsAsAWetDay) {
  metvar metv = sunny_ground();
  metv.dayl = 0.0;
  wflux wf;
  double dsr = 5.0;
  ASSERT_EQ(baresoil_evap(metv, wf, &dsr), 0);
  EXPECT_EQ(wf.soilw_evap, 0.0);
  EXPECT_EQ(dsr, 0.0);
}
