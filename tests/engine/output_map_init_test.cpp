/*
 * Checks the table that output_map_init fills, which leads from an output code to the address of a
 * double in one of the simulation records. Records owns one of each record next to the map, and
 * each test builds its own. The tests compare chosen codes with field addresses, then the whole
 * map with the code table, then read values through it.
 */
#include <gtest/gtest.h>

#include <set>

#include "pindor_output_table.h"
#include "src/engine/engine_internal.h"

namespace {

// The map holds addresses inside this same object, so a copy would still point into the original.
struct Records {
  metvar metv;
  wstate ws;
  wflux wf;
  cstate cs;
  cflux cf;
  nstate ns;
  nflux nf;
  phenvar phen;
  epvar epv;
  psn psn_sun;
  psn psn_shade;
  struct summary summary;
  output_map map;

  Records() {
    // The filler only has to be non-null: an entry the call failed to clear would then count as
    // assigned.
    map.fill(reinterpret_cast<double*>(&map));  // stale pointers must be cleared
    output_map_init(map, metv, ws, wf, cs, cf, ns, nf, phen, epv, psn_sun, psn_shade, summary);
  }
};

}  // namespace

TEST(OutputMapInit, CodesPointAtTheirFields) {
  Records r;
  struct Case {
    int code;
    const double* field;
  };
  // Mostly the first and last code of each record's block, where a shifted run of codes would
  // show.
  const Case cases[] = {
      {0, &r.metv.prcp},
      {19, &r.metv.dayl},
      {20, &r.ws.soilwater},
      {28, &r.ws.trans_snk},
      {35, &r.wf.prcp_to_canopyw},
      {44, &r.wf.soilw_outflow},
      {50, &r.cs.leafc},
      {99, &r.cs.fire_snk},
      {120, &r.cf.m_leafc_to_litr1c},
      {222, &r.cf.cpool_leaf_gr},
      {223, &r.cf.transfer_leaf_gr},  // the storage growth respiration fluxes have no code
      {224, &r.cf.cpool_froot_gr},
      {233, &r.cf.transfer_deadcroot_gr},
      {242, &r.cf.livecrootc_to_deadcrootc},
      {280, &r.ns.leafn},
      {314, &r.ns.fire_snk},
      {340, &r.nf.m_leafn_to_litr1n},
      {456, &r.nf.livecrootn_to_retransn},
      {480, &r.phen.remdays_curgrowth},
      {484, &r.phen.predays_litfall},
      {500, &r.epv.day_leafc_litfall_increment},
      {545, &r.epv.ytd_maxplai},
      {560, &r.psn_sun.pa},
      {579, &r.psn_sun.a},
      {590, &r.psn_shade.pa},
      {609, &r.psn_shade.a},
      {620, &r.summary.daily_npp},
      {627, &r.summary.daily_fire},
      {628, &r.summary.cum_npp},
      {639, &r.summary.totalc},
      {640, &r.summary.daily_litfallc},
  };
  for (const Case& c : cases) EXPECT_EQ(r.map[c.code], c.field) << c.code;
}

TEST(OutputMapInit, AssignsExactlyTheTableCodesEachToADistinctField) {
  Records r;
  std::set<const double*> fields;
  int assigned = 0;
  for (int code = 0; code < kOutputMapSize; ++code) {
    // Fails both for a valid code without a pointer and for a pointer at a code the table lacks.
    EXPECT_EQ(r.map[code] != nullptr, output_code_valid(code)) << code;
    if (r.map[code] != nullptr) {
      ++assigned;
      fields.insert(r.map[code]);
    }
  }
  EXPECT_EQ(assigned, 476);
  EXPECT_EQ(fields.size(), 476u);
}

TEST(OutputMapInit, ReadsTheCurrentValuesOfTheRecords) {
  Records r;
  // Set after the map was built, so the reads succeed only through addresses, not through copied
  // values.
  r.cs.leafc = 0.25;
  r.summary.cum_npp = -3.5;
  EXPECT_EQ(*r.map[50], 0.25);
  EXPECT_EQ(*r.map[628], -3.5);
}
