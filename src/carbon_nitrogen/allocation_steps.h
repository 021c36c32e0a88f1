// The two halves of the daily allocation, shared by the normal run and the
// spinup run: first the plant's carbon and nitrogen demand, then the sharing
// of soil mineral N between plant and microbes with the resulting growth and
// decomposition fluxes. A caller may change the soil mineral N between the
// halves (the spinup's nitrogen supplement).
#pragma once

#include "pindor_records.h"

// The day's carbon supply and nitrogen demand.
struct allocation_demand {
  double day_gpp = 0.0;        // kgC m-2 d-1; sunlit plus shaded photosynthesis
  double avail_c = 0.0;        // kgC m-2 d-1; carbon left for growth after respiration and deficit
  double c_allometry = 0.0;    // kgC per kgC of new leaf, growth respiration included
  double n_allometry = 0.0;    // kgN per kgC of new leaf
  double plant_ndemand = 0.0;  // kgN m-2 d-1; N the plant needs to use avail_c
  double sum_ndemand = 0.0;    // kgN m-2 d-1; plant demand plus potential immobilization
};

// Carbon available for growth (photosynthesis less maintenance respiration,
// less a cpool deficit), the tissue allometry and the nitrogen demands.
//   cf   in: photosynthesis and maintenance respiration, kgC m-2 d-1
//   cs   in: cpool, kgC m-2
//   epc  in: allocation ratios and tissue C:N
//   pot  in: potential immobilization pot_immob, kgN m-2 d-1
allocation_demand allocation_demands(const cflux& cf, const cstate& cs, const epconst& epc,
                                     const decomp_potentials& pot);

// Plant-microbe competition for ns.sminn, then allocation of new growth at
// the tissue C:N and the actual decomposition fluxes.
//   d    in: the demands of allocation_demands
//   cf   in-out: photosynthesis (reduced when N-limited), allocation and
//        decomposition fluxes out, kgC m-2 d-1
//   cs   in: litter and soil carbon pools, kgC m-2
//   nf   out: plant uptake, allocation and decomposition N fluxes, kgN m-2 d-1
//   ns   in: sminn, retransn and the litter N pools, kgN m-2
//   epc  in: allocation ratios, tissue C:N, woody flag
//   epv  out: daily_gross_nimmob and daily_net_nmin, kgN m-2 d-1
//   pot  in-out: potential losses and immobilization, rescaled when limited
void allocate_against_sminn(const allocation_demand& d, cflux& cf, const cstate& cs, nflux& nf,
                            const nstate& ns, const epconst& epc, epvar& epv,
                            decomp_potentials& pot);
