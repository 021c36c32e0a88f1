#include <gtest/gtest.h>

#include "carbon_nitrogen.h"

namespace {

struct Stand {
  cstate cs;
  nstate ns;
  epconst epc;
  metvar metv;
  cflux cf;
  epvar epv;
};

// A woody stand with every tissue present, every temperature at 20 deg C and
// a half-day of daylight.
Stand stand_at_20() {
  Stand s;
  s.cs.leafc = 0.3;
  s.cs.frootc = 0.3;
  s.ns.leafn = 0.012;
  s.ns.frootn = 0.007;
  s.ns.livestemn = 0.004;
  s.ns.livecrootn = 0.002;
  s.epc.woody = 1;
  s.epc.leaf_cn = 25.0;
  s.metv.tavg = s.metv.tday = s.metv.tnight = s.metv.tsoil = 20.0;
  s.metv.dayl = 43200.0;
  s.epv.sun_proj_sla = 20.0;
  s.epv.shade_proj_sla = 40.0;
  return s;
}

int run(Stand& s) {
  return m_resp(s.cs, s.ns, s.epc, s.metv, s.cf, s.epv);
}

}  // namespace

TEST(MResp, HalfDayAtTwentyDegreesSplitsTheBaseRate) {
  Stand s = stand_at_20();
  ASSERT_EQ(run(s), 0);
  EXPECT_DOUBLE_EQ(s.cf.leaf_day_mr, 0.5 * 0.218 * 0.012);
  EXPECT_DOUBLE_EQ(s.cf.leaf_night_mr, 0.5 * 0.218 * 0.012);
  EXPECT_EQ(s.cf.froot_mr, 0.218 * 0.007);
  EXPECT_EQ(s.cf.livestem_mr, 0.218 * 0.004);
  EXPECT_EQ(s.cf.livecroot_mr, 0.218 * 0.002);
  // Per unit leaf area, from the leaf N per projected area 1 / (SLA x C:N).
  EXPECT_DOUBLE_EQ(s.epv.dlmr_area_sun, 1.0 / (20.0 * 25.0) * 0.218 * 963.6228518919386);
  EXPECT_DOUBLE_EQ(s.epv.dlmr_area_shade, 0.5 * s.epv.dlmr_area_sun);
}

// The area rate over a canopy whose leaf N is LAI / (SLA x C:N), converted
// back to kgC over the daylight, is the stand's daylight leaf respiration.
TEST(MResp, AreaRateMatchesTheStandRate) {
  Stand s = stand_at_20();
  const double lai = 3.0;
  s.ns.leafn = lai / (s.epv.sun_proj_sla * s.epc.leaf_cn);
  s.metv.tday = 27.0;
  run(s);
  EXPECT_NEAR(s.epv.dlmr_area_sun * lai * s.metv.dayl * 1.2011e-08, s.cf.leaf_day_mr, 1e-15);
}

// Each flux follows its own temperature: tday for the day part of the leaf,
// tnight for the night part, tsoil for the roots, tavg for the live stem.
TEST(MResp, TemperatureResponseDoublesPerTenDegrees) {
  Stand base = stand_at_20();
  run(base);
  struct Case {
    double metvar::*temperature;
    double cflux::*doubled;
  };
  const Case cases[] = {{&metvar::tday, &cflux::leaf_day_mr},
                        {&metvar::tnight, &cflux::leaf_night_mr},
                        {&metvar::tsoil, &cflux::froot_mr},
                        {&metvar::tsoil, &cflux::livecroot_mr},
                        {&metvar::tavg, &cflux::livestem_mr}};
  for (const auto& c : cases) {
    Stand s = stand_at_20();
    s.metv.*c.temperature = 30.0;
    run(s);
    EXPECT_DOUBLE_EQ(s.cf.*c.doubled, 2.0 * (base.cf.*c.doubled));
  }
  Stand cold = stand_at_20();
  cold.metv.tday = 10.0;
  run(cold);
  EXPECT_DOUBLE_EQ(cold.epv.dlmr_area_sun, 0.5 * base.epv.dlmr_area_sun);
  EXPECT_EQ(cold.cf.leaf_night_mr, base.cf.leaf_night_mr);
}

TEST(MResp, DaylengthAtItsLimits) {
  Stand day = stand_at_20();
  day.metv.dayl = 86400.0;
  run(day);
  EXPECT_EQ(day.cf.leaf_night_mr, 0.0);
  EXPECT_DOUBLE_EQ(day.cf.leaf_day_mr, 0.218 * 0.012);

  Stand night = stand_at_20();
  night.metv.dayl = 0.0;
  run(night);
  EXPECT_EQ(night.cf.leaf_day_mr, 0.0);
  EXPECT_DOUBLE_EQ(night.cf.leaf_night_mr, 0.218 * 0.012);
}

// Without leaf carbon there is no leaf respiration even if leaf N remains
// (the fields are cleared, not left from an earlier day); without fine root
// carbon no root respiration.
TEST(MResp, NoRespirationWithoutTissueCarbon) {
  Stand s = stand_at_20();
  s.cs.leafc = 0.0;
  s.cs.frootc = 0.0;
  s.cf.leaf_day_mr = s.cf.leaf_night_mr = s.cf.froot_mr = 9.0;
  s.epv.dlmr_area_sun = s.epv.dlmr_area_shade = 9.0;
  ASSERT_EQ(run(s), 0);
  EXPECT_EQ(s.cf.leaf_day_mr, 0.0);
  EXPECT_EQ(s.cf.leaf_night_mr, 0.0);
  EXPECT_EQ(s.epv.dlmr_area_sun, 0.0);
  EXPECT_EQ(s.epv.dlmr_area_shade, 0.0);
  EXPECT_EQ(s.cf.froot_mr, 0.0);
  EXPECT_GT(s.cf.livestem_mr, 0.0);
}

TEST(MResp, NonWoodyTypesHaveNoStemOrCoarseRootRespiration) {
  Stand s = stand_at_20();
  s.epc.woody = 0;
  ASSERT_EQ(run(s), 0);
  EXPECT_EQ(s.cf.livestem_mr, 0.0);
  EXPECT_EQ(s.cf.livecroot_mr, 0.0);
  EXPECT_GT(s.cf.froot_mr, 0.0);
}
