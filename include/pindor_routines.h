// Prototypes of every routine of the Pindor model core.
//
// Every routine returns an int status (0 success, non-zero failure) and
// prints its own message on standard output; its caller adds a line naming
// the failed call. Only the driver ends the process.
#pragma once

#include "pindor_records.h"

// ---------------------------------------------------------------------------
// Program entry
// ---------------------------------------------------------------------------
// The whole life of a run: argument check, init file, met file, daily loop,
// restart record. Returns the process exit status (0 complete run, 1 failure).
int pointpindor(int argc, char** argv);

// ---------------------------------------------------------------------------
// Initialization file primitives and block readers
// ---------------------------------------------------------------------------
// @@init@@

// Opens target.name in mode 'r' (binary read), 'i' (text read), 'w' (binary
// write, created or truncated) or 'o' (text write, created or truncated).
//   target  in-out: name in, ptr out
//   mode    one of r, i, w, o; any other opens nothing
int file_open(file& target, char mode);

// Reads one value from the current position of f and skips the rest of its
// line. type 'd': value is a double* (finite numbers only); 'i': an int*
// (must fit an int); 's': a std::string* (one word, any length).
int scan_value(const file& f, void* value, char type);

// Reads a file name word from init into target.name and opens it in mode.
int scan_open_file(const file& init, file& target, char mode);

// Reads the keyword word that opens a block and compares it with keyword.
//   read_error       printed when no word can be read
//   mismatch_format  printf format with the expected keyword and f.name
int scan_keyword(const file& f, const char* keyword, const char* read_error,
                 const char* mismatch_format);

// ---------------------------------------------------------------------------
// Met input and the daily met record
// ---------------------------------------------------------------------------
// @@met@@

// ---------------------------------------------------------------------------
// Daily simulation engine
// ---------------------------------------------------------------------------
// @@engine@@

// ---------------------------------------------------------------------------
// Phenology
// ---------------------------------------------------------------------------
// @@phenology@@

// ---------------------------------------------------------------------------
// Canopy radiation and the water cycle
// ---------------------------------------------------------------------------
// @@water@@

// ---------------------------------------------------------------------------
// Carbon and nitrogen cycle
// ---------------------------------------------------------------------------
// @@carbon_nitrogen@@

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

// Growth respiration of the day's new tissue: 0.3 of every carbon allocation
// flux, displayed and storage, respired from cpool; nothing from
// gresp_transfer.
//   epc  in: woody flag
//   cf   in-out: cpool_to_* in, cpool_*_gr and transfer_*_gr out, kgC m-2 d-1
int daily_growth_resp(const epconst& epc, cflux& cf);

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
