#include <gtest/gtest.h>

#include <cmath>

#include "src/water/water_internal.h"

namespace {

// An independent Penman-Monteith evaluation in conductance form, with the
// analytic slope of the saturation vapour pressure curve, the psychrometric
// constant and the radiative conductance 4 sigma T^3 / (rho cp) added to the
// sensible heat conductance:
//   lambda E = (Delta A + rho cp D g_HR) / (Delta + gamma g_HR / g_V).
// The air properties are the model's: density 1.292 - 0.00428 T, latent heat
// 2.5023e6 - 2430.54 T, saturation vapour pressure 610.7 exp(17.38 T / (239 + T)).
struct Air {
  double rho, lambda, es, delta, gamma;
};

constexpr double kCp = 1010.0;
constexpr double kSigma = 5.67e-8;
constexpr double kEpsilon = 0.6219;

Air air_at(double t, double p) {
  Air a;
  a.rho = 1.292 - 0.00428 * t;
  a.lambda = 2502300.0 - 2430.54 * t;
  a.es = 610.7 * std::exp(17.38 * t / (239.0 + t));
  a.delta = a.es * 17.38 * 239.0 / ((239.0 + t) * (239.0 + t));
  a.gamma = kCp * p / (kEpsilon * a.lambda);
  return a;
}

double reference_rate(const pmvar& in) {
  const Air a = air_at(in.ta, in.pa);
  const double tk = in.ta + 273.15;
  const double g_r = 4.0 * kSigma * std::pow(tk, 3) / (a.rho * kCp);
  const double g_hr = 1.0 / in.rh + g_r;
  const double g_v = 1.0 / in.rv;
  const double le =
      (a.delta * in.irad + a.rho * kCp * in.vpd * g_hr) / (a.delta + a.gamma * g_hr / g_v);
  return le / a.lambda;
}

pmvar conditions(double ta, double pa, double vpd, double irad, double rv, double rh) {
  return pmvar{ta, pa, vpd, irad, rv, rh};
}

}  // namespace

TEST(Penmon, ReferenceAirMatchesPublishedTables) {
  // Tabulated values at 20 deg C and sea level: es 2.338 kPa,
  // slope 0.1447 kPa K-1, psychrometric constant 0.0674 kPa K-1.
  const Air a = air_at(20.0, 101325.0);
  EXPECT_NEAR(a.es, 2338.0, 3.0);
  EXPECT_NEAR(a.delta, 144.7, 0.5);
  EXPECT_NEAR(a.gamma, 67.4, 0.5);
}

TEST(Penmon, AgreesWithAnIndependentPenmanMonteith) {
  const pmvar cases[] = {
      conditions(20.0, 101325.0, 1000.0, 400.0, 50.0, 50.0),   // wet surface, open air
      conditions(25.0, 101325.0, 1500.0, 300.0, 250.0, 20.0),  // leaf with stomata
      conditions(5.0, 79500.0, 300.0, 150.0, 100.0, 100.0),    // cool mountain site
      conditions(35.0, 95000.0, 4000.0, 700.0, 70.0, 30.0),    // hot dry day
      conditions(-10.0, 101325.0, 100.0, 50.0, 107.0, 107.0),  // frozen ground
  };
  for (const pmvar& pm : cases) {
    double rate = -1.0;
    ASSERT_EQ(penmon(&pm, 0, &rate), 0);
    const double expected = reference_rate(pm);
    // The routine takes the slope by a centred difference over 0.4 K, a few parts per million off
    // the analytic slope.
    EXPECT_NEAR(rate, expected, 2e-5 * expected) << "ta " << pm.ta << " vpd " << pm.vpd;
    EXPECT_GT(rate, 0.0);
  }
}

TEST(Penmon, WetSurfaceRateIsAPlausibleDailyDepth) {
  // 400 W m-2 over a 12 h day on a wet surface evaporates several mm.
  const pmvar pm = conditions(20.0, 101325.0, 1000.0, 400.0, 50.0, 50.0);
  double rate = 0.0;
  ASSERT_EQ(penmon(&pm, 0, &rate), 0);
  EXPECT_GT(rate * 43200.0, 5.0);
  EXPECT_LT(rate * 43200.0, 12.0);
}

TEST(Penmon, VapourPressureDeficitAloneDrivesEvaporation) {
  const pmvar pm = conditions(20.0, 101325.0, 1000.0, 0.0, 107.0, 107.0);
  double rate = 0.0;
  ASSERT_EQ(penmon(&pm, 0, &rate), 0);
  EXPECT_GT(rate, 0.0);
  EXPECT_NEAR(rate, reference_rate(pm), 2e-5 * rate);
  const pmvar still = conditions(20.0, 101325.0, 0.0, 0.0, 107.0, 107.0);
  ASSERT_EQ(penmon(&still, 0, &rate), 0);
  EXPECT_EQ(rate, 0.0);
}

TEST(Penmon, NonZeroFlagGivesTheLatentHeatFlux) {
  const pmvar pm = conditions(15.0, 90000.0, 800.0, 250.0, 120.0, 40.0);
  double rate = 0.0;
  double flux = 0.0;
  ASSERT_EQ(penmon(&pm, 0, &rate), 0);
  ASSERT_EQ(penmon(&pm, 1, &flux), 0);
  EXPECT_DOUBLE_EQ(flux / rate, 2502300.0 - 2430.54 * 15.0);  // J kg-1
}
