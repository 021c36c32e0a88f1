/*
 * Checks daily_carbon_state_update against tables that state, for each flux, which pool it leaves
 * and which it enters. The tables are bundled in kCarbon together with the function under test,
 * and shared helpers run the update and compare the pools with what the tables predict. Routes are
 * held by name, so the output records supply the link from a name to a field, and fluxes without
 * an output code are given by their offset. One further test calls the update directly for the
 * clearing of tiny leaf and fine root pools on an allocation day.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "carbon_nitrogen.h"
#include "state_update_support.h"

using pindor_test::gate;
using pindor_test::named_offset;
using pindor_test::named_route;

namespace {

// The growth-respiration fluxes of storage growth have no output code.
const std::vector<named_offset> kUncodedFluxes = {
    {"cpool_leaf_storage_gr", offsetof(cflux, cpool_leaf_storage_gr)},
    {"cpool_froot_storage_gr", offsetof(cflux, cpool_froot_storage_gr)},
    {"cpool_livestem_storage_gr", offsetof(cflux, cpool_livestem_storage_gr)},
    {"cpool_deadstem_storage_gr", offsetof(cflux, cpool_deadstem_storage_gr)},
    {"cpool_livecroot_storage_gr", offsetof(cflux, cpool_livecroot_storage_gr)},
    {"cpool_deadcroot_storage_gr", offsetof(cflux, cpool_deadcroot_storage_gr)},
};

// Marks a route that applies to woody types only. A route with no gate given is applied whatever
// the type, so leaving W off a stem or coarse root flux would make the tables expect carbon to
// move in grasses as well.
constexpr gate W = gate::woody_only;

// The carbon routes of an ordinary day, in the order they are applied.
const std::vector<named_route> kDayRoutes = {
    {"leafc_transfer_to_leafc", "leafc_transfer", "leafc"},
    {"frootc_transfer_to_frootc", "frootc_transfer", "frootc"},
    {"livestemc_transfer_to_livestemc", "livestemc_transfer", "livestemc", W},
    {"deadstemc_transfer_to_deadstemc", "deadstemc_transfer", "deadstemc", W},
    {"livecrootc_transfer_to_livecrootc", "livecrootc_transfer", "livecrootc", W},
    {"deadcrootc_transfer_to_deadcrootc", "deadcrootc_transfer", "deadcrootc", W},
    {"leafc_to_litr1c", "leafc", "litr1c"},
    {"leafc_to_litr2c", "leafc", "litr2c"},
    {"leafc_to_litr3c", "leafc", "litr3c"},
    {"leafc_to_litr4c", "leafc", "litr4c"},
    {"frootc_to_litr1c", "frootc", "litr1c"},
    {"frootc_to_litr2c", "frootc", "litr2c"},
    {"frootc_to_litr3c", "frootc", "litr3c"},
    {"frootc_to_litr4c", "frootc", "litr4c"},
    {"livestemc_to_deadstemc", "livestemc", "deadstemc", W},
    {"livecrootc_to_deadcrootc", "livecrootc", "deadcrootc", W},
    {"leaf_day_mr", "cpool", "leaf_mr_snk"},
    {"leaf_night_mr", "cpool", "leaf_mr_snk"},
    {"froot_mr", "cpool", "froot_mr_snk"},
    {"livestem_mr", "cpool", "livestem_mr_snk", W},
    {"livecroot_mr", "cpool", "livecroot_mr_snk", W},
    {"psnsun_to_cpool", "psnsun_src", "cpool", gate::from_source},
    {"psnshade_to_cpool", "psnshade_src", "cpool", gate::from_source},
    {"cwdc_to_litr2c", "cwdc", "litr2c"},
    {"cwdc_to_litr3c", "cwdc", "litr3c"},
    {"cwdc_to_litr4c", "cwdc", "litr4c"},
    {"litr1_hr", "litr1c", "litr1_hr_snk"},
    {"litr1c_to_soil1c", "litr1c", "soil1c"},
    {"litr2_hr", "litr2c", "litr2_hr_snk"},
    {"litr2c_to_soil2c", "litr2c", "soil2c"},
    {"litr3c_to_litr2c", "litr3c", "litr2c"},
    {"litr4_hr", "litr4c", "litr4_hr_snk"},
    {"litr4c_to_soil3c", "litr4c", "soil3c"},
    {"soil1_hr", "soil1c", "soil1_hr_snk"},
    {"soil1c_to_soil2c", "soil1c", "soil2c"},
    {"soil2_hr", "soil2c", "soil2_hr_snk"},
    {"soil2c_to_soil3c", "soil2c", "soil3c"},
    {"soil3_hr", "soil3c", "soil3_hr_snk"},
    {"soil3c_to_soil4c", "soil3c", "soil4c"},
    {"soil4_hr", "soil4c", "soil4_hr_snk"},
    {"cpool_to_leafc", "cpool", "leafc"},
    {"cpool_to_leafc_storage", "cpool", "leafc_storage"},
    {"cpool_to_frootc", "cpool", "frootc"},
    {"cpool_to_frootc_storage", "cpool", "frootc_storage"},
    {"cpool_to_livestemc", "cpool", "livestemc", W},
    {"cpool_to_livestemc_storage", "cpool", "livestemc_storage", W},
    {"cpool_to_deadstemc", "cpool", "deadstemc", W},
    {"cpool_to_deadstemc_storage", "cpool", "deadstemc_storage", W},
    {"cpool_to_livecrootc", "cpool", "livecrootc", W},
    {"cpool_to_livecrootc_storage", "cpool", "livecrootc_storage", W},
    {"cpool_to_deadcrootc", "cpool", "deadcrootc", W},
    {"cpool_to_deadcrootc_storage", "cpool", "deadcrootc_storage", W},
    {"cpool_to_gresp_storage", "cpool", "gresp_storage"},
    {"cpool_leaf_gr", "cpool", "leaf_gr_snk"},
    {"cpool_leaf_storage_gr", "cpool", "leaf_gr_snk"},
    {"transfer_leaf_gr", "gresp_transfer", "leaf_gr_snk"},
    {"cpool_froot_gr", "cpool", "froot_gr_snk"},
    {"cpool_froot_storage_gr", "cpool", "froot_gr_snk"},
    {"transfer_froot_gr", "gresp_transfer", "froot_gr_snk"},
    {"cpool_livestem_gr", "cpool", "livestem_gr_snk", W},
    {"cpool_livestem_storage_gr", "cpool", "livestem_gr_snk", W},
    {"transfer_livestem_gr", "gresp_transfer", "livestem_gr_snk", W},
    {"cpool_deadstem_gr", "cpool", "deadstem_gr_snk", W},
    {"cpool_deadstem_storage_gr", "cpool", "deadstem_gr_snk", W},
    {"transfer_deadstem_gr", "gresp_transfer", "deadstem_gr_snk", W},
    {"cpool_livecroot_gr", "cpool", "livecroot_gr_snk", W},
    {"cpool_livecroot_storage_gr", "cpool", "livecroot_gr_snk", W},
    {"transfer_livecroot_gr", "gresp_transfer", "livecroot_gr_snk", W},
    {"cpool_deadcroot_gr", "cpool", "deadcroot_gr_snk", W},
    {"cpool_deadcroot_storage_gr", "cpool", "deadcroot_gr_snk", W},
    {"transfer_deadcroot_gr", "gresp_transfer", "deadcroot_gr_snk", W},
};

// The moves of the allocation day: storage pool to transfer pool.
const std::vector<named_route> kStorageMoves = {
    {"leafc_storage_to_leafc_transfer", "leafc_storage", "leafc_transfer"},
    {"frootc_storage_to_frootc_transfer", "frootc_storage", "frootc_transfer"},
    {"gresp_storage_to_gresp_transfer", "gresp_storage", "gresp_transfer"},
    {"livestemc_storage_to_livestemc_transfer", "livestemc_storage", "livestemc_transfer", W},
    {"deadstemc_storage_to_deadstemc_transfer", "deadstemc_storage", "deadstemc_transfer", W},
    {"livecrootc_storage_to_livecrootc_transfer", "livecrootc_storage", "livecrootc_transfer", W},
    {"deadcrootc_storage_to_deadcrootc_transfer", "deadcrootc_storage", "deadcrootc_transfer", W},
};

// Bundles everything the shared checks need to know about carbon. The tables it names must stay
// defined above it, because objects at namespace scope in one file are initialized in order of
// definition. Designated initializers must also follow the order in which the members are
// declared. The cleared pools are the two that an allocation day may set to zero, and the sources
// are the pools from which photosynthesis enters the balance. A new carbon flux needs an entry in
// the route table, and an offset too if it has no output code.
const pindor_test::update_tables<cflux, cstate> kCarbon = {
    .update = daily_carbon_state_update,
    .flux_record = output_record::cf,
    .state_record = output_record::cs,
    .uncoded_fluxes = kUncodedFluxes,
    .day_routes = kDayRoutes,
    .storage_moves = kStorageMoves,
    .cleared_pools = {"leafc", "frootc"},
    .sources = {"psnsun_src", "psnshade_src"},
};

}  // namespace

// Each route takes from one pool what it gives to another, so conservation follows if the update
// moves every flux as tabulated. A flux subtracted from one pool but not added to its partner
// would show up here.
TEST(DailyCarbonStateUpdate, AppliesTheRouteTableAndConservesCarbon) {
  pindor_test::check_random_days(kCarbon, 20261222);
}

// Storage moves are kept apart from the ordinary routes because they belong to the allocation day
// alone.
TEST(DailyCarbonStateUpdate, AllocationDayMovesStorageToTransfer) {
  pindor_test::check_storage_moves(kCarbon);
}

TEST(DailyCarbonStateUpdate, NonWoodyTypesNeverChangeWoodyPools) {
  // The list holds the twelve live and dead wood pools and the six respiration sinks fed by wood.
  // Dead wood has a growth sink but no maintenance sink, as the route table charges maintenance
  // respiration only to live stem and live coarse root.
  pindor_test::check_woody_pools_unchanged(
      kCarbon, {"livestemc", "livestemc_storage", "livestemc_transfer", "deadstemc",
                "deadstemc_storage", "deadstemc_transfer", "livecrootc", "livecrootc_storage",
                "livecrootc_transfer", "deadcrootc", "deadcrootc_storage", "deadcrootc_transfer",
                "livestem_mr_snk", "livestem_gr_snk", "deadstem_gr_snk", "livecroot_mr_snk",
                "livecroot_gr_snk", "deadcroot_gr_snk"});
}

// The clearing needs both an allocation day and a deciduous type, and it acts on leaf and fine
// root carbon alike.
TEST(DailyCarbonStateUpdate, AllocationDayClearsTinyLeafAndRootOfDeciduousTypes) {
  struct Case {
    double value;
    int alloc_day;
    int evergreen;
    double expected;
  };
  // The limit is 1e-10 and is itself kept: 5e-11 becomes zero while 1e-10 stays. A small negative
  // residue such as -3e-12 is cleared as well. The next two cases repeat 5e-11 with the evergreen
  // flag set and with no allocation day, and the last shows that a normal pool of 0.2 is left
  // alone.
  const Case cases[] = {
      {5e-11, 1, 0, 0.0},   {1e-10, 1, 0, 1e-10}, {-3e-12, 1, 0, 0.0},
      {5e-11, 1, 1, 5e-11}, {5e-11, 0, 0, 5e-11}, {0.2, 1, 0, 0.2},
  };
  for (const auto& c : cases) {
    // Names the failing row, since the checks below sit on the same lines for all cases.
    SCOPED_TRACE(testing::Message()
                 << c.value << " alloc_day " << c.alloc_day << " evergreen " << c.evergreen);
    cstate cs{};
    cs.leafc = c.value;
    cs.frootc = c.value;
    cs.litr1c = 1.0;
    // All fluxes are zero, so only the clearing can change a pool.
    cflux cf{};
    // The flags are passed as allocation day, woody, evergreen; the type is woody throughout,
    // which has no bearing on the two pools checked.
    daily_carbon_state_update(cf, cs, c.alloc_day, 1, c.evergreen);
    EXPECT_EQ(cs.leafc, c.expected);
    EXPECT_EQ(cs.frootc, c.expected);
    EXPECT_EQ(cs.litr1c, 1.0);  // the removed amount is booked nowhere
  }
}
