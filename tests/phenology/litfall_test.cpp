/*
 * Calls the leaf and fine-root litterfall functions directly on the shared constants and checks
 * how one day's carbon is split over the four litter pools and what nitrogen goes with it. Flux
 * records are compared bytewise with an expected one, so a write to an unrelated field fails too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "litter_constants.h"
#include "src/phenology/phenology_internal.h"

TEST(LeafLitfall, SplitsCarbonAndRetranslocatesTheLeafNitrogenBeyondTheLitterCN) {
  const epconst epc = litter_constants();  // leaf C:N 25, litter C:N 50
  cflux cf;
  nflux nf;
  EXPECT_EQ(leaf_litfall(epc, 1.0, cf, nf), 0);

  cflux want_c;
  want_c.leafc_to_litr1c = 0.25;
  want_c.leafc_to_litr2c = 0.5;
  want_c.leafc_to_litr3c = 0.125;
  want_c.leafc_to_litr4c = 0.125;
  EXPECT_EQ(std::memcmp(&cf, &want_c, sizeof cf), 0);
  // litter N 1.0 / 50 = 0.02 split by the fractions; leaf N 1.0 / 25 - 0.02
  EXPECT_DOUBLE_EQ(nf.leafn_to_litr1n, 0.005);
  EXPECT_DOUBLE_EQ(nf.leafn_to_litr2n, 0.01);
  EXPECT_DOUBLE_EQ(nf.leafn_to_litr3n, 0.0025);
  EXPECT_DOUBLE_EQ(nf.leafn_to_litr4n, 0.0025);
  EXPECT_DOUBLE_EQ(nf.leafn_to_retransn, 0.02);
  nflux rest = nf;
  // Clearing the five fields checked above leaves only those that must still hold their initial
  // values.
  rest.leafn_to_litr1n = rest.leafn_to_litr2n = rest.leafn_to_litr3n = rest.leafn_to_litr4n = 0.0;
  rest.leafn_to_retransn = 0.0;
  const nflux want_n;
  EXPECT_EQ(std::memcmp(&rest, &want_n, sizeof rest), 0);  // nothing else written
}

TEST(FrootLitfall, SplitsCarbonAndKeepsTheFineRootCN) {
  const epconst epc = litter_constants();  // fine root C:N 40
  cflux cf;
  nflux nf;
  EXPECT_EQ(froot_litfall(epc, 2.0, cf, nf), 0);

  cflux want_c;
  // 2.0 of carbon times the fractions 0.5, 0.25, 0 and 0.25; below, each nitrogen flux is its
  // carbon flux over 40.
  want_c.frootc_to_litr1c = 1.0;
  want_c.frootc_to_litr2c = 0.5;
  want_c.frootc_to_litr3c = 0.0;
  want_c.frootc_to_litr4c = 0.5;
  EXPECT_EQ(std::memcmp(&cf, &want_c, sizeof cf), 0);
  nflux want_n;  // no nitrogen retranslocated
  want_n.frootn_to_litr1n = 1.0 / 40.0;
  want_n.frootn_to_litr2n = 0.5 / 40.0;
  want_n.frootn_to_litr3n = 0.0;
  want_n.frootn_to_litr4n = 0.5 / 40.0;
  EXPECT_EQ(std::memcmp(&nf, &want_n, sizeof nf), 0);
}
