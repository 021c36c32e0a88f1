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

// Leaf photosynthesis of one canopy class: the smaller of the carboxylation-
// and the electron-transport-limited net assimilation, each the root of the
// demand equation combined with A = g (Ca - Ci). Prints "negative root error
// in psn routine" for each negative discriminant and then returns 1.
//   p  in-out: inputs c3 (flag), pa (Pa), co2 (ppm), t (deg C), lnc (kgN m-2
//      of leaf), flnr (1), ppfd (umol m-2 s-1), g (umol m-2 s-1 Pa-1), dlmr
//      (umol m-2 s-1); outputs ci, o2, ca, gamma, kc, ko (Pa), vmax, jmax, j,
//      av, aj, a (umol m-2 s-1)
int photosynthesis(psn& p);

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
