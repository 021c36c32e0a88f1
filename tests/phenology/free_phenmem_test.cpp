/*
 * Builds a phenology calendar for an evergreen site and checks that free_phenmem() empties its
 * arrays.
 */
#include <gtest/gtest.h>

#include "phenology.h"
#include "test_support.h"

TEST(FreePhenmem, ReleasesTheFiveArrays) {
  pindor_test::Captured cap;
  control ctrl;
  ctrl.metyears = 2;
  epconst epc;
  epc.evergreen = 1;
  epc.phenology_flag = 1;
  phenarray cal;
  ASSERT_EQ(prephenology(cap.sink, ctrl, epc, siteconst{}, metarr{}, cal), 0);
  // Two years of 365 days, so there is something to release.
  ASSERT_EQ(cal.remdays_litfall.size(), 730u);
  EXPECT_EQ(free_phenmem(cal), 0);
  for (const auto* a : {&cal.remdays_curgrowth, &cal.remdays_transfer, &cal.remdays_litfall,
                        &cal.predays_transfer, &cal.predays_litfall}) {
    EXPECT_TRUE(a->empty());
    // clear() alone would keep the memory; the capacity must drop too.
    EXPECT_EQ(a->capacity(), 0u);
  }
}
