#include <gtest/gtest.h>

#include <cmath>

#include "met.h"
#include "test_support.h"

TEST(AtmPres, SeaLevelIsTheStandardPressureExactly) {
  pindor_test::Captured cap;
  double pa = -1.0;
  ASSERT_EQ(atm_pres(cap.sink, 0.0, &pa), 0);
  EXPECT_EQ(pa, 101325.0);
}

TEST(AtmPres, FallsWithElevation) {
  pindor_test::Captured cap;
  double pa = -1.0;
  ASSERT_EQ(atm_pres(cap.sink, 1000.0, &pa), 0);
  EXPECT_NEAR(pa, 89874.5, 0.5);  // standard atmosphere at 1 km: about 89.9 kPa
  double high = -1.0;
  ASSERT_EQ(atm_pres(cap.sink, 3000.0, &high), 0);
  EXPECT_NEAR(high, 70108.5, 0.5);
}

TEST(AtmPres, MultipliesElevationByLapseRateFirst) {
  pindor_test::Captured cap;
  // At 401 m the grouping of the three factors changes the last bits; the
  // result must be the one of z * 0.0065 first, then * (1 / 288.15).
  const double z = 401.0;
  const double as_written =
      101325.0 * std::pow(1.0 - z * 0.0065 * 0.00347041471455839, 5.255888756257755);
  const double regrouped =
      101325.0 * std::pow(1.0 - z * (0.0065 * 0.00347041471455839), 5.255888756257755);
  ASSERT_NE(as_written, regrouped);
  double pa = -1.0;
  ASSERT_EQ(atm_pres(cap.sink, z, &pa), 0);
  EXPECT_EQ(pa, as_written);
}

TEST(AtmPres, RefusesAnElevationWithNoAirLeft) {
  // Above about 44331 m the base of the power is 0 or negative: the pressure
  // would be 0 or not a number, and the run divides by it.
  struct Case {
    double elev;
    const char* out;
  };
  const Case cases[] = {
      {44331.0, "Error: site elevation 44331.000000 m leaves no air pressure, atm_pres()\n"},
      {1e6, "Error: site elevation 1000000.000000 m leaves no air pressure, atm_pres()\n"},
      {std::nan(""), "Error: site elevation nan m leaves no air pressure, atm_pres()\n"},
  };
  for (const Case& c : cases) {
    double pa = 7.0;
    pindor_test::Captured cap;
    EXPECT_EQ(atm_pres(cap.sink, c.elev, &pa), 1) << c.elev;
    EXPECT_EQ(cap.sink.messages, c.out);
    EXPECT_EQ(pa, 7.0);
  }
  // Just below the top there is still a tiny positive pressure.
  pindor_test::Captured cap;
  double pa = -1.0;
  ASSERT_EQ(atm_pres(cap.sink, 44330.0, &pa), 0);
  EXPECT_GT(pa, 0.0);
  EXPECT_LT(pa, 1e-10 * 101325.0);
}
