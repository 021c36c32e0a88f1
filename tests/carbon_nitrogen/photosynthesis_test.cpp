#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/carbon_nitrogen/carbon_nitrogen_internal.h"
#include "test_support.h"

namespace {

// A sunlit C3 leaf at 25 deg C: 380 ppm at sea-level pressure, 2 gN per m2 of
// leaf, 10% of it in Rubisco.
psn c3_leaf() {
  psn p;
  p.c3 = 1;
  p.pa = 100000.0;
  p.co2 = 380.0;
  p.t = 25.0;
  p.lnc = 0.002;
  p.flnr = 0.1;
  p.ppfd = 500.0;
  p.g = 1.3;
  p.dlmr = 1.0;
  return p;
}

psn c4_leaf() {
  psn p = c3_leaf();
  p.c3 = 0;
  return p;
}

// Runs photosynthesis and returns what it printed.
std::string run(psn& p, int* status) {
  pindor_test::Captured cap;
  *status = photosynthesis(cap.sink, p);
  return cap.sink.messages;
}

double demand_carboxylation(const psn& p, double ci) {
  return p.vmax * (ci - p.gamma) / (ci + p.kc * (1.0 + p.o2 / p.ko)) - p.dlmr;
}
double demand_electron_transport(const psn& p, double ci) {
  return p.j * (ci - p.gamma) / (4.5 * ci + 10.5 * p.gamma) - p.dlmr;
}

}  // namespace

// The result solves supply A = g (Ca - Ci) together with the demand of the
// limiting process; reference values computed independently.
TEST(Photosynthesis, C3LeafSolvesSupplyAndDemand) {
  psn p = c3_leaf();
  int status = -1;
  EXPECT_EQ(run(p, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(p.ca, 38.0);
  EXPECT_DOUBLE_EQ(p.o2, 21000.0);
  EXPECT_DOUBLE_EQ(p.ko, 24800.0);
  EXPECT_DOUBLE_EQ(p.kc, 40.4);
  EXPECT_NEAR(p.gamma, 3.5920161290322588, 1e-12);
  EXPECT_NEAR(p.vmax, 85.92, 1e-10);
  EXPECT_NEAR(p.jmax, 180.432, 1e-10);
  EXPECT_NEAR(p.j, 110.71493146593436, 1e-9);
  EXPECT_NEAR(p.av, 17.271657857064923, 1e-9);
  EXPECT_NEAR(p.aj, 15.125217972765434, 1e-9);
  EXPECT_EQ(p.a, p.aj);  // light limited
  EXPECT_DOUBLE_EQ(p.ci, p.ca - p.a / p.g);
  EXPECT_NEAR(demand_electron_transport(p, p.ci), p.a, 1e-9);

  // The smaller root of 0.7 J^2 - (jmax + pabs/2.6) J + jmax pabs/2.6 = 0.
  const double q = 0.85 * p.ppfd / 2.6;
  EXPECT_NEAR(0.7 * p.j * p.j - (p.jmax + q) * p.j + p.jmax * q, 0.0, 1e-8);
  EXPECT_LT(p.j, p.jmax);

  // The carboxylation-limited rate solves its own pair of equations.
  const double ci_v = p.ca - p.av / p.g;
  EXPECT_NEAR(demand_carboxylation(p, ci_v), p.av, 1e-9);
}

// At 15 deg C the low-temperature forms are used; they meet the
// high-temperature forms there, and below it respond 1.8 times more steeply.
TEST(Photosynthesis, FifteenDegreesTakesTheLowTemperatureBranch) {
  psn p = c3_leaf();
  p.t = 15.0;
  int status = -1;
  run(p, &status);
  EXPECT_EQ(p.kc, 404.0 / 2.1 * 0.1);
  EXPECT_EQ(p.vmax, 3.6 / 2.4 * 16666.666666666668 * p.flnr * p.lnc * 7.16);
  EXPECT_NEAR(p.kc, 404.0 * std::pow(2.1, -1.0) * 0.1, 1e-12);
  EXPECT_NEAR(p.vmax, 3.6 * std::pow(2.4, -1.0) * 16666.666666666668 * p.flnr * p.lnc * 7.16,
              1e-12);

  psn above = c3_leaf();
  above.t = 15.0 + 1e-9;
  run(above, &status);
  EXPECT_NEAR(above.kc, p.kc, 1e-8);

  psn cold = c3_leaf();
  cold.t = 5.0;
  run(cold, &status);
  EXPECT_NEAR(p.kc / cold.kc, 2.1 * 1.8, 1e-12);
  EXPECT_NEAR(p.vmax / cold.vmax, 2.4 * 1.8, 1e-12);
  psn warm = c3_leaf();
  warm.t = 25.0;
  run(warm, &status);
  EXPECT_NEAR(warm.kc / p.kc, 2.1, 1e-12);
  EXPECT_NEAR(warm.vmax / p.vmax, 2.4, 1e-12);
}

// C4 leaves see ten times the CO2 and need 3.5 photons per electron; nothing
// else of the biochemistry changes.
TEST(Photosynthesis, C4ConcentratesCO2AndNeedsMorePhotons) {
  psn p3 = c3_leaf();
  psn p4 = c4_leaf();
  int status = -1;
  run(p3, &status);
  run(p4, &status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(p4.ca, 10.0 * p3.ca);
  EXPECT_EQ(p4.o2, p3.o2);
  EXPECT_EQ(p4.gamma, p3.gamma);
  EXPECT_EQ(p4.kc, p3.kc);
  EXPECT_EQ(p4.ko, p3.ko);
  EXPECT_EQ(p4.vmax, p3.vmax);
  EXPECT_EQ(p4.jmax, p3.jmax);
  const double q = 0.85 * p4.ppfd / 3.5;
  EXPECT_NEAR(0.7 * p4.j * p4.j - (p4.jmax + q) * p4.j + p4.jmax * q, 0.0, 1e-8);
  EXPECT_LT(p4.j, p3.j);
  EXPECT_NEAR(demand_electron_transport(p4, p4.ci), p4.a, 1e-9);
}

// In the dark the leaf only respires.
TEST(Photosynthesis, NoLightGivesMinusLeafRespiration) {
  for (psn p : {c3_leaf(), c4_leaf()}) {
    p.ppfd = 0.0;
    p.dlmr = 0.7;
    int status = -1;
    EXPECT_EQ(run(p, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(p.j, 0.0);
    EXPECT_NEAR(p.aj, -0.7, 1e-12);
    EXPECT_GT(p.av, p.aj);
    EXPECT_EQ(p.a, p.aj);
    EXPECT_DOUBLE_EQ(p.ci, p.ca + 0.7 / p.g);
  }
}

// a is av only when av is strictly below aj. Equal rates (no Rubisco, no
// light: both are -dlmr) give aj; a carboxylation rate that is not a number
// is never below aj, so aj is taken as well.
TEST(Photosynthesis, TakesAjUnlessAvIsBelow) {
  psn p = c3_leaf();
  p.lnc = 0.0;
  p.ppfd = 0.0;
  p.dlmr = 0.0;
  int status = -1;
  run(p, &status);
  EXPECT_EQ(p.av, p.aj);
  EXPECT_EQ(p.a, p.aj);

  psn nan_av = c3_leaf();
  nan_av.g = -0.1;
  nan_av.dlmr = 100.0;
  run(nan_av, &status);
  ASSERT_TRUE(std::isnan(nan_av.av));
  EXPECT_FALSE(std::isnan(nan_av.aj));
  EXPECT_EQ(nan_av.a, nan_av.aj);

  psn dark = c3_leaf();
  dark.ppfd = 0.0;
  psn bright = c3_leaf();
  bright.ppfd = 3000.0;
  run(dark, &status);
  run(bright, &status);
  EXPECT_EQ(dark.a, dark.aj);
  EXPECT_EQ(bright.a, bright.av);
}

// A negative discriminant (possible only with unphysical inputs such as a
// negative conductance) is reported once per quadratic and fails the call.
TEST(Photosynthesis, NegativeDiscriminantIsReported) {
  struct Case {
    double g;
    double dlmr;
    double co2;
    bool av_bad;
    bool aj_bad;
  };
  const Case cases[] = {
      {-0.1, 100.0, 380.0, true, false},
      {-10.0, 1.0, 1.0, false, true},
      {-1.0, 0.0, 1.0, true, true},
  };
  const std::string line = "negative root error in psn routine\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "g " << c.g << " dlmr " << c.dlmr << " co2 " << c.co2);
    psn p = c3_leaf();
    p.g = c.g;
    p.dlmr = c.dlmr;
    p.co2 = c.co2;
    int status = -1;
    const std::string out = run(p, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, (c.av_bad ? line : "") + (c.aj_bad ? line : ""));
    EXPECT_EQ(std::isnan(p.av), c.av_bad);
    EXPECT_EQ(std::isnan(p.aj), c.aj_bad);
  }
}

// Net assimilation rises with light and with CO2 and levels off: monotone and
// concave on even grids, for C3 and C4 leaves.
TEST(Photosynthesis, RisesAndSaturatesWithLightAndCO2) {
  struct Sweep {
    const char* what;
    double psn::*input;
    double first;
    double step;
  };
  const Sweep sweeps[] = {{"ppfd", &psn::ppfd, 0.0, 100.0}, {"co2", &psn::co2, 100.0, 100.0}};
  for (int c3 : {1, 0}) {
    for (const auto& s : sweeps) {
      SCOPED_TRACE(testing::Message() << s.what << (c3 ? " C3" : " C4"));
      std::vector<double> a;
      for (int k = 0; k < 40; ++k) {
        psn p = c3_leaf();
        p.c3 = c3;
        p.*s.input = s.first + k * s.step;
        int status = -1;
        EXPECT_EQ(run(p, &status), "");
        ASSERT_EQ(status, 0);
        a.push_back(p.a);
      }
      for (std::size_t k = 1; k < a.size(); ++k) {
        EXPECT_GE(a[k], a[k - 1]) << k;
        if (k >= 2) {
          EXPECT_LE(a[k] - a[k - 1], a[k - 1] - a[k - 2] + 1e-9) << k;
        }
      }
      EXPECT_GT(a[5], a[0]);
      EXPECT_LT(a.back() - a[a.size() - 2], 0.05 * (a[1] - a[0]));  // saturated
    }
  }
}
