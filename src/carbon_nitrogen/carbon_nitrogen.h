// The carbon and nitrogen cycle of the day: canopy photosynthesis,
// maintenance and growth respiration, decomposition, allocation under
// nitrogen limitation, the annual turnover rates, the carbon and nitrogen
// state updates, nitrogen leaching and mortality.
//
// A routine that prints takes the run's message sink first (msg) and prints
// its messages there, never on a stream.
#pragma once

#include "pindor_messages.h"
#include "pindor_records.h"

// The temperature responses of photosynthesis at one leaf temperature t
// (deg C): ko = 248 x 1.2^((t - 25) / 10) x 100 Pa; above 15 deg C Kc' = 404
// x 2.1^((t - 25) / 10) Pa and act = 3.6 x 2.4^((t - 25) / 10) umol mg-1
// min-1, at or below it the same with 1.8 times the sensitivity from 15 deg C.
struct leaf_temperature_terms {
  double ko = 0.0;     // Pa; Michaelis-Menten constant for oxygenation
  double kc_pa = 0.0;  // Pa; Kc', ten times the Michaelis-Menten constant for carboxylation
  double act = 0.0;    // umol mg-1 min-1; Rubisco activity
};

// The temperature responses of the day's carbon processes that depend on the
// day's air temperatures alone, so that a caller that meets the same weather
// again (the daily loop, at every turn of the met record) computes them once:
// photosynthesis of both leaf classes at tday, and the maintenance respiration
// factor 2^((T - 20) / 10) at tday, tnight and tavg.
struct day_temperature_terms {
  leaf_temperature_terms leaf;  // at tday
  double q10_tday = 0.0;        // DIM
  double q10_tnight = 0.0;      // DIM
  double q10_tavg = 0.0;        // DIM
};
//   metv  deg C  in: tday, tnight, tavg
day_temperature_terms day_temperature_response(const metvar& metv);

// Photosynthesis of the sunlit then the shaded leaves, on a day with leaf
// carbon, daylength and a running growth period: leaf N per area
// 1 / (sla x leaf C:N), conductance to CO2 g = gl x 1e6 / ((tday + 273.15) x
// 13.30288), flux to cpool (a + dlmr) x plai x dayl x 1.2011e-8 kgC m-2 d-1.
// Any other day clears the assimilation, the light multipliers and the psn
// fields lnc, g, dlmr, ci, vmax, jmax and a.
//   epc, metv, phen, cs  in
//   epv                  in-out: assim_sun, assim_shade (umol m-2 s-1)
//   cf                   out: psnsun_to_cpool, psnshade_to_cpool (kgC m-2 d-1)
//   psn_sun, psn_shade   in-out: the two photosynthesis records
int canopy_photosynthesis(message_sink& msg, const epconst& epc, const metvar& metv,
                          const phenvar& phen, const cstate& cs, epvar& epv, cflux& cf,
                          psn& psn_sun, psn& psn_shade);

// canopy_photosynthesis with the day's temperature terms of metv given
// (day_temperature_response).
int canopy_photosynthesis(message_sink& msg, const epconst& epc, const metvar& metv,
                          const phenvar& phen, const cstate& cs, epvar& epv, cflux& cf,
                          psn& psn_sun, psn& psn_shade, const day_temperature_terms& terms);

// Maintenance respiration from tissue N: 0.218 kgC kgN-1 d-1 x N x
// 2^((T - 20) / 10), leaves split by daylength at tday and tnight, fine roots
// and live coarse roots at tsoil, live stem at tavg (woody types only).
//   cs    kgC m-2           in: leafc and frootc, as switches (0: no respiration)
//   ns    kgN m-2           in: leafn, frootn, livestemn, livecrootn
//   epc                     in: woody, leaf_cn (kgC kgN-1)
//   metv  deg C, s          in: tavg, tday, tnight, tsoil, dayl
//   cf    kgC m-2 d-1       out: leaf_day_mr, leaf_night_mr, froot_mr,
//                           livestem_mr, livecroot_mr (woody only)
//   epv   umol m-2 s-1      in: sun_proj_sla, shade_proj_sla (m2 kgC-1);
//                           out: dlmr_area_sun, dlmr_area_shade
int m_resp(const cstate& cs, const nstate& ns, const epconst& epc, const metvar& metv, cflux& cf,
           epvar& epv);

// m_resp with the day's temperature terms of metv given (day_temperature_response).
int m_resp(const cstate& cs, const nstate& ns, const epconst& epc, const metvar& metv, cflux& cf,
           epvar& epv, const day_temperature_terms& terms);

// Decomposition potentials with unlimited mineral N: rate = base rate x
// t_scalar(tsoil) x w_scalar(psi); potential C loss and mineral N flux of each
// litter and soil step (positive: immobilization); fragmentation of coarse
// woody debris for woody types. Changes no pool.
//   tsoil  deg C        in: soil temperature
//   epc                 in: woody, deadwood_cn, deadwood_fucel, _fscel, _flig
//   epv                 in: psi (MPa); out: t_scalar, w_scalar, rate_scalar,
//                       daily_gross_nmin (kgN m-2 d-1)
//   sitec  MPa          in: psi_sat
//   cs     kgC m-2      in: cwdc, litter and soil pools
//   cf     kgC m-2 d-1  out: cwdc_to_litr2c, _litr3c, _litr4c (woody only)
//   ns     kgN m-2      in: litter pools
//   nf     kgN m-2 d-1  out: cwdn_to_litr2n, _litr3n, _litr4n (woody only)
//   pot    kgC, kgN m-2 d-1, d-1  out: every potential and k_litr4
int decomp(double tsoil, const epconst& epc, epvar& epv, const siteconst& sitec, const cstate& cs,
           cflux& cf, const nstate& ns, nflux& nf, decomp_potentials& pot);

// The same, with the denominator of the water scalar, ln(-10 MPa / psi_sat),
// given: it is constant for a site, and the daily loop computes it once
// (decomp_log_dry_over_sat).
int decomp(double tsoil, const epconst& epc, epvar& epv, const siteconst& sitec, const cstate& cs,
           cflux& cf, const nstate& ns, nflux& nf, decomp_potentials& pot, double log_dry_over_sat);

// The denominator of the soil water scalar of decomp, ln(-10 MPa / psi_sat).
//   sitec  MPa  in: psi_sat
double decomp_log_dry_over_sat(const siteconst& sitec);

// Daily allocation under nitrogen limitation: carbon for growth is
// photosynthesis - maintenance respiration (after a cpool deficit); plant
// demand avail_c * n_allometry / c_allometry and potential immobilization
// share sminn in proportion when it is short; growth nlc = plant_calloc /
// c_allometry at the tissue ratios; decomposition fluxes from the potentials.
//   cf   in-out: photosynthesis and maintenance respiration in (photosynthesis
//        reduced when N-limited), allocation and decomposition out, kgC m-2 d-1
//   cs   in: cpool, litter and soil carbon, kgC m-2
//   nf   out: plant uptake, allocation and decomposition fluxes, kgN m-2 d-1
//   ns   in: sminn, retransn, litter nitrogen, kgN m-2
//   epc  in: allocation ratios, tissue C:N, woody flag
//   epv  out: daily_gross_nimmob, daily_net_nmin, kgN m-2 d-1
//   pot  in-out: decomposition potentials, rescaled when N-limited
int daily_allocation(cflux& cf, const cstate& cs, nflux& nf, const nstate& ns, const epconst& epc,
                     epvar& epv, decomp_potentials& pot);

// Daily allocation of a spinup run: daily_allocation with the day's mineral N
// shortfall partly supplied, s = (sum_ndemand - sminn) * nsupp_weight added to
// sminn and booked in ndep_src, before plant and microbes compete.
//   ns            in-out: sminn and ndep_src raised by the supplement, kgN m-2
//   nsupp_weight  in: share of the shortfall supplied (1 in a block's first year)
//   the other arguments as daily_allocation
int daily_allocation_spinup(cflux& cf, const cstate& cs, nflux& nf, nstate& ns, const epconst& epc,
                            epvar& epv, decomp_potentials& pot, double nsupp_weight);

// Annual turnover rates on the allocation day: daily litterfall =
// turnover * annmax * (1/365) for evergreen leaves and fine roots, daily
// live-to-dead wood = annmax * livewood_turnover * (1/365) for woody types;
// the maxima used are reset to 0.
//   epc  in: evergreen and woody flags, turnover fractions, 1/yr
//   epv  in-out: annmax_* in (kgC m-2, reset), day_*_increment out, kgC m-2 d-1
int annual_rates(const epconst& epc, epvar& epv);

// The growth respiration of new tissue: kgC respired per kgC of new tissue
// (dimensionless). It is respired as the tissue grows from the day's
// allocation (daily_growth_resp), set aside with the transfer pools at the
// start of a run, and the allocation counts it in the carbon cost of a unit of
// new leaf.
inline constexpr double kGrowthRespShare = 0.3;

// Growth respiration of the day's new tissue: kGrowthRespShare of every carbon
// allocation flux, displayed and storage, respired from cpool; nothing from
// gresp_transfer.
//   epc  in: woody flag
//   cf   in-out: cpool_to_* in, cpool_*_gr and transfer_*_gr out, kgC m-2 d-1
int daily_growth_resp(const epconst& epc, cflux& cf);

// Daily carbon state update: each flux of cf moves from its source pool to its
// destination (B = B + F, A = A - F) in a fixed order; photosynthesis grows
// cpool and its run-long source. On the allocation day every storage pool
// moves wholly to its transfer pool, and a deciduous type clears leafc and
// frootc below 1e-10 kgC m-2. Mortality fluxes are not applied here.
//   cf         kgC m-2 d-1  in-out: the day's fluxes; the storage-to-transfer
//                           fluxes are set on the allocation day
//   cs         kgC m-2      in-out: pools, sources and sinks
//   alloc_day  flag         in: 1 on the last day of litterfall
//   woody      flag         in: epc.woody; stem and coarse-root fluxes only when set
//   evergreen  flag         in: epc.evergreen
int daily_carbon_state_update(cflux& cf, cstate& cs, int alloc_day, int woody, int evergreen);

// Daily nitrogen state update: each flux of nf moves from its source pool to
// its destination in a fixed order; deposition and fixation grow sminn and
// their sources; each decomposition step with net mineralization M < 0
// volatilizes -0.01 x M from sminn, and soil 4 volatilizes 0.01 of its
// mineralization. Allocation day as for carbon (no growth-respiration pool).
//   nf         kgN m-2 d-1  in-out: the day's fluxes; the volatilization fluxes
//                           and, on the allocation day, the storage-to-transfer
//                           fluxes are set here
//   ns         kgN m-2      in-out: pools, sources and sinks
//   alloc_day  flag         in: 1 on the last day of litterfall
//   woody      flag         in: epc.woody
//   evergreen  flag         in: epc.evergreen
int daily_nitrogen_state_update(nflux& nf, nstate& ns, int alloc_day, int woody, int evergreen);

// Nitrogen leaching with the day's drainage, applied to the pools:
// sminn_leached = (sminn * 0.1 / soilwater) * soilw_outflow.
//   ns  in-out: sminn lowered, nleached_snk raised, kgN m-2
//   nf  out: sminn_leached, kgN m-2 d-1
//   ws  in: soilwater after the day's water update, kg m-2
//   wf  in: soilw_outflow, kg m-2 d-1
int nleaching(nstate& ns, nflux& nf, const wstate& ws, const wflux& wf);

// Whole-plant mortality (rate epc.daily_mortality_turnover) to litter and
// coarse woody debris, then fire (rate epc.daily_fire_turnover) to the fire
// sinks, each flux a share of its pool, applied here to the pools.
//   epc  in: mortality and fire rates (1/d), litter fractions, tissue C:N
//   cs   in-out: carbon pools, fire_snk, kgC m-2
//   cf   out: the m_ carbon fluxes, kgC m-2 d-1
//   ns   in-out: nitrogen pools, fire_snk, kgN m-2
//   nf   out: the m_ nitrogen fluxes, kgN m-2 d-1
int mortality(const epconst& epc, cstate& cs, cflux& cf, nstate& ns, nflux& nf);
