/*
 * Checks how radtrans turns leaf carbon into sunlit and shaded leaf area and then shares the
 * absorbed shortwave and PAR between the two. The run helper passes metv and epv by reference, so
 * a second call on the same objects acts as the next day and finds the previous day's canopy in
 * them. The failure tests compare the exact messages, including their order when several faults
 * occur together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "test_support.h"
#include "water.h"

namespace {

// A specific leaf area of 20 makes proj_lai 20 * leafc, so 0.2 gives 4 and 0.05 gives 1.
epconst canopy_constants(double ext_coef) {
  epconst epc;
  epc.avg_proj_sla = 20.0;
  epc.sla_ratio = 2.0;
  epc.lai_ratio = 2.6;
  epc.ext_coef = ext_coef;
  return epc;
}

metvar sunny_day() {
  metvar metv;
  metv.swavgfd = 500.0;
  metv.par = 225.0;
  return metv;
}

struct Result {
  int status;
  std::string out;
};

// The capture is new for each call, so the returned text holds the messages of that day only.
Result run(double leafc, double ext_coef, metvar& metv, epvar& epv, double albedo = 0.2) {
  cstate cs;
  cs.leafc = leafc;
  pindor_test::Captured cap;
  const int status = radtrans(cap.sink, cs, canopy_constants(ext_coef), metv, epv, albedo);
  return {status, cap.sink.messages};
}

}  // namespace

TEST(Radtrans, SplitsLeafAreaIntoSunlitAndShaded) {
  metvar metv = sunny_day();
  epvar epv;
  const Result r = run(0.2, 0.5, metv, epv);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_DOUBLE_EQ(epv.proj_lai, 4.0);
  // 4 * lai_ratio = 4 * 2.6.
  EXPECT_DOUBLE_EQ(epv.all_lai, 10.4);
  EXPECT_NEAR(epv.plaisun, 0.9816844, 1e-7);  // 1 - exp(-4)
  EXPECT_DOUBLE_EQ(epv.plaisun + epv.plaishade, 4.0);
  // Sunlit and shaded leaves hold all the leaf carbon, and shaded leaves
  // have twice the specific leaf area.
  EXPECT_DOUBLE_EQ(epv.plaisun / epv.sun_proj_sla + epv.plaishade / epv.shade_proj_sla, 0.2);
  EXPECT_DOUBLE_EQ(epv.shade_proj_sla, 2.0 * epv.sun_proj_sla);
}

TEST(Radtrans, AbsorbsShortwaveAndParByBeersLaw) {
  metvar metv = sunny_day();
  epvar epv;
  ASSERT_EQ(run(0.2, 0.5, metv, epv).status, 0);
  const double f = 1.0 - std::exp(-2.0);  // k * proj_lai = 2
  // The shortwave albedo removes 20 percent, the PAR albedo a third of that.
  EXPECT_DOUBLE_EQ(metv.swabs + metv.swtrans, 400.0);
  EXPECT_DOUBLE_EQ(metv.swabs, 400.0 * f);
  // 225 * (1 - 0.2 / 3) = 210 is the PAR left after reflection.
  EXPECT_DOUBLE_EQ(metv.parabs, 210.0 * f);
  // Sunlit leaves get k times the flux above the canopy; the shaded ones
  // the rest of what the canopy absorbs.
  EXPECT_DOUBLE_EQ(metv.swabs_per_plaisun, 200.0);
  EXPECT_DOUBLE_EQ(metv.swabs_per_plaisun * epv.plaisun + metv.swabs_per_plaishade * epv.plaishade,
                   metv.swabs);
  // Half of 210 is 105, and 4.55 converts it from absorbed PAR to photon flux.
  EXPECT_DOUBLE_EQ(metv.ppfd_per_plaisun, 105.0 * 4.55);
  EXPECT_DOUBLE_EQ(
      (metv.ppfd_per_plaisun * epv.plaisun + metv.ppfd_per_plaishade * epv.plaishade) / 4.55,
      metv.parabs);
  EXPECT_GT(metv.swabs_per_plaishade, 0.0);
  EXPECT_LT(metv.swabs_per_plaishade, metv.swabs_per_plaisun);
}

TEST(Radtrans, DenseCanopyLetsAlmostNothingThrough) {
  metvar metv = sunny_day();
  epvar epv;
  // Light passing through is 500 * exp(-20), about 1e-6, which sets the tolerance of 1e-5 below.
  ASSERT_EQ(run(2.0, 0.5, metv, epv, 0.0).status, 0);  // proj_lai 40
  EXPECT_NEAR(epv.plaisun, 1.0, 1e-15);
  EXPECT_NEAR(metv.swtrans, 0.0, 1e-5);
  EXPECT_NEAR(metv.swabs, 500.0, 1e-5);
  EXPECT_NEAR(metv.parabs, 225.0, 1e-5);
}

TEST(Radtrans, LeaflessDayHasNoLeafAreaAndPassesAllLight) {
  metvar metv = sunny_day();
  metv.swabs_per_plaisun = metv.ppfd_per_plaishade = 7.0;  // yesterday's values
  epvar epv;
  // Nonzero leftovers show that a leafless day clears the old canopy and does not merely skip the
  // calculation.
  epv.proj_lai = epv.all_lai = epv.plaisun = epv.plaishade = 3.0;
  epv.sun_proj_sla = epv.shade_proj_sla = 30.0;
  const Result r = run(0.0, 0.5, metv, epv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  for (double v : {epv.proj_lai, epv.all_lai, epv.plaisun, epv.plaishade, epv.sun_proj_sla,
                   epv.shade_proj_sla})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(metv.swabs, 0.0);
  EXPECT_EQ(metv.parabs, 0.0);
  // Only the albedo is taken off: 500 * 0.8.
  EXPECT_EQ(metv.swtrans, 400.0);
  for (double v : {metv.swabs_per_plaisun, metv.swabs_per_plaishade, metv.ppfd_per_plaisun,
                   metv.ppfd_per_plaishade})
    EXPECT_EQ(v, 0.0);
}

TEST(Radtrans, NegativeLeafCarbonFailsAndKeepsYesterdaysCanopy) {
  metvar metv = sunny_day();
  epvar epv;
  // This first call must succeed, because the failing one falls back on the canopy it leaves in
  // epv.
  ASSERT_EQ(run(0.05, 0.5, metv, epv).status, 0);  // yesterday: proj_lai 1
  const epvar yesterday = epv;
  const Result r = run(-1e-3, 0.5, metv, epv);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "FATAL ERROR: Negative leaf carbon pool\n"
            "leafc = -1.0000000e-03\n");
  EXPECT_EQ(epv.proj_lai, yesterday.proj_lai);
  EXPECT_EQ(epv.plaishade, yesterday.plaishade);
  EXPECT_EQ(epv.sun_proj_sla, yesterday.sun_proj_sla);
  // The radiation still runs on yesterday's canopy.
  EXPECT_DOUBLE_EQ(metv.swabs, 400.0 * (1.0 - std::exp(-0.5)));
}

TEST(Radtrans, SteepExtinctionOverdrawsTheShadedCanopy) {
  // With k > 1 and a sparse canopy, k * S * plaisun exceeds what the canopy
  // absorbs, for shortwave and for PAR.
  metvar metv = sunny_day();
  epvar epv;
  // The sunlit part claims 2 * 400 * (1 - exp(-0.1)) = 76.13, but the canopy absorbs only 400 * (1
  // - exp(-0.2)) = 72.51, leaving -3.62 for the shaded leaves. PAR gives the same with 210 in
  // place of 400.
  const Result r = run(0.005, 2.0, metv, epv);  // proj_lai 0.1
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "FATAL ERROR: negative swabs_plaishade (-3.622367)\n"
            "FATAL ERROR: negative parabs_plaishade (-1.901743)\n");
}

TEST(Radtrans, ReportsEveryFaultOfTheDay) {
  metvar metv = sunny_day();
  epvar epv;
  ASSERT_EQ(run(0.005, 2.0, metv, epv).status, 1);  // yesterday: proj_lai 0.1
  // The negative carbon does not end the call: the radiation step runs on the old canopy of 0.1
  // and adds its own two messages after the first.
  const Result r = run(-2.5e-4, 2.0, metv, epv);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "FATAL ERROR: Negative leaf carbon pool\n"
            "leafc = -2.5000000e-04\n"
            "FATAL ERROR: negative swabs_plaishade (-3.622367)\n"
            "FATAL ERROR: negative parabs_plaishade (-1.901743)\n");
}

TEST(Radtrans, RoundingCanMakeATinyShadedCanopyNegative) {
  // For a leaf area near 1e-16, 1 - exp(-lai) rounds above lai itself.
  metvar metv = sunny_day();
  epvar epv;
  // proj_lai is 1e-16, but doubles just below 1 are about 1.1e-16 apart, so 1 - exp(-1e-16) comes
  // out as 1.1e-16. The shaded remainder is then about -1e-17, which prints as -0.000000.
  const Result r = run(5e-18, 0.5, metv, epv);
  ASSERT_LT(epv.plaishade, 0.0);
  EXPECT_EQ(r.status, 1);
  // Searching backwards from position 0 tests for a prefix, so further messages may follow this
  // one.
  EXPECT_EQ(r.out.rfind("FATAL ERROR: Negative plaishade\n"
                        "LAI of shaded canopy = -0.000000\n",
                        0),
            0u)
      << r.out;
}
