/*
 * Checks the daily evaporation and transpiration of canopy_et against multipliers worked out by
 * hand, conductances rebuilt in the test, and rates obtained from penmon. The tests start from the
 * summer_day, conifer and canopy fixtures, change the fields they are about, and call run, which
 * returns the status, messages, updated epvar and fluxes together. Because pm_rate and
 * wet_canopy_rate call penmon themselves, the tests pin how canopy_et combines its results, not
 * whether those results are right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/water/water_internal.h"
#include "test_support.h"
#include "water.h"

namespace {

// Neither tmin nor vpd limits the stomata on this day: 8 is above the 0 where the tmin ramp
// starts, and 600 is below conifer's 940. The expected wet canopy rate uses swabs, the dry ones
// the two per_plai values.
metvar summer_day() {
  metvar metv;
  metv.tday = 22.0;
  metv.tmin = 8.0;
  metv.vpd = 600.0;
  metv.swabs = 300.0;
  metv.swabs_per_plaisun = 160.0;
  metv.swabs_per_plaishade = 45.0;
  metv.ppfd_per_plaisun = 900.0;
  metv.ppfd_per_plaishade = 150.0;
  metv.pa = 96000.0;
  metv.dayl = 50000.0;
  return metv;
}

// The vpd names refer to the multiplier, not the deficit: reduction starts at vpd_max (940) and is
// complete at vpd_min (4100). Likewise psi_close starts the closure and psi_sat completes it.
epconst conifer() {
  epconst epc;
  epc.psi_close = -0.65;
  epc.psi_sat = -2.5;
  epc.vpd_max = 940.0;
  epc.vpd_min = 4100.0;
  epc.gl_smax = 0.006;
  epc.gl_c = 0.00006;
  epc.gl_bl = 0.09;
  return epc;
}

// The sunlit and shaded areas must add up to proj_lai: about 0.950 + 2.050 = 3. A psi of -0.3 is
// wetter than conifer's -0.65, so soil water does not limit either.
epvar canopy() {
  epvar epv;
  epv.psi = -0.3;
  epv.proj_lai = 3.0;
  epv.plaisun = 1.0 - std::exp(-3.0);
  epv.plaishade = 3.0 - epv.plaisun;
  return epv;
}

struct Day {
  int status = -1;
  std::string out;
  epvar epv;
  wflux wf;
};

// Takes epv by value, so the caller's canopy stays as it was and can be reused for a second run on
// the same conditions.
Day run(const metvar& metv, const epconst& epc, epvar epv, double intercepted, int store = 1) {
  Day d;
  d.wf.prcp_to_canopyw = intercepted;
  pindor_test::Captured cap;
  d.status = canopy_et(cap.sink, metv, epc, epv, d.wf, store);
  d.out = cap.sink.messages;
  // Copied only after the call, because canopy_et writes its results into the local parameter.
  d.epv = epv;
  return d;
}

// Resistances go in, so callers pass reciprocals of conductances. The braces fill pmvar by
// position and depend on the order of its fields.
double pm_rate(const metvar& metv, double irad, double rv, double rh) {
  const pmvar pm{metv.tday, metv.pa, metv.vpd, irad, rv, rh};
  double rate = 0.0;
  penmon(&pm, 0, &rate);
  return rate;
}

// Rate at which the wet canopy evaporates (kg m-2 s-1).
double wet_canopy_rate(const metvar& metv, const epconst& epc, const epvar& epv) {
  // The boundary layer conductance of one leaf layer is scaled by leaf area to the whole canopy.
  // Water on the leaf surface passes no stomata, so vapour and heat get the same resistance.
  const double gce = epc.gl_bl * conductance_correction(metv.tday, metv.pa) * epv.proj_lai;
  return pm_rate(metv, metv.swabs, 1.0 / gce, 1.0 / gce);
}

}  // namespace

TEST(CanopyEt, MultipliersAtTheEndsOfTheirRamps) {
  struct Case {
    const char* what;
    double psi, tmin, vpd;
    double m_psi, m_tmin, m_vpd;
  };
  // Each row moves at most one input off the unlimited day. The halfway rows are the midpoints of
  // linear ramps: (-2.5 + 1.575) / (-2.5 + 0.65) = 0.5 for psi, 1 - 4 / 8 = 0.5 for tmin, and
  // (4100 - 2520) / (4100 - 940) = 0.5 for vpd.
  const Case cases[] = {
      {"no limits", -0.3, 8.0, 600.0, 1.0, 1.0, 1.0},
      {"psi at the start of closure", -0.65, 8.0, 600.0, 1.0, 1.0, 1.0},
      {"psi halfway", -1.575, 8.0, 600.0, 0.5, 1.0, 1.0},
      {"psi at complete closure", -2.5, 8.0, 600.0, 0.0, 1.0, 1.0},
      {"psi below complete closure", -4.0, 8.0, 600.0, 0.0, 1.0, 1.0},
      {"tmin 0", -0.3, 0.0, 600.0, 1.0, 1.0, 1.0},
      {"tmin -4", -0.3, -4.0, 600.0, 1.0, 0.5, 1.0},
      {"tmin -8", -0.3, -8.0, 600.0, 1.0, 0.0, 1.0},
      {"tmin below -8", -0.3, -9.0, 600.0, 1.0, 0.0, 1.0},
      {"vpd at the start of reduction", -0.3, 8.0, 940.0, 1.0, 1.0, 1.0},
      {"vpd halfway", -0.3, 8.0, 2520.0, 1.0, 1.0, 0.5},
      {"vpd at complete reduction", -0.3, 8.0, 4100.0, 1.0, 1.0, 0.0},
      {"vpd above complete reduction", -0.3, 8.0, 5000.0, 1.0, 1.0, 0.0},
  };
  const epconst epc = conifer();
  for (const Case& c : cases) {
    metvar metv = summer_day();
    metv.tmin = c.tmin;
    metv.vpd = c.vpd;
    epvar epv = canopy();
    epv.psi = c.psi;
    const Day d = run(metv, epc, epv, 0.0);
    ASSERT_EQ(d.status, 0) << c.what;
    EXPECT_EQ(d.out, "") << c.what;
    EXPECT_DOUBLE_EQ(d.epv.m_psi, c.m_psi) << c.what;
    EXPECT_DOUBLE_EQ(d.epv.m_tmin, c.m_tmin) << c.what;
    EXPECT_DOUBLE_EQ(d.epv.m_vpd, c.m_vpd) << c.what;
    const double product = c.m_psi * c.m_vpd * c.m_tmin;
    // In the rows where one multiplier is 0 the product vanishes and the floor of 1e-8 takes over.
    EXPECT_DOUBLE_EQ(d.epv.m_final_sun, std::fmax(product * d.epv.m_ppfd_sun, 1e-8)) << c.what;
    EXPECT_DOUBLE_EQ(d.epv.m_final_shade, std::fmax(product * d.epv.m_ppfd_shade, 1e-8)) << c.what;
    EXPECT_GT(d.wf.soilw_trans, 0.0) << c.what;
  }
}

TEST(CanopyEt, LightMultiplierIsHalfAt75) {
  metvar metv = summer_day();
  metv.ppfd_per_plaisun = 75.0;
  metv.ppfd_per_plaishade = 0.0;
  // The light multiplier is ppfd / (75 + ppfd): 75 / 150 = 0.5 and 0 / 75 = 0. Nothing else limits
  // this day, so the final sunlit value is the light multiplier alone.
  const Day d = run(metv, conifer(), canopy(), 0.0);
  EXPECT_DOUBLE_EQ(d.epv.m_ppfd_sun, 0.5);
  EXPECT_EQ(d.epv.m_ppfd_shade, 0.0);
  EXPECT_DOUBLE_EQ(d.epv.m_final_sun, 0.5);
}

TEST(CanopyEt, ClosedStomataKeepAFloorAndTheCuticleTranspires) {
  const epconst epc = conifer();
  // Repeats tday and pa of summer_day as literals, so it has to change along with them.
  const double c = conductance_correction(22.0, 96000.0);
  metvar dark = summer_day();
  dark.ppfd_per_plaisun = dark.ppfd_per_plaishade = 0.0;
  epvar dry = canopy();
  // Drier than psi_sat, so the psi multiplier is 0 and closes the stomata in full light.
  dry.psi = -3.0;
  struct Case {
    const char* what;
    metvar metv;
    epvar epv;
  };
  const Case cases[] = {{"no light", dark, canopy()}, {"dry soil", summer_day(), dry}};
  for (const Case& k : cases) {
    const Day d = run(k.metv, epc, k.epv, 0.0);
    EXPECT_EQ(d.epv.m_final_sun, 1e-8) << k.what;
    EXPECT_EQ(d.epv.m_final_shade, 1e-8) << k.what;
    EXPECT_DOUBLE_EQ(d.epv.gl_s_sun, 0.006 * 1e-8 * c) << k.what;
    EXPECT_GT(d.epv.gl_s_sun, 0.0) << k.what;
    EXPECT_GT(d.epv.gl_t_wv_sun, 0.0) << k.what;
    EXPECT_GT(d.wf.soilw_trans, 0.0) << k.what;
  }
}

TEST(CanopyEt, LeafConductanceIsBoundaryLayerInSeriesWithStomataAndCuticle) {
  const epconst epc = conifer();
  const metvar metv = summer_day();
  const Day d = run(metv, epc, canopy(), 0.0);
  const double c = conductance_correction(metv.tday, metv.pa);
  EXPECT_DOUBLE_EQ(d.epv.gl_bl, 0.09 * c);
  EXPECT_DOUBLE_EQ(d.epv.gl_c, 0.00006 * c);
  EXPECT_DOUBLE_EQ(d.epv.gl_s_sun, 0.006 * d.epv.m_final_sun * c);
  EXPECT_DOUBLE_EQ(d.epv.gl_s_shade, 0.006 * d.epv.m_final_shade * c);
  // Stomata and cuticle are parallel paths, so their conductances add first; the boundary layer
  // follows in series, so there the reciprocals add.
  EXPECT_DOUBLE_EQ(1.0 / d.epv.gl_t_wv_sun,
                   1.0 / d.epv.gl_bl + 1.0 / (d.epv.gl_s_sun + d.epv.gl_c));
  EXPECT_DOUBLE_EQ(1.0 / d.epv.gl_t_wv_shade,
                   1.0 / d.epv.gl_bl + 1.0 / (d.epv.gl_s_shade + d.epv.gl_c));
  // At 900 against 150 the light multipliers are about 0.92 and 0.67, so sunlit leaves conduct
  // more.
  EXPECT_GT(d.epv.gl_t_wv_sun, d.epv.gl_t_wv_shade);
}

TEST(CanopyEt, DryCanopyTranspiresAllDay) {
  const epconst epc = conifer();
  metvar metv = summer_day();
  metv.dayl = 45000.0;  // a daylength at which the grouping of the sum shows in the last bit
  const epvar epv = canopy();
  const Day d = run(metv, epc, epv, 0.0);
  ASSERT_EQ(d.status, 0);
  // Vapour meets the whole leaf path while heat crosses only the boundary layer, hence the two
  // different conductances.
  const double r_sun = pm_rate(metv, 160.0, 1.0 / d.epv.gl_t_wv_sun, 1.0 / d.epv.gl_bl);
  const double r_shade = pm_rate(metv, 45.0, 1.0 / d.epv.gl_t_wv_shade, 1.0 / d.epv.gl_bl);
  // Each canopy's rate times its leaf area times the time, summed: bit for bit.
  EXPECT_EQ(d.wf.soilw_trans, r_sun * epv.plaisun * 45000.0 + r_shade * epv.plaishade * 45000.0);
  EXPECT_EQ(d.wf.canopyw_evap, 0.0);
  EXPECT_EQ(d.wf.canopyw_to_soilw, 0.0);
}

TEST(CanopyEt, InterceptedWaterEvaporatesFirstThenTheLeavesTranspire) {
  const epconst epc = conifer();
  const metvar metv = summer_day();
  const epvar epv = canopy();
  const double e = wet_canopy_rate(metv, epc, epv);
  const double dry_trans = run(metv, epc, epv, 0.0).wf.soilw_trans;

  // With t_wet = 0.25 * dayl, three quarters of the day is left. The transpiration rate is
  // constant over the day, so the total shrinks in the same proportion.
  const double intercepted = 0.25 * e * metv.dayl;  // dries in a quarter of the day
  const Day d = run(metv, epc, epv, intercepted);
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.wf.canopyw_evap, intercepted);
  EXPECT_EQ(d.wf.canopyw_to_soilw, 0.0);
  const double t_wet = intercepted / e;
  EXPECT_DOUBLE_EQ(d.wf.soilw_trans, dry_trans * (metv.dayl - t_wet) / metv.dayl);
  EXPECT_NEAR(d.wf.soilw_trans, 0.75 * dry_trans, 1e-12);
}

TEST(CanopyEt, CanopyDryingExactlyAtDuskLeavesNoTimeToTranspire) {
  const epconst epc = conifer();
  const metvar metv = summer_day();
  const epvar epv = canopy();
  const double e = wet_canopy_rate(metv, epc, epv);
  // Multiplying by e and dividing again can miss dayl by a rounding step. The loops move the
  // amount one representable number at a time until the quotient equals the daylength, which puts
  // the case exactly on the boundary.
  double intercepted = e * metv.dayl;
  while (intercepted / e > metv.dayl) intercepted = std::nextafter(intercepted, 0.0);
  while (intercepted / e < metv.dayl) intercepted = std::nextafter(intercepted, 1.0);
  ASSERT_EQ(intercepted / e, metv.dayl);
  const Day d = run(metv, epc, epv, intercepted);
  EXPECT_EQ(d.wf.canopyw_evap, intercepted);
  EXPECT_EQ(d.wf.soilw_trans, 0.0);
  EXPECT_EQ(d.wf.canopyw_to_soilw, 0.0);
}

TEST(CanopyEt, CanopyWetAllDayDripsTheRestAndDoesNotTranspire) {
  const epconst epc = conifer();
  const metvar metv = summer_day();
  const epvar epv = canopy();
  const double e = wet_canopy_rate(metv, epc, epv);
  // Three days' worth of evaporation: one part evaporates and the other two drip to the soil.
  const double intercepted = 3.0 * e * metv.dayl;
  const Day d = run(metv, epc, epv, intercepted);
  ASSERT_EQ(d.status, 0);
  EXPECT_DOUBLE_EQ(d.wf.canopyw_evap, e * metv.dayl);
  EXPECT_EQ(d.wf.soilw_trans, 0.0);
  EXPECT_EQ(d.wf.canopyw_to_soilw, intercepted - d.wf.canopyw_evap);
  EXPECT_NEAR(d.wf.canopyw_to_soilw, 2.0 * e * metv.dayl, 1e-12);
}

TEST(CanopyEt, StoreFlagDecidesWhatReachesEpv) {
  const epconst epc = conifer();
  const metvar metv = summer_day();
  epvar before = canopy();
  // Yesterday's values in every field canopy_et may write.
  for (double* f :
       {&before.m_ppfd_sun, &before.m_ppfd_shade, &before.m_psi, &before.m_tmin, &before.m_vpd,
        &before.m_final_sun, &before.m_final_shade, &before.m_co2, &before.gl_bl, &before.gl_c,
        &before.gl_s_sun, &before.gl_s_shade, &before.gl_e_wv, &before.gl_sh, &before.gc_e_wv,
        &before.gc_sh, &before.gl_t_wv_sun, &before.gl_t_wv_shade})
    *f = -7.0;

  // With store 0 only the two gl_t_wv conductances may be written. The marker -7 cannot be
  // mistaken for a result, as multipliers and conductances do not go negative.
  const Day quiet = run(metv, epc, before, 0.0, 0);
  EXPECT_GT(quiet.epv.gl_t_wv_sun, 0.0);
  EXPECT_GT(quiet.epv.gl_t_wv_shade, 0.0);
  for (double v : {quiet.epv.m_ppfd_sun, quiet.epv.m_ppfd_shade, quiet.epv.m_psi, quiet.epv.m_tmin,
                   quiet.epv.m_vpd, quiet.epv.m_final_sun, quiet.epv.m_final_shade, quiet.epv.m_co2,
                   quiet.epv.gl_bl, quiet.epv.gl_c, quiet.epv.gl_s_sun, quiet.epv.gl_s_shade,
                   quiet.epv.gl_e_wv, quiet.epv.gl_sh, quiet.epv.gc_e_wv, quiet.epv.gc_sh})
    EXPECT_EQ(v, -7.0);

  const Day stored = run(metv, epc, before, 0.0, 1);
  // The flag affects only what is saved, so conductances and fluxes must match the quiet run
  // exactly.
  EXPECT_EQ(stored.epv.gl_t_wv_sun, quiet.epv.gl_t_wv_sun);
  EXPECT_EQ(stored.wf.soilw_trans, quiet.wf.soilw_trans);
  const double gbl = 0.09 * conductance_correction(metv.tday, metv.pa);
  EXPECT_EQ(stored.epv.m_co2, 1.0);
  EXPECT_DOUBLE_EQ(stored.epv.m_ppfd_sun, 900.0 / 975.0);
  EXPECT_DOUBLE_EQ(stored.epv.m_ppfd_shade, 150.0 / 225.0);
  EXPECT_EQ(stored.epv.m_psi, 1.0);
  EXPECT_EQ(stored.epv.m_tmin, 1.0);
  EXPECT_EQ(stored.epv.m_vpd, 1.0);
  EXPECT_DOUBLE_EQ(stored.epv.gl_bl, gbl);
  EXPECT_EQ(stored.epv.gl_e_wv, stored.epv.gl_bl);
  EXPECT_EQ(stored.epv.gl_sh, stored.epv.gl_bl);
  // The 3.0 is canopy's proj_lai, which scales leaf conductance to canopy conductance.
  EXPECT_DOUBLE_EQ(stored.epv.gc_e_wv, gbl * 3.0);
  EXPECT_EQ(stored.epv.gc_sh, stored.epv.gc_e_wv);
  // Fields canopy_et reads are left alone.
  EXPECT_EQ(stored.epv.psi, before.psi);
  EXPECT_EQ(stored.epv.proj_lai, before.proj_lai);
}

TEST(CanopyEt, DeficitAtACoincidentStartAndEndOfReductionClosesFully) {
  // A constants file may give the same deficit for the start and the end of
  // the reduction; a day at exactly that deficit must not divide 0 by 0.
  epconst epc = conifer();
  epc.vpd_max = epc.vpd_min = 1500.0;
  metvar metv = summer_day();
  struct Case {
    double vpd, m_vpd;
  };
  // The shared point belongs to the closed side: 1499 still gives 1, while 1500 already gives 0.
  for (const Case& c : {Case{1499.0, 1.0}, Case{1500.0, 0.0}, Case{1501.0, 0.0}}) {
    metv.vpd = c.vpd;
    const Day d = run(metv, epc, canopy(), 0.0);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.epv.m_vpd, c.m_vpd) << "vpd " << c.vpd;
    EXPECT_TRUE(std::isfinite(d.wf.soilw_trans)) << "vpd " << c.vpd;
    // Full closure leaves the 1e-8 floor and the cuticle, so some water still gets out.
    EXPECT_GT(d.wf.soilw_trans, 0.0) << "vpd " << c.vpd;
  }
}
