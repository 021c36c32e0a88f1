/*
 * Runs canopy_photosynthesis on a complete set of input and output records and checks what it
 * leaves in the two psn records, epvar and cflux. The function derives the psn inputs for the
 * sunlit and the shaded leaves, solves each class, and books the result as carbon uptake. The
 * tests cover an ordinary day, three conditions that stop photosynthesis, and failures in either
 * class, which show that the sunlit leaves are solved and booked before the shaded ones.
 */
#include <gtest/gtest.h>

#include "carbon_nitrogen.h"
#include "test_support.h"

namespace {

// Holds every record the call reads or writes, with inputs for a day on which both leaf classes
// photosynthesize. A test changes one or two fields and calls run(), and outputs of an earlier run
// stay in place until the next one.
struct Day {
  epconst epc;
  metvar metv;
  phenvar phen;
  cstate cs;
  epvar epv;
  cflux cf;
  psn sun;
  psn shade;
  Day() {
    epc.c3_psn = 1;
    epc.leaf_cn = 45.0;
    epc.flnr = 0.045;
    metv.pa = 98000.0;
    metv.co2 = 370.0;
    metv.tday = 22.0;
    metv.dayl = 50000.0;
    metv.ppfd_per_plaisun = 900.0;
    metv.ppfd_per_plaishade = 150.0;
    phen.remdays_curgrowth = 100.0;
    cs.leafc = 0.3;
    epv.sun_proj_sla = 8.0;
    epv.shade_proj_sla = 16.0;
    epv.gl_t_wv_sun = 0.002;
    epv.gl_t_wv_shade = 0.001;
    epv.dlmr_area_sun = 0.8;
    epv.dlmr_area_shade = 0.4;
    epv.plaisun = 1.5;
    epv.plaishade = 2.0;
  }
  int run(message_sink& msg) {
    return canopy_photosynthesis(msg, epc, metv, phen, cs, epv, cf, sun, shade);
  }
};

}  // namespace

TEST(CanopyPhotosynthesis, FillsBothLeafClassesAndBooksTheirUptake) {
  pindor_test::Captured cap;
  Day d;
  ASSERT_EQ(d.run(cap.sink), 0);
  EXPECT_EQ(d.sun.c3, 1);
  EXPECT_EQ(d.sun.pa, 98000.0);
  EXPECT_EQ(d.sun.co2, 370.0);
  EXPECT_EQ(d.sun.t, 22.0);
  // Leaf nitrogen per area is the inverse of leaf area per carbon times C:N: 1/(8 * 45) = 1/360
  // for sunlit leaves and half that, 1/720, for shaded ones.
  EXPECT_EQ(d.sun.lnc, 1.0 / (8.0 * 45.0));
  EXPECT_EQ(d.shade.lnc, 1.0 / (16.0 * 45.0));
  EXPECT_EQ(d.sun.ppfd, 900.0);
  EXPECT_EQ(d.shade.ppfd, 150.0);
  // Conductance is converted with the temperature in kelvin, 22.0 + 273.15 = 295.15, which gives
  // about 0.509 for the sunlit leaves.
  EXPECT_EQ(d.sun.g, 0.002 * 1000000 / ((22.0 + 273.15) * 13.30288));
  EXPECT_EQ(d.shade.g, 0.001 * 1000000 / ((22.0 + 273.15) * 13.30288));
  EXPECT_EQ(d.shade.dlmr, 0.4);
  EXPECT_GT(d.sun.a, d.shade.a);  // more light on the sunlit leaves
  EXPECT_EQ(d.epv.assim_sun, d.sun.a);
  EXPECT_EQ(d.epv.assim_shade, d.shade.a);
  // The dlmr rate is added back to a before scaling by leaf area and day length, so the booked
  // uptake is larger than a alone would give.
  EXPECT_EQ(d.cf.psnsun_to_cpool, (d.sun.a + 0.8) * 1.5 * 50000.0 * 1.2011e-8);
  EXPECT_EQ(d.cf.psnshade_to_cpool, (d.shade.a + 0.4) * 2.0 * 50000.0 * 1.2011e-8);
}

TEST(CanopyPhotosynthesis, NoLeavesNoDaylightOrNoGrowthPeriodClearsTheDay) {
  pindor_test::Captured cap;
  struct Case {
    const char* name;
    void (*stop)(Day&);
  };
  const Case cases[] = {
      {"no leaf carbon", [](Day& d) { d.cs.leafc = 0.0; }},
      {"no daylight", [](Day& d) { d.metv.dayl = 0.0; }},
      {"outside the growth period", [](Day& d) { d.phen.remdays_curgrowth = 0.0; }},
  };
  for (const Case& c : cases) {
    Day d;
    d.run(cap.sink);  // a day with photosynthesis leaves its values behind
    // Set by hand so that a zero after the second run proves clearing.
    d.epv.m_ppfd_sun = d.epv.m_ppfd_shade = 0.5;
    // Emptied by hand, so the uptake checks below show that a stopped day books nothing, not that
    // it erases an earlier uptake.
    d.cf = cflux{};
    c.stop(d);
    ASSERT_EQ(d.run(cap.sink), 0) << c.name;
    EXPECT_EQ(d.epv.assim_sun, 0.0) << c.name;
    EXPECT_EQ(d.epv.assim_shade, 0.0) << c.name;
    EXPECT_EQ(d.epv.m_ppfd_sun, 0.0) << c.name;
    EXPECT_EQ(d.epv.m_ppfd_shade, 0.0) << c.name;
    EXPECT_EQ(d.cf.psnsun_to_cpool, 0.0) << c.name;
    EXPECT_EQ(d.cf.psnshade_to_cpool, 0.0) << c.name;
    for (const psn* p : {&d.sun, &d.shade}) {
      EXPECT_EQ(p->lnc, 0.0) << c.name;
      EXPECT_EQ(p->g, 0.0) << c.name;
      EXPECT_EQ(p->dlmr, 0.0) << c.name;
      EXPECT_EQ(p->ci, 0.0) << c.name;
      EXPECT_EQ(p->vmax, 0.0) << c.name;
      EXPECT_EQ(p->jmax, 0.0) << c.name;
      EXPECT_EQ(p->a, 0.0) << c.name;
      EXPECT_NE(p->pa, 0.0) << c.name;  // the other fields keep their values
    }
  }
}

TEST(CanopyPhotosynthesis, FailingSunlitLeavesEndTheDayWithoutTheShadedCall) {
  // A negative conductance with almost no CO2 gives both quadratics of the
  // sunlit call a negative discriminant; each is reported once.
  Day d;
  d.metv.co2 = 1.0;
  d.epv.gl_t_wv_sun = -0.004;
  pindor_test::Captured cap;
  EXPECT_EQ(d.run(cap.sink), 1);
  EXPECT_EQ(cap.sink.messages,
            "negative root error in psn routine\nnegative root error in psn routine\n");
  // A fresh Day has ca at zero, so a zero here means nothing filled it.
  EXPECT_EQ(d.shade.ca, 0.0);  // photosynthesis never ran for the shaded leaves
  EXPECT_EQ(d.cf.psnshade_to_cpool, 0.0);

  // Sunlit leaves that succeed are booked before the shaded ones fail.
  Day s;
  s.metv.co2 = 1.0;
  s.epv.gl_t_wv_shade = -0.004;
  // Both halves share one sink, so the first half's messages must go before the next comparison.
  cap.sink.messages.clear();
  EXPECT_EQ(s.run(cap.sink), 1);
  EXPECT_EQ(cap.sink.messages, "negative root error in psn routine\n");
  EXPECT_EQ(s.epv.assim_sun, s.sun.a);
  EXPECT_EQ(s.cf.psnsun_to_cpool, (s.sun.a + 0.8) * 1.5 * 50000.0 * 1.2011e-8);
}
