/*
 * Checks that the soil temperature moves towards the mean by a fraction of their difference, 0.83
 * with snow and 0.2 without.
 */
#include <gtest/gtest.h>

#include "met.h"

TEST(SoilTemperatureCorrection, PullsHarderUnderSnow) {
  struct Case {
    double snowpack;
    double expected;
  };
  const Case cases[] = {
      {12.0, 5.85},   // 10 + 0.83 * (5 - 10)
      {1e-12, 5.85},  // any snow counts
      {0.0, 9.0},     // 10 + 0.2 * (5 - 10)
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(soil_temperature_correction(10.0, 5.0, c.snowpack), c.expected)
        << "snowpack " << c.snowpack;
}

TEST(SoilTemperatureCorrection, MeanTemperatureIsAFixedPoint) {
  // The difference is 0, so neither fraction may change the value, even in the last bit.
  EXPECT_EQ(soil_temperature_correction(-3.5, -3.5, 0.0), -3.5);
  EXPECT_EQ(soil_temperature_correction(-3.5, -3.5, 40.0), -3.5);
}
