#include <gtest/gtest.h>

#include <cmath>

#include "carbon_nitrogen.h"

namespace {

struct Soil {
  epconst epc;
  epvar epv;
  siteconst sitec;
  cstate cs;
  cflux cf;
  nstate ns;
  nflux nf;
  decomp_potentials pot;
};

// A woody stand on moist soil with litter and soil pools of typical C:N.
Soil moist_soil() {
  Soil s;
  s.epc.woody = 1;
  s.epc.deadwood_cn = 400.0;
  s.epc.deadwood_fucel = 0.5;
  s.epc.deadwood_fscel = 0.2;
  s.epc.deadwood_flig = 0.3;
  s.sitec.psi_sat = -0.005;
  s.epv.psi = -0.001;
  s.cs.cwdc = 2.0;
  s.cs.litr1c = 0.1;
  s.ns.litr1n = 0.1 / 30.0;
  s.cs.litr2c = 0.3;
  s.ns.litr2n = 0.3 / 60.0;
  s.cs.litr3c = 0.2;
  s.ns.litr3n = 0.2 / 60.0;
  s.cs.litr4c = 0.4;
  s.ns.litr4n = 0.4 / 80.0;
  s.cs.soil1c = 0.05;
  s.cs.soil2c = 0.5;
  s.cs.soil3c = 3.0;
  s.cs.soil4c = 10.0;
  return s;
}

int run(Soil& s, double tsoil) {
  return decomp(tsoil, s.epc, s.epv, s.sitec, s.cs, s.cf, s.ns, s.nf, s.pot);
}

}  // namespace

TEST(Decomp, TemperatureScalar) {
  struct Case {
    double tsoil;
    double t_scalar;
  };
  const Case cases[] = {
      {25.0, 1.0},  {-10.0, std::exp(308.56 * (1.0 / 71.02 - 1.0 / 36.02))}, {-10.000001, 0.0},
      {-40.0, 0.0}, {35.0, std::exp(308.56 * (1.0 / 71.02 - 1.0 / 81.02))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tsoil);
    Soil s = moist_soil();
    ASSERT_EQ(run(s, c.tsoil), 0);
    EXPECT_NEAR(s.epv.t_scalar, c.t_scalar, 1e-12);
    EXPECT_EQ(s.epv.w_scalar, 1.0);
    EXPECT_EQ(s.epv.rate_scalar, s.epv.t_scalar);
  }
  Soil edge = moist_soil();
  run(edge, -10.0);
  EXPECT_GT(edge.epv.t_scalar, 0.0);
}

TEST(Decomp, WaterScalar) {
  struct Case {
    double psi;
    double w_scalar;
  };
  const double psi_sat = -0.005;
  const Case cases[] = {
      {-0.001, 1.0},                    // wetter than saturation
      {psi_sat, 1.0},                   // at saturation
      {-std::sqrt(10.0 * 0.005), 0.5},  // half way on the log scale
      {-10.0, 0.0},                     // the log of 1
      {-10.5, 0.0},                     // drier than -10 MPa
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.psi);
    Soil s = moist_soil();
    s.epv.psi = c.psi;
    run(s, 25.0);
    EXPECT_NEAR(s.epv.w_scalar, c.w_scalar, 1e-12);
    EXPECT_EQ(s.epv.rate_scalar, s.epv.w_scalar * s.epv.t_scalar);
  }
}

// Each potential is the base rate x rate scalar x pool, and each step's
// mineral N flux is loss x ((1 - respired fraction) / C:N of the receiving
// pool - 1 / C:N of the source pool), from the table of the cascade.
TEST(Decomp, PotentialsFollowTheCascade) {
  Soil s = moist_soil();
  s.epv.psi = -0.05;  // a rate scalar below 1
  run(s, 12.0);
  const double r = s.epv.rate_scalar;
  ASSERT_GT(r, 0.0);
  ASSERT_LT(r, 1.0);
  struct Step {
    const char* name;
    double loss;
    double immob;
    double k;
    double pool;
    double respired;
    double cn_to;
    double cn_from;
  };
  const Step steps[] = {
      {"l1s1", s.pot.pot_litr1c_loss, s.pot.pot_immob_l1s1, 0.7, 0.1, 0.39, 12.0, 30.0},
      {"l2s2", s.pot.pot_litr2c_loss, s.pot.pot_immob_l2s2, 0.07, 0.3, 0.55, 12.0, 60.0},
      {"l4s3", s.pot.pot_litr4c_loss, s.pot.pot_immob_l4s3, 0.014, 0.4, 0.29, 10.0, 80.0},
      {"s1s2", s.pot.pot_soil1c_loss, s.pot.pot_immob_s1s2, 0.07, 0.05, 0.28, 12.0, 12.0},
      {"s2s3", s.pot.pot_soil2c_loss, s.pot.pot_immob_s2s3, 0.014, 0.5, 0.46, 10.0, 12.0},
      {"s3s4", s.pot.pot_soil3c_loss, s.pot.pot_immob_s3s4, 0.0014, 3.0, 0.55, 10.0, 10.0},
  };
  double immob = 0.0;
  double mineralized = 0.0;
  for (const auto& st : steps) {
    SCOPED_TRACE(st.name);
    EXPECT_NEAR(st.loss, st.k * r * st.pool, 1e-15);
    EXPECT_NEAR(st.immob, st.loss * ((1.0 - st.respired) / st.cn_to - 1.0 / st.cn_from), 1e-15);
    (st.immob > 0.0 ? immob : mineralized) += std::fabs(st.immob);
  }
  EXPECT_NEAR(s.pot.pot_soil4c_loss, 0.0001 * r * 10.0, 1e-15);
  mineralized += s.pot.pot_soil4c_loss / 10.0;
  EXPECT_GT(immob, 0.0);  // the litter of high C:N immobilizes
  EXPECT_NEAR(s.pot.pot_immob, immob, 1e-15);
  EXPECT_NEAR(s.pot.pot_mineralized, mineralized, 1e-15);
  EXPECT_EQ(s.epv.daily_gross_nmin, s.pot.pot_mineralized);
  EXPECT_EQ(s.pot.k_litr4, 0.014 * r);
}

TEST(Decomp, WoodyTypesFragmentCoarseWoodyDebris) {
  Soil s = moist_soil();
  run(s, 25.0);
  const double loss = 0.001 * 2.0;  // the rate scalar is 1 at 25 deg C
  EXPECT_NEAR(s.cf.cwdc_to_litr2c, loss * 0.5, 1e-15);
  EXPECT_NEAR(s.cf.cwdc_to_litr3c, loss * 0.2, 1e-15);
  EXPECT_NEAR(s.cf.cwdc_to_litr4c, loss * 0.3, 1e-15);
  EXPECT_EQ(s.nf.cwdn_to_litr2n, s.cf.cwdc_to_litr2c / 400.0);
  EXPECT_EQ(s.nf.cwdn_to_litr3n, s.cf.cwdc_to_litr3c / 400.0);
  EXPECT_EQ(s.nf.cwdn_to_litr4n, s.cf.cwdc_to_litr4c / 400.0);

  Soil grass = moist_soil();
  grass.epc.woody = 0;
  run(grass, 25.0);
  for (double f : {grass.cf.cwdc_to_litr2c, grass.cf.cwdc_to_litr3c, grass.cf.cwdc_to_litr4c,
                   grass.nf.cwdn_to_litr2n, grass.nf.cwdn_to_litr3n, grass.nf.cwdn_to_litr4n})
    EXPECT_EQ(f, 0.0);
  EXPECT_GT(grass.pot.pot_litr1c_loss, 0.0);
}

// Litter without nitrogen takes all the N of the new soil organic matter
// from mineral N.
TEST(Decomp, LitterWithoutNitrogenImmobilizesAllItNeeds) {
  Soil s = moist_soil();
  s.ns.litr1n = 0.0;
  s.ns.litr2n = -1e-9;
  s.ns.litr4n = 0.0;
  run(s, 25.0);
  EXPECT_EQ(s.pot.pot_immob_l1s1, 0.61 * s.pot.pot_litr1c_loss * 0.08333333333333333);
  EXPECT_EQ(s.pot.pot_immob_l2s2,
            0.44999999999999996 * s.pot.pot_litr2c_loss * 0.08333333333333333);
  EXPECT_EQ(s.pot.pot_immob_l4s3, 0.71 * s.pot.pot_litr4c_loss * 0.1);
}

// Pools without carbon contribute nothing, and yesterday's potentials do not
// survive; below -10 deg C nothing decomposes or fragments.
TEST(Decomp, EmptyPoolsAndFrozenSoilGiveNoPotentials) {
  Soil s = moist_soil();
  s.cs.litr1c = 0.0;
  s.cs.litr2c = -0.01;
  s.cs.litr4c = 0.0;
  s.cs.soil1c = 0.0;
  s.cs.soil2c = -1e-12;
  s.cs.soil3c = 0.0;
  s.cs.soil4c = 0.0;
  s.pot = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  run(s, 25.0);
  const decomp_potentials& p = s.pot;
  for (double v : {p.pot_mineralized, p.pot_immob, p.pot_litr1c_loss, p.pot_immob_l1s1,
                   p.pot_litr2c_loss, p.pot_immob_l2s2, p.pot_litr4c_loss, p.pot_immob_l4s3,
                   p.pot_soil1c_loss, p.pot_immob_s1s2, p.pot_soil2c_loss, p.pot_immob_s2s3,
                   p.pot_soil3c_loss, p.pot_immob_s3s4, p.pot_soil4c_loss})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(s.epv.daily_gross_nmin, 0.0);
  EXPECT_EQ(p.k_litr4, 0.014 * s.epv.rate_scalar);

  Soil frozen = moist_soil();
  run(frozen, -12.0);
  EXPECT_EQ(frozen.epv.rate_scalar, 0.0);
  EXPECT_EQ(frozen.pot.pot_litr1c_loss, 0.0);
  EXPECT_EQ(frozen.pot.pot_soil4c_loss, 0.0);
  EXPECT_EQ(frozen.pot.pot_mineralized, 0.0);
  EXPECT_EQ(frozen.cf.cwdc_to_litr2c, 0.0);
  EXPECT_EQ(frozen.pot.k_litr4, 0.0);
}
