#include <gtest/gtest.h>

#include "water.h"

namespace {
siteconst loam() {
  siteconst sitec;
  sitec.soil_depth = 1.0;
  sitec.soil_b = -7.72;
  sitec.vwc_sat = 0.45;
  sitec.psi_sat = -3.15e-3;
  return sitec;
}
}  // namespace

TEST(Soilpsi, SaturatedSoilHasTheSaturationPotential) {
  const siteconst sitec = loam();
  double psi = 0.0;
  double vwc = 0.0;
  ASSERT_EQ(soilpsi(sitec, sitec.vwc_sat * sitec.soil_depth * 1000.0, &psi, &vwc), 0);
  EXPECT_EQ(vwc, sitec.vwc_sat);
  EXPECT_EQ(psi, sitec.psi_sat);
}

TEST(Soilpsi, DrierSoilHoldsWaterHarder) {
  siteconst sitec = loam();
  sitec.soil_depth = 0.5;
  double psi = 0.0;
  double vwc = 0.0;
  ASSERT_EQ(soilpsi(sitec, 112.5, &psi, &vwc), 0);  // half saturated in 0.5 m
  EXPECT_DOUBLE_EQ(vwc, 0.225);
  EXPECT_NEAR(psi / sitec.psi_sat, 210.84, 0.01);  // 2^7.72
}
