/*
 * Checks that the correction is 1 at 20 degrees and 101300 Pa, inverse to pressure, and follows
 * absolute temperature to the power 1.75.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/water/water_internal.h"

TEST(ConductanceCorrection, IsOneAtTheReferenceAir) {
  EXPECT_NEAR(conductance_correction(20.0, 101300.0), 1.0, 1e-15);
}

TEST(ConductanceCorrection, GrowsWithTemperatureAndFallsWithPressure) {
  EXPECT_NEAR(conductance_correction(20.0, 50650.0), 2.0, 1e-14);
  EXPECT_NEAR(conductance_correction(40.0, 101300.0), std::pow(313.15 / 293.15, 1.75), 1e-14);
  EXPECT_NEAR(conductance_correction(-20.0, 101300.0), std::pow(253.15 / 293.15, 1.75), 1e-14);
}
