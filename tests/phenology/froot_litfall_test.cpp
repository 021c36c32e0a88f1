/*
 * Checks how froot_litfall() divides fine root litter among four litter pools, with nitrogen
 * following carbon at the root's C:N ratio.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "litter_constants.h"
#include "pindor_routines.h"

TEST(FrootLitfall, SplitsCarbonAndKeepsTheFineRootCN) {
  const epconst epc = litter_constants();  // fine root C:N 40
  cflux cf;
  nflux nf;
  EXPECT_EQ(froot_litfall(epc, 2.0, cf, nf), 0);

  cflux want_c;
  want_c.frootc_to_litr1c = 1.0;
  want_c.frootc_to_litr2c = 0.5;
  want_c.frootc_to_litr3c = 0.0;
  want_c.frootc_to_litr4c = 0.5;
  // Comparing the whole struct also proves that no other flux was touched.
  EXPECT_EQ(std::memcmp(&cf, &want_c, sizeof cf), 0);
  nflux want_n;  // no nitrogen retranslocated
  want_n.frootn_to_litr1n = 1.0 / 40.0;
  want_n.frootn_to_litr2n = 0.5 / 40.0;
  want_n.frootn_to_litr3n = 0.0;
  want_n.frootn_to_litr4n = 0.5 / 40.0;
  EXPECT_EQ(std::memcmp(&nf, &want_n, sizeof nf), 0);
}
