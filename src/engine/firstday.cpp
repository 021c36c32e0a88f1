// The plant's starting pools for a run that does not start from a restart record.
#include "engine_internal.h"

namespace {

// Moves the share f of a transfer pool into its displayed pool.
void display_share(double f, double& displayed, double& transfer) {
  const double amount = f * transfer;
  displayed += amount;
  transfer -= amount;
}

}  // namespace

int firstday(const epconst& epc, const cinit& cinit, epvar& epv, const phenarray& phenarr,
             cstate& cs, nstate& ns) {
  cs.leafc_storage = 0.0;
  cs.frootc_storage = 0.0;
  cs.livestemc_storage = 0.0;
  cs.deadstemc_storage = 0.0;
  cs.livecrootc_storage = 0.0;
  cs.deadcrootc_storage = 0.0;
  cs.gresp_storage = 0.0;
  cs.cpool = 0.0;
  ns.leafn_storage = 0.0;
  ns.frootn_storage = 0.0;
  ns.livestemn_storage = 0.0;
  ns.deadstemn_storage = 0.0;
  ns.livecrootn_storage = 0.0;
  ns.deadcrootn_storage = 0.0;
  ns.retransn = 0.0;
  ns.npool = 0.0;
  epv.dsr = 0.0;

  // Leaves and fine roots.
  const double max_leafc = cinit.max_leafc;
  cs.leafc_transfer = max_leafc * epc.leaf_turnover;
  cs.leafc = max_leafc - cs.leafc_transfer;
  cs.frootc_transfer = epc.alloc_frootc_leafc * epc.froot_turnover * max_leafc;
  cs.frootc = max_leafc * epc.alloc_frootc_leafc - cs.frootc_transfer;

  // Stems and coarse roots, from the new stem growth the leaves imply.
  if (epc.woody) {
    const double new_stemc = epc.alloc_newstemc_newleafc * cs.leafc_transfer;
    cs.livestemc_transfer = new_stemc * epc.alloc_newlivewoodc_newwoodc;
    cs.livestemc = cs.livestemc_transfer / epc.livewood_turnover;
    cs.deadstemc_transfer = new_stemc - cs.livestemc_transfer;
    cs.deadstemc = cinit.max_stemc - cs.livestemc_transfer - cs.livestemc - cs.deadstemc_transfer;
    if (cs.deadstemc < 0.0)
      cs.deadstemc = 0.0;
    cs.livecrootc_transfer = epc.alloc_crootc_stemc * cs.livestemc_transfer;
    cs.livecrootc = epc.alloc_crootc_stemc * cs.livestemc;
    cs.deadcrootc_transfer = epc.alloc_crootc_stemc * cs.deadstemc_transfer;
    cs.deadcrootc = epc.alloc_crootc_stemc * cs.deadstemc;
  }

  ns.leafn = cs.leafc / epc.leaf_cn;
  ns.leafn_transfer = cs.leafc_transfer / epc.leaf_cn;
  ns.frootn = cs.frootc / epc.froot_cn;
  ns.frootn_transfer = cs.frootc_transfer / epc.froot_cn;
  if (epc.woody) {
    ns.livestemn = cs.livestemc / epc.livewood_cn;
    ns.livestemn_transfer = cs.livestemc_transfer / epc.livewood_cn;
    ns.deadstemn = cs.deadstemc / epc.deadwood_cn;
    ns.deadstemn_transfer = cs.deadstemc_transfer / epc.deadwood_cn;
    ns.livecrootn = cs.livecrootc / epc.livewood_cn;
    ns.livecrootn_transfer = cs.livecrootc_transfer / epc.livewood_cn;
    ns.deadcrootn = cs.deadcrootc / epc.deadwood_cn;
    ns.deadcrootn_transfer = cs.deadcrootc_transfer / epc.deadwood_cn;
  }

  // A run that starts inside a transfer-growth period has already displayed
  // the share of the transfer pools that the passed days would have moved.
  const int predays_transfer = phenarr.predays_transfer.empty() ? 0 : phenarr.predays_transfer[0];
  if (predays_transfer > 0) {
    const double f = static_cast<double>(predays_transfer) /
                     static_cast<double>(predays_transfer + phenarr.remdays_transfer[0]);
    display_share(f, cs.leafc, cs.leafc_transfer);
    display_share(f, ns.leafn, ns.leafn_transfer);
    display_share(f, cs.frootc, cs.frootc_transfer);
    display_share(f, ns.frootn, ns.frootn_transfer);
    if (epc.woody) {
      display_share(f, cs.livestemc, cs.livestemc_transfer);
      display_share(f, ns.livestemn, ns.livestemn_transfer);
      display_share(f, cs.deadstemc, cs.deadstemc_transfer);
      display_share(f, ns.deadstemn, ns.deadstemn_transfer);
      display_share(f, cs.livecrootc, cs.livecrootc_transfer);
      display_share(f, ns.livecrootn, ns.livecrootn_transfer);
      display_share(f, cs.deadcrootc, cs.deadcrootc_transfer);
      display_share(f, ns.deadcrootn, ns.deadcrootn_transfer);
    }
    // Inside a litterfall period as well: the leaves and fine roots have
    // already lost the share that the passed days dropped.
    const int predays_litfall = phenarr.predays_litfall[0];
    if (predays_litfall > 0) {
      const double g = static_cast<double>(predays_litfall) /
                       static_cast<double>(predays_litfall + phenarr.remdays_litfall[0]);
      cs.leafc = cs.leafc - epc.leaf_turnover * cs.leafc * g;
      cs.frootc = cs.frootc - g * epc.froot_turnover * cs.frootc;
    }
  }

  double gresp_transfer = (cs.leafc_transfer + cs.frootc_transfer) * kGrowthRespShare;
  if (epc.woody) {
    gresp_transfer += (cs.deadcrootc_transfer + cs.livecrootc_transfer + cs.deadstemc_transfer +
                       cs.livestemc_transfer) *
                      kGrowthRespShare;
  }
  cs.gresp_transfer = gresp_transfer;

  if (epc.evergreen) {
    epv.day_leafc_litfall_increment = max_leafc * epc.leaf_turnover * kDaysPerYearInv;
    epv.day_frootc_litfall_increment =
        max_leafc * epc.alloc_frootc_leafc * epc.froot_turnover * kDaysPerYearInv;
  } else {
    epv.day_leafc_litfall_increment = 0.0;
    epv.day_frootc_litfall_increment = 0.0;
  }
  epv.annmax_leafc = 0.0;
  epv.annmax_frootc = 0.0;
  if (epc.woody) {
    epv.day_livestemc_turnover_increment = cs.livestemc * epc.livewood_turnover * kDaysPerYearInv;
    epv.day_livecrootc_turnover_increment = cs.livecrootc * epc.livewood_turnover * kDaysPerYearInv;
    epv.annmax_livestemc = 0.0;
    epv.annmax_livecrootc = 0.0;
  }
  return 0;
}
