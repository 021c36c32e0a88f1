// Daily phenological fluxes: transfer growth, litterfall and live-wood turnover.
#include "phenology.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "phenology_internal.h"

namespace {

// A transfer pool and its flux into displayed tissue, carbon and nitrogen.
struct TransferPool {
  double cstate::*c;
  double cflux::*c_growth;
  double nstate::*n;
  double nflux::*n_growth;
};

// Leaves and fine roots first; the four wood pools only for woody stands.
constexpr TransferPool kTransferPools[] = {
    {&cstate::leafc_transfer, &cflux::leafc_transfer_to_leafc, &nstate::leafn_transfer,
     &nflux::leafn_transfer_to_leafn},
    {&cstate::frootc_transfer, &cflux::frootc_transfer_to_frootc, &nstate::frootn_transfer,
     &nflux::frootn_transfer_to_frootn},
    {&cstate::livestemc_transfer, &cflux::livestemc_transfer_to_livestemc,
     &nstate::livestemn_transfer, &nflux::livestemn_transfer_to_livestemn},
    {&cstate::deadstemc_transfer, &cflux::deadstemc_transfer_to_deadstemc,
     &nstate::deadstemn_transfer, &nflux::deadstemn_transfer_to_deadstemn},
    {&cstate::livecrootc_transfer, &cflux::livecrootc_transfer_to_livecrootc,
     &nstate::livecrootn_transfer, &nflux::livecrootn_transfer_to_livecrootn},
    {&cstate::deadcrootc_transfer, &cflux::deadcrootc_transfer_to_deadcrootc,
     &nstate::deadcrootn_transfer, &nflux::deadcrootn_transfer_to_deadcrootn},
};
constexpr int kNonWoodyTransferPools = 2;

// A live wood pool turning into dead wood.
struct LiveWood {
  double epvar::*increment;
  double cstate::*c;
  double nstate::*n;
  double cflux::*c_to_dead;
  double nflux::*n_to_dead;
  double nflux::*n_to_retrans;
};

constexpr LiveWood kLiveWood[] = {
    {&epvar::day_livestemc_turnover_increment, &cstate::livestemc, &nstate::livestemn,
     &cflux::livestemc_to_deadstemc, &nflux::livestemn_to_deadstemn, &nflux::livestemn_to_retransn},
    {&epvar::day_livecrootc_turnover_increment, &cstate::livecrootc, &nstate::livecrootn,
     &cflux::livecrootc_to_deadcrootc, &nflux::livecrootn_to_deadcrootn,
     &nflux::livecrootn_to_retransn},
};

// Deciduous litterfall rises linearly so that the pool left is gone by the
// last litterfall day: the next day's increment from the days remaining.
double next_increment(double increment, double pool, double remdays) {
  return increment + 2.0 * (pool - remdays * increment) / (remdays * remdays);
}

}  // namespace

int phenology(message_sink& msg, const epconst& epc, const phenvar& phen, epvar& epv,
              const cstate& cs, cflux& cf, const nstate& ns, nflux& nf) {
  int status = 0;
  const bool evergreen = epc.evergreen != 0;

  // Transfer growth: spread evenly over the remaining days for evergreen
  // stands; for deciduous stands a rate falling linearly to 0 on the last day.
  // On the last transfer day the whole pool moves: twice the pool would leave
  // it negative when something is still in it (a one-day transfer period).
  const double remdays_transfer = phen.remdays_transfer;
  if (remdays_transfer != 0.0) {
    const int npools =
        epc.woody ? static_cast<int>(std::size(kTransferPools)) : kNonWoodyTransferPools;
    for (int i = 0; i < npools; ++i) {
      const TransferPool& t = kTransferPools[i];
      if (evergreen || remdays_transfer == 1.0) {
        cf.*t.c_growth = cs.*t.c / remdays_transfer;
        nf.*t.n_growth = ns.*t.n / remdays_transfer;
      } else {
        cf.*t.c_growth = 2.0 * (cs.*t.c) / remdays_transfer;
        nf.*t.n_growth = 2.0 * (ns.*t.n) / remdays_transfer;
      }
    }
  }

  // Litterfall: the fixed daily increments for evergreen stands; for
  // deciduous stands the rising increments, and the whole pools on the last day.
  const double remdays_litfall = phen.remdays_litfall;
  if (evergreen || remdays_litfall != 0.0) {
    double leaf_fall = epv.day_leafc_litfall_increment;
    double froot_fall = epv.day_frootc_litfall_increment;
    if (!evergreen) {
      if (remdays_litfall == 1.0) {
        leaf_fall = cs.leafc;
        froot_fall = cs.frootc;
      } else {
        epv.day_leafc_litfall_increment = next_increment(leaf_fall, cs.leafc, remdays_litfall);
        epv.day_frootc_litfall_increment = next_increment(froot_fall, cs.frootc, remdays_litfall);
      }
    }
    leaf_fall = std::min(leaf_fall, cs.leafc);
    froot_fall = std::min(froot_fall, cs.frootc);
    if (evergreen || leaf_fall != 0.0) {
      if (leaf_litfall(epc, leaf_fall, cf, nf)) {
        msg.print("Error in call to leaf_litfall() from phenology()\n");
        status = 1;
      }
    }
    // The fine roots fall only after a successful leaf split.
    if (status == 0 && (evergreen || froot_fall != 0.0)) {
      if (froot_litfall(epc, froot_fall, cf, nf)) {
        msg.print("Error in call to froot_litfall() from phenology()\n");
        status = 1;
      }
    }
  }

  // Live wood turnover; live wood N beyond the dead-wood C:N is retranslocated.
  if (epc.woody) {
    for (const LiveWood& w : kLiveWood) {
      const double turnc = std::min(epv.*w.increment, cs.*w.c);
      const double turnn = std::min(epv.*w.increment / epc.livewood_cn, ns.*w.n);
      if (turnc != 0.0 && turnn != 0.0) {
        cf.*w.c_to_dead = turnc;
        nf.*w.n_to_dead = turnc / epc.deadwood_cn;
        nf.*w.n_to_retrans = turnn - turnc / epc.deadwood_cn;
      }
    }
  }

  // Year-to-date maxima of the start-of-day pools.
  if (epc.woody) {
    epv.annmax_livestemc = std::max(epv.annmax_livestemc, cs.livestemc);
    epv.annmax_livecrootc = std::max(epv.annmax_livecrootc, cs.livecrootc);
  }
  epv.annmax_leafc = std::max(epv.annmax_leafc, cs.leafc);
  epv.annmax_frootc = std::max(epv.annmax_frootc, cs.frootc);
  return status;
}
