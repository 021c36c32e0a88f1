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

// Centred moving average: out[i] is the weighted mean of input[i - h] to
// input[i + h] cut to the array, w = 2h + 1 (an even w grows by one), with the
// triangular weights 1 .. h + 1 .. 1 when w_flag is set, otherwise all 1.
// Fails when w is longer than n / 2 (or negative).
//   input   any unit   in: n daily values
//   output  same unit  out: n smoothed values
//   n       days       length of input and output
//   w       days       window length
//   w_flag  flag       nonzero: triangular weights
int boxcar_smooth(const double* input, double* output, int n, int w, int w_flag);

// ---------------------------------------------------------------------------
// Daily simulation engine
// ---------------------------------------------------------------------------
// @@engine@@

// ---------------------------------------------------------------------------
// Phenology
// ---------------------------------------------------------------------------
// @@phenology@@

// Phenological calendar of the whole met record: the onday and offday of every
// phenological year (a fixed evergreen cycle, the user's days, or the woody or
// non-woody model on the met data) turned into five day-by-day counters of
// growth, leaf-out transfer and litterfall. A southern site (lat < 0) has
// metyears + 1 phenological years, each from day 183 of a calendar year.
//   ctrl     in: metyears
//   epc      in: woody, evergreen, phenology_flag, onday, offday (yearday),
//            transfer_pdays, litfall_pdays (fractions of the growing season)
//   sitec    in: lat (its sign picks the hemisphere)
//   metarr   in: tmax, tmin (deg C), prcp (cm), dayl (s), tavg, tavg_ra (deg C)
//   phenarr  out: the five counters (days), metyears x 365 values each
int prephenology(const control& ctrl, const epconst& epc, const siteconst& sitec,
                 const metarr& metarr, phenarray& phenarr);

// Releases the five arrays of the phenological calendar.
//   phenarr  in-out: emptied
int free_phenmem(phenarray& phenarr);

// The day's phenological counters, read from the calendar at the day's index.
// Fails when metday lies outside the calendar.
//   phenarr  in: the calendar (days)
//   phen     out: the five counters of the day (days)
//   metday   day  index of the day in the met arrays
int dayphen(const phenarray& phenarr, phenvar& phen, int metday);

// Daily phenological fluxes: transfer growth into displayed tissue, X / r a
// day for evergreen and 2 X / r (falling linearly to 0) for deciduous stands,
// r = remaining transfer days; leaf and fine-root litterfall, the fixed daily
// increments for evergreen and a linearly rising amount that drops the whole
// pools on the last litterfall day for deciduous stands; live-wood turnover;
// the year-to-date maxima of the displayed pools.
//   epc   in: woody, evergreen, livewood_cn, deadwood_cn (kgC kgN-1), litter constants
//   phen  in: remdays_transfer, remdays_litfall (days)
//   epv   in-out: litterfall and turnover increments (kgC m-2 d-1), annual maxima (kgC m-2)
//   cs    in: start-of-day carbon pools (kgC m-2)
//   cf    out: transfer, litterfall and turnover carbon fluxes (kgC m-2 d-1)
//   ns    in: start-of-day nitrogen pools (kgN m-2)
//   nf    out: transfer, litterfall, turnover and retranslocation N fluxes (kgN m-2 d-1)
int phenology(const epconst& epc, const phenvar& phen, epvar& epv, const cstate& cs, cflux& cf,
              const nstate& ns, nflux& nf);

// Leaf litterfall split into the four litter pools by the leaf litter
// fractions; litter N = litfallc / leaflitr_cn, and the leaf N beyond it,
// litfallc / leaf_cn - litter N, is retranslocated.
//   epc       in: leaf_cn, leaflitr_cn (kgC kgN-1), leaflitr_flab/fucel/fscel/flig
//   litfallc  kgC m-2 d-1  in: the day's leaf litterfall carbon
//   cf        out: leafc_to_litr1c .. leafc_to_litr4c (kgC m-2 d-1)
//   nf        out: leafn_to_litr1n .. leafn_to_litr4n, leafn_to_retransn (kgN m-2 d-1)
int leaf_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf);

// Fine-root litterfall split into the four litter pools by the fine-root
// litter fractions; each pool's N = its C / froot_cn (no retranslocation).
//   epc       in: froot_cn (kgC kgN-1), frootlitr_flab/fucel/fscel/flig
//   litfallc  kgC m-2 d-1  in: the day's fine-root litterfall carbon
//   cf        out: frootc_to_litr1c .. frootc_to_litr4c (kgC m-2 d-1)
//   nf        out: frootn_to_litr1n .. frootn_to_litr4n (kgN m-2 d-1)
int froot_litfall(const epconst& epc, double litfallc, cflux& cf, nflux& nf);

// ---------------------------------------------------------------------------
// Canopy radiation and the water cycle
// ---------------------------------------------------------------------------
// @@water@@

// ---------------------------------------------------------------------------
// Carbon and nitrogen cycle
// ---------------------------------------------------------------------------
// @@carbon_nitrogen@@
