// Prototypes of every routine of the Pindor model core.
//
// Every routine returns an int status (0 success, non-zero failure) and
// prints its own message on standard output; its caller adds a line naming
// the failed call. Only the driver ends the process.
#pragma once

#include <initializer_list>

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

// One value line of a block: where the value goes, its scan_value type and
// the reader's message when the line cannot be read.
struct value_line {
  void* value;        // out: double*, int* or std::string*, as type says
  char type;          // 'd', 'i' or 's'
  const char* error;  // printed (as is) after scan_value's own message
};

// Reads the value lines of a block in order, one value per line; stops at
// the first line that cannot be read, prints that line's message and fails.
//   f      in: the open text file, read from its current position
//   lines  in: the lines to read, their targets written in order
int scan_lines(const file& f, std::initializer_list<value_line> lines);

// Ecophysiological constants: reads the "EPC_FILE" block (the epc file name)
// and the "ECOPHYS" file it names, converts annual mortality to daily rates
// (x 1/365), forces deciduous leaf turnover to 1.0 and splits litter
// cellulose by the lignin:cellulose ratio; refuses inconsistent C:N ratios,
// litter fractions and fixed phenology days. The epc file is closed inside.
//   init  in: the open initialization file
//   epc   out: every field of the ecophysiological constants
int epc_init(const file& init, epconst& epc);

// Initial-state records before any block is read: every pool, source and
// sink of the four records set to 0.0.
//   ws     out: water state, kg m-2
//   cs     out: carbon state, kgC m-2
//   ns     out: nitrogen state, kgN m-2
//   cinit  out: first-year maximum leaf and stem carbon, kgC m-2
int presim_state_init(wstate& ws, cstate& cs, nstate& ns, cinit& cinit);

// Initial water state from the "W_STATE" block: the snowpack as given, the
// soil water from its proportion p of saturation,
// soilwater = ((vwc_sat * soil_depth) * p) * 1000 (0 <= p <= 1).
//   init   in: the open initialization file
//   sitec  in: vwc_sat (m3 m-3) and soil_depth (m)
//   ws     out: snowpack and soilwater, kg m-2
int wstate_init(const file& init, const siteconst& sitec, wstate& ws);

// Initial litter and soil state from the "C_STATE" and "N_STATE" blocks;
// litter N from litter C by the leaf litter C:N, coarse woody debris N by
// the dead wood C:N, soil N by C:N 12 (soil1, soil2) and 10 (soil3, soil4).
//   init   in: the open initialization file
//   epc    in: deadwood_cn and leaflitr_cn, kgC kgN-1
//   cs     out: cwdc, litr1c to litr4c, soil1c to soil4c, kgC m-2
//   cinit  out: first-year maximum leaf and stem carbon, kgC m-2
//   ns     out: cwdn, litr1n to litr4n, soil1n to soil4n, sminn, kgN m-2
int cnstate_init(const file& init, const epconst& epc, cstate& cs, cinit& cinit, nstate& ns);

// Output control: reads "OUTPUT_CONTROL" (prefix and switches), creates the
// binary output files the switches ask for and the annual text file with
// its nine header lines, then reads the "DAILY_OUTPUT" and "ANNUAL_OUTPUT"
// code lists; every code must name an output variable.
//   init    in: the open initialization file
//   output  out: switches, code lists and the open output files
int output_init(const file& init, outputctrl& output);

// Checks that the initialization file ends with the "END_INIT" keyword.
//   init  in: the open initialization file
int end_init(const file& init);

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

// Reads the next number of a free-format stream of numbers (line ends are
// white space) without skipping the rest of its line, and prints nothing.
// type 'i': value is an int* (an optionally signed decimal integer that fits
// an int); 'd': a double* (finite numbers only). Fails at the end of the
// file and on a field that is not such a number.
int scan_number(const file& f, void* value, char type);

// "MET_INPUT": opens the met data file named in init for text reading and
// skips its header lines (one word each, so blank lines do not count).
//   init   in: the open initialization file
//   point  out: metf, open and standing at the first day line
int met_init(const file& init, point& point);

// "RESTART": restart flags and files. The input restart file is opened for
// binary reading only when read_restart is set, the output one created or
// emptied only when write_restart is set; after a failure the two file-name
// lines are still read, as discarded words.
//   init     in: the open initialization file
//   restart  out: flags and the opened files
int restart_init(const file& init, restartctrl& restart);

// "TIME_DEFINE": metyears, simyears, simstartyear, spinup and maxspinyears
// (ints, years; none is range-checked here).
//   init  in: the open initialization file
//   ctrl  out: the first five fields
int time_init(const file& init, control& ctrl);

// "CLIM_CHANGE": s_tmax and s_tmin (deg C, added) and the multipliers
// s_prcp, s_vpd and s_swavgfd, each of which must not be negative.
//   init  in: the open initialization file
//   scc   out: the five scalars
int scc_init(const file& init, climchange& scc);

// "CO2_CONTROL": the variable-CO2 flag, the constant CO2 (ppm, not negative)
// and, when the flag is set, one CO2 value (ppm) per simulated year from the
// annual file of year-value pairs, which is closed again.
//   init      in: the open initialization file
//   co2       out: varco2, co2ppm and co2ppm_array (simyears values)
//   simyears  years, in: number of simulated years
int co2_init(const file& init, co2control& co2, int simyears);

// "SITE": soil depth (m), sand, silt and clay (percent, summing to exactly
// 100), elevation (m), latitude, albedo, N deposition and fixation
// (kgN m-2 yr-1); derives soil_b, vwc_sat, psi_sat (MPa), vwc_fc (at
// -0.015 MPa), soilw_fc and soilw_sat (kg m-2) by Cosby et al. (1984).
//   init   in: the open initialization file
//   sitec  out: every field
int sitec_init(const file& init, siteconst& sitec);

// "RAMP_NDEP": the ramp flag, the industrial reference year and N deposition
// (kgN m-2 yr-1) and, when the flag is 1, one N deposition value
// (kgN m-2 yr-1) per simulated year from the annual file, closed again.
//   init      in: the open initialization file
//   ndepctrl  out: doramp, ind_year, ind_ndep and ndep_array
//   simyears  years, in: number of simulated years
int ramp_ndep_init(const file& init, ndepcontrol& ndepctrl, int simyears);

// ---------------------------------------------------------------------------
// Met input and the daily met record
// ---------------------------------------------------------------------------
// @@met@@

// Reads the met file into the nine daily met arrays (metyears x 365 days,
// nine numbers a day: year, yearday, tmax, tmin, tday, prcp, vpd, swavgfd,
// dayl). tmax and tmin get s_tmax and s_tmin added; prcp, vpd and swavgfd
// are multiplied by their scalars; par = adjusted swavgfd x 0.45; tavg is the
// mean of tmin and tmax; tavg_ra its 11-day linearly weighted trailing mean.
//   metf      in: the met file, standing at its first day line (left open)
//   metarr    out: tmax, tmin (deg C), prcp (cm), vpd (Pa), swavgfd, par
//             (W m-2), dayl (s), tavg, tavg_ra (deg C)
//   scc       in: the climate-change scalars
//   metyears  years, in: years of 365 days in the met file (at least 1)
int metarr_init(const file& metf, metarr& metarr, const climchange& scc, int metyears);

// Trailing running average: out[i] is the weighted mean of in[i - w + 1] to
// in[i] (weights 1 .. w from the oldest day to the newest when weighted,
// otherwise all 1); the first w - 1 days use in[0] to in[i] with the newest
// weights. Fails when w is longer than n or shorter than 1.
//   in        any unit   n daily values
//   out       same unit  out: n averaged values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: linear weights
int run_avg(const double* in, double* out, int n, int w, int weighted);

// Centred moving average: out[i] is the weighted mean of in[i - h] to
// in[i + h] cut to the array, with w = 2h + 1 (an even w grows by one) and the
// triangular weights 1 .. h + 1 .. 1 when weighted, otherwise all 1. Fails
// when w is longer than n / 2 or negative.
//   in        any unit   n daily values
//   out       same unit  out: n smoothed values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: triangular weights
int boxcar_smooth(const double* in, double* out, int n, int w, int weighted);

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
