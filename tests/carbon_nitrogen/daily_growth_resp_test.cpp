/*
 * Checks that daily_growth_resp charges 0.3 of each allocation flux as growth respiration and
 * zeroes the transfer respiration fluxes. The tables pair an allocation field of cflux with its
 * respiration field, so the tests loop over pairs; wood is kept in its own table because non-woody
 * types skip it.
 */
#include <gtest/gtest.h>

#include "carbon_nitrogen.h"

namespace {

// Pointers to members let one loop read and write named fields of whichever cflux it is given.
struct GrowthPair {
  double cflux::*allocation;
  double cflux::*respiration;
};

constexpr GrowthPair kLeafRoot[] = {
    {&cflux::cpool_to_leafc, &cflux::cpool_leaf_gr},
    {&cflux::cpool_to_frootc, &cflux::cpool_froot_gr},
    {&cflux::cpool_to_leafc_storage, &cflux::cpool_leaf_storage_gr},
    {&cflux::cpool_to_frootc_storage, &cflux::cpool_froot_storage_gr},
};
constexpr GrowthPair kWood[] = {
    {&cflux::cpool_to_livestemc, &cflux::cpool_livestem_gr},
    {&cflux::cpool_to_deadstemc, &cflux::cpool_deadstem_gr},
    {&cflux::cpool_to_livecrootc, &cflux::cpool_livecroot_gr},
    {&cflux::cpool_to_deadcrootc, &cflux::cpool_deadcroot_gr},
    {&cflux::cpool_to_livestemc_storage, &cflux::cpool_livestem_storage_gr},
    {&cflux::cpool_to_deadstemc_storage, &cflux::cpool_deadstem_storage_gr},
    {&cflux::cpool_to_livecrootc_storage, &cflux::cpool_livecroot_storage_gr},
    {&cflux::cpool_to_deadcrootc_storage, &cflux::cpool_deadcroot_storage_gr},
};
constexpr double cflux::*kTransfer[] = {
    &cflux::transfer_leaf_gr,     &cflux::transfer_froot_gr,     &cflux::transfer_livestem_gr,
    &cflux::transfer_deadstem_gr, &cflux::transfer_livecroot_gr, &cflux::transfer_deadcroot_gr,
};

// Every allocation flux a distinct value; the transfer fluxes preset to show
// that they are cleared.
cflux allocated() {
  // Gives the twelve allocations the values 0.002 to 0.013 in steps of 0.001, so a respiration
  // flux computed from the wrong allocation would differ from the expected one.
  cflux cf;
  double v = 0.001;
  for (const auto& p : kLeafRoot) cf.*p.allocation = v += 0.001;
  for (const auto& p : kWood) cf.*p.allocation = v += 0.001;
  for (auto t : kTransfer) cf.*t = 9.0;
  return cf;
}

}  // namespace

TEST(DailyGrowthResp, WoodyPaysThreeTenthsOfEveryAllocation) {
  epconst epc;
  epc.woody = 1;
  cflux cf = allocated();
  EXPECT_EQ(daily_growth_resp(epc, cf), 0);
  for (const auto& p : kLeafRoot) EXPECT_EQ(cf.*p.respiration, cf.*p.allocation * 0.3);
  for (const auto& p : kWood) EXPECT_EQ(cf.*p.respiration, cf.*p.allocation * 0.3);
  for (auto t : kTransfer) EXPECT_EQ(cf.*t, 0.0);
}

TEST(DailyGrowthResp, NonWoodyWritesOnlyLeafAndFineRoot) {
  epconst epc;
  cflux cf = allocated();
  daily_growth_resp(epc, cf);
  for (const auto& p : kLeafRoot) EXPECT_EQ(cf.*p.respiration, cf.*p.allocation * 0.3);
  // Their allocations are nonzero, so zeros here mean the wood part was skipped rather than
  // computed from nothing.
  for (const auto& p : kWood) EXPECT_EQ(cf.*p.respiration, 0.0);
  EXPECT_EQ(cf.transfer_leaf_gr, 0.0);
  EXPECT_EQ(cf.transfer_froot_gr, 0.0);
  // The preset survives: transfer fluxes of wood are cleared for woody types only.
  EXPECT_EQ(cf.transfer_livestem_gr, 9.0);
}

TEST(DailyGrowthResp, NoAllocationNoRespiration) {
  epconst epc;
  epc.woody = 1;
  cflux cf;
  daily_growth_resp(epc, cf);
  for (const auto& p : kLeafRoot) EXPECT_EQ(cf.*p.respiration, 0.0);
  for (const auto& p : kWood) EXPECT_EQ(cf.*p.respiration, 0.0);
}
