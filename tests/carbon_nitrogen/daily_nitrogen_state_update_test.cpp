/*
 * Checks daily_nitrogen_state_update in the same table-driven way as a pool balance: each flux has
 * a source pool and a target pool, and shared helpers compare the update with those routes.
 * Nitrogen differs in that the update computes some fluxes itself, namely the volatilization that
 * accompanies mineralization, so volatilization() repeats that rule for the expected values. The
 * remaining tests call the update directly to pin down the volatilized amounts, the turnover of
 * live wood in non-woody types, and the clearing of tiny pools.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "carbon_nitrogen.h"
#include "state_update_support.h"

using pindor_test::as_doubles;
using pindor_test::doubles;
using pindor_test::field_index;
using pindor_test::gate;
using pindor_test::named_route;

namespace {

// Used on the routes that need a woody type. The four live wood turnover routes below carry no
// gate, because the update applies them whatever the type is.
constexpr gate W = gate::woody_only;

// The nitrogen routes of an ordinary day, in the order they are applied; the
// volatilization fluxes (sminn_to_nvol_*) are set by the update itself.
const std::vector<named_route> kDayRoutes = {
    {"leafn_transfer_to_leafn", "leafn_transfer", "leafn"},
    {"frootn_transfer_to_frootn", "frootn_transfer", "frootn"},
    {"livestemn_transfer_to_livestemn", "livestemn_transfer", "livestemn", W},
    {"deadstemn_transfer_to_deadstemn", "deadstemn_transfer", "deadstemn", W},
    {"livecrootn_transfer_to_livecrootn", "livecrootn_transfer", "livecrootn", W},
    {"deadcrootn_transfer_to_deadcrootn", "deadcrootn_transfer", "deadcrootn", W},
    {"leafn_to_litr1n", "leafn", "litr1n"},
    {"leafn_to_litr2n", "leafn", "litr2n"},
    {"leafn_to_litr3n", "leafn", "litr3n"},
    {"leafn_to_litr4n", "leafn", "litr4n"},
    {"leafn_to_retransn", "leafn", "retransn"},
    {"frootn_to_litr1n", "frootn", "litr1n"},
    {"frootn_to_litr2n", "frootn", "litr2n"},
    {"frootn_to_litr3n", "frootn", "litr3n"},
    {"frootn_to_litr4n", "frootn", "litr4n"},
    {"livestemn_to_deadstemn", "livestemn", "deadstemn"},
    {"livestemn_to_retransn", "livestemn", "retransn"},
    {"livecrootn_to_deadcrootn", "livecrootn", "deadcrootn"},
    {"livecrootn_to_retransn", "livecrootn", "retransn"},
    {"ndep_to_sminn", "ndep_src", "sminn", gate::from_source},
    {"nfix_to_sminn", "nfix_src", "sminn", gate::from_source},
    {"cwdn_to_litr2n", "cwdn", "litr2n"},
    {"cwdn_to_litr3n", "cwdn", "litr3n"},
    {"cwdn_to_litr4n", "cwdn", "litr4n"},
    {"litr1n_to_soil1n", "litr1n", "soil1n"},
    {"sminn_to_soil1n_l1", "sminn", "soil1n"},
    {"sminn_to_nvol_l1s1", "sminn", "nvol_snk"},
    {"litr2n_to_soil2n", "litr2n", "soil2n"},
    {"sminn_to_soil2n_l2", "sminn", "soil2n"},
    {"sminn_to_nvol_l2s2", "sminn", "nvol_snk"},
    {"litr3n_to_litr2n", "litr3n", "litr2n"},
    {"litr4n_to_soil3n", "litr4n", "soil3n"},
    {"sminn_to_soil3n_l4", "sminn", "soil3n"},
    {"sminn_to_nvol_l4s3", "sminn", "nvol_snk"},
    {"soil1n_to_soil2n", "soil1n", "soil2n"},
    {"sminn_to_soil2n_s1", "sminn", "soil2n"},
    {"sminn_to_nvol_s1s2", "sminn", "nvol_snk"},
    {"soil2n_to_soil3n", "soil2n", "soil3n"},
    {"sminn_to_soil3n_s2", "sminn", "soil3n"},
    {"sminn_to_nvol_s2s3", "sminn", "nvol_snk"},
    {"soil3n_to_soil4n", "soil3n", "soil4n"},
    {"sminn_to_soil4n_s3", "sminn", "soil4n"},
    {"sminn_to_nvol_s3s4", "sminn", "nvol_snk"},
    {"soil4n_to_sminn", "soil4n", "sminn"},
    {"sminn_to_nvol_s4", "sminn", "nvol_snk"},
    {"retransn_to_npool", "retransn", "npool"},
    {"sminn_to_npool", "sminn", "npool"},
    {"npool_to_leafn", "npool", "leafn"},
    {"npool_to_leafn_storage", "npool", "leafn_storage"},
    {"npool_to_frootn", "npool", "frootn"},
    {"npool_to_frootn_storage", "npool", "frootn_storage"},
    {"npool_to_livestemn", "npool", "livestemn", W},
    {"npool_to_livestemn_storage", "npool", "livestemn_storage", W},
    {"npool_to_deadstemn", "npool", "deadstemn", W},
    {"npool_to_deadstemn_storage", "npool", "deadstemn_storage", W},
    {"npool_to_livecrootn", "npool", "livecrootn", W},
    {"npool_to_livecrootn_storage", "npool", "livecrootn_storage", W},
    {"npool_to_deadcrootn", "npool", "deadcrootn", W},
    {"npool_to_deadcrootn_storage", "npool", "deadcrootn_storage", W},
};

// Six moves, one for each tissue. They apply on the allocation day only and so stay out of the
// ordinary routes.
const std::vector<named_route> kStorageMoves = {
    {"leafn_storage_to_leafn_transfer", "leafn_storage", "leafn_transfer"},
    {"frootn_storage_to_frootn_transfer", "frootn_storage", "frootn_transfer"},
    {"livestemn_storage_to_livestemn_transfer", "livestemn_storage", "livestemn_transfer", W},
    {"deadstemn_storage_to_deadstemn_transfer", "deadstemn_storage", "deadstemn_transfer", W},
    {"livecrootn_storage_to_livecrootn_transfer", "livecrootn_storage", "livecrootn_transfer", W},
    {"deadcrootn_storage_to_deadcrootn_transfer", "deadcrootn_storage", "deadcrootn_transfer", W},
};

// Each decomposition step's mineral N flux and its volatilization flux.
struct StepFluxes {
  // Negative when the step releases mineral N, positive when it immobilizes.
  const char* mineral;
  const char* volatilized;
};
std::size_t nf_index(const char* name) {
  // Looks the name up in the nf output record; the result indexes the array form of nflux that
  // as_doubles returns.
  return field_index(output_record::nf, name);
}

// Soil4 is absent because its release is a positive flux into sminn and needs a different sign
// rule. The litr3 to litr2 step is absent because it has no mineral flux.
const StepFluxes kSteps[] = {
    {"sminn_to_soil1n_l1", "sminn_to_nvol_l1s1"}, {"sminn_to_soil2n_l2", "sminn_to_nvol_l2s2"},
    {"sminn_to_soil3n_l4", "sminn_to_nvol_l4s3"}, {"sminn_to_soil2n_s1", "sminn_to_nvol_s1s2"},
    {"sminn_to_soil3n_s2", "sminn_to_nvol_s2s3"}, {"sminn_to_soil4n_s3", "sminn_to_nvol_s3s4"},
};

// The update sets the volatilization of each step from its mineral flux.
void volatilization(doubles<nflux>& f) {
  for (const auto& step : kSteps) {
    const double m = f[nf_index(step.mineral)];
    // Release is negative, so the factor is negative too: -0.02 gives 0.0002. Otherwise the flux
    // is set to zero, which also removes a value left from before.
    f[nf_index(step.volatilized)] = m < 0.0 ? -0.01 * m : 0.0;
  }
  // The soil4 release is already positive, so one percent is taken without a change of sign.
  f[nf_index("sminn_to_nvol_s4")] = 0.01 * f[nf_index("soil4n_to_sminn")];
}

// Differs from a plain route balance by computed_fluxes, which supplies the volatilization the
// update sets for itself; without it the expected pools would use whatever the input held in those
// fields. Every flux routed here has an output code, so the uncoded list is empty.
const pindor_test::update_tables<nflux, nstate> kNitrogen = {
    .update = daily_nitrogen_state_update,
    .flux_record = output_record::nf,
    .state_record = output_record::ns,
    .uncoded_fluxes = {},
    .day_routes = kDayRoutes,
    .storage_moves = kStorageMoves,
    .cleared_pools = {"leafn", "frootn"},
    .sources = {"nfix_src", "ndep_src"},
    .computed_fluxes = volatilization,
};

}  // namespace

// Conservation includes the volatilized N, which the routes collect in nvol_snk rather than drop.
TEST(DailyNitrogenStateUpdate, AppliesTheRouteTableAndConservesNitrogen) {
  pindor_test::check_random_days(kNitrogen, 4242);
}

// Covers the storage to transfer moves that ordinary days leave out.
TEST(DailyNitrogenStateUpdate, AllocationDayMovesStorageToTransfer) {
  pindor_test::check_storage_moves(kNitrogen);
}

// Net mineralization M < 0 of a step volatilizes -0.01 x M, so sminn gains
// 0.99 x (-M); immobilization or no flux volatilizes exactly nothing.
TEST(DailyNitrogenStateUpdate, VolatilizesOnePercentOfNetMineralization) {
  struct Case {
    double mineral;
    double volatilized;
  };
  // The -1e-30 case shows that there is no lower limit below which release goes without
  // volatilization; 0.0 and 0.03 show that the rule stops at zero.
  const Case cases[] = {{-0.02, 0.0002}, {-1e-30, 1e-32}, {0.0, 0.0}, {0.03, 0.0}};
  for (const auto& step : kSteps) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << step.mineral << " = " << c.mineral);
      nstate ns{};
      // Starting at 1.0 leaves room for the 0.03 immobilized in the last case.
      ns.sminn = 1.0;
      auto f = as_doubles(nflux{});
      f[nf_index(step.volatilized)] = 0.5;  // stale values are overwritten
      f[nf_index(step.mineral)] = c.mineral;
      // The fields are set by name in the array form and then turned back into the struct the
      // update takes.
      nflux nf = pindor_test::from_doubles<nflux>(f);
      // No allocation day, woody, not evergreen: only ordinary routes run.
      daily_nitrogen_state_update(nf, ns, 0, 1, 0);
      const double vol = as_doubles(nf)[nf_index(step.volatilized)];
      EXPECT_DOUBLE_EQ(vol, c.volatilized);
      if (c.mineral >= 0.0) {
        // EXPECT_DOUBLE_EQ would accept a tiny nonzero value, so the zero is checked exactly.
        EXPECT_EQ(vol, 0.0);
      }
      EXPECT_EQ(ns.nvol_snk, vol);
      // Subtracting a negative flux raises the pool: for -0.02 it becomes 1 + 0.02 - 0.0002 =
      // 1.0198, and for 0.03 it falls to 0.97.
      EXPECT_DOUBLE_EQ(ns.sminn, 1.0 - c.mineral - vol);
    }
  }
  nstate ns{};
  ns.soil4n = 1.0;
  nflux nf{};
  nf.soil4n_to_sminn = 0.004;
  daily_nitrogen_state_update(nf, ns, 0, 1, 0);
  EXPECT_EQ(nf.sminn_to_nvol_s4, 0.01 * 0.004);
  // The pool starts empty, receives 0.004 and loses 0.00004 to volatilization, leaving 0.00396.
  EXPECT_DOUBLE_EQ(ns.sminn, 0.99 * 0.004);
  EXPECT_EQ(ns.nvol_snk, nf.sminn_to_nvol_s4);
}

// Only the fluxes the phenology sets for woody types (live wood turnover) are
// applied whatever the type; every other stem and coarse-root flux is woody
// only.
TEST(DailyNitrogenStateUpdate, NonWoodyTypesMoveStemNitrogenOnlyByTurnover) {
  // The second list names the turnover fluxes exempted from the check, as they would change the
  // stem and coarse root pools even for a non-woody type.
  pindor_test::check_woody_pools_unchanged(
      kNitrogen,
      {"livestemn", "livestemn_storage", "livestemn_transfer", "deadstemn", "deadstemn_storage",
       "deadstemn_transfer", "livecrootn", "livecrootn_storage", "livecrootn_transfer",
       "deadcrootn", "deadcrootn_storage", "deadcrootn_transfer"},
      {"livestemn_to_deadstemn", "livestemn_to_retransn", "livecrootn_to_deadcrootn",
       "livecrootn_to_retransn"});
  nstate ns{};
  ns.livestemn = 1.0;
  nflux nf{};
  nf.livestemn_to_deadstemn = 0.25;
  // The woody flag is 0, yet a quarter of the live stem N still becomes dead stem N.
  daily_nitrogen_state_update(nf, ns, 0, 0, 0);
  EXPECT_EQ(ns.livestemn, 0.75);
  EXPECT_EQ(ns.deadstemn, 0.25);
}

TEST(DailyNitrogenStateUpdate, AllocationDayClearsTinyLeafAndRootOfDeciduousTypes) {
  nstate ns{};
  // One pool lies below the 1e-10 limit and the other exactly on it, so a single call shows both
  // outcomes.
  ns.leafn = 5e-11;
  ns.frootn = 1e-10;
  nflux nf{};
  daily_nitrogen_state_update(nf, ns, 1, 1, 0);
  EXPECT_EQ(ns.leafn, 0.0);
  EXPECT_EQ(ns.frootn, 1e-10);

  nstate evergreen{};
  evergreen.leafn = 5e-11;
  nflux none{};
  // Same tiny pool and allocation day, but the evergreen flag keeps it.
  daily_nitrogen_state_update(none, evergreen, 1, 1, 1);
  EXPECT_EQ(evergreen.leafn, 5e-11);
}
