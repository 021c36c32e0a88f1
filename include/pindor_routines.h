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

// The output map: all 700 entries set to null, then each output code's entry
// pointed at its field in the loop's records (the output variable table).
//   map        out: 700 pointers, valid while the records exist
//   metv ... summary  in: the loop's working records whose fields are mapped
int output_map_init(output_map& map, metvar& metv, wstate& ws, wflux& wf, cstate& cs, cflux& cf,
                    nstate& ns, nflux& nf, phenvar& phen, epvar& epv, psn& psn_sun,
                    psn& psn_shade, summary& summary);

// The inputs the daily loop indexes: at least one met year with metyears x
// 365 days in every met array, simyears annual CO2 values (varco2) and N
// deposition values (doramp 1), and output codes of assigned map entries.
//   ctrl, co2, ndepctrl, metarr  in: the run's inputs
//   map                          in: the filled output map
int check_run_inputs(const control& ctrl, const co2control& co2, const ndepcontrol& ndepctrl,
                     const metarr& metarr, const output_map& map);

// One binary output record: n floats written to out in one block; fewer stored
// prints "Error writing to %s: simyear = %d, simday = %d" and fails.
//   out      in: open binary output file
//   record   in: n values, single precision
//   simyear  in: simulation year for the message
//   day      in: day value for the message
int write_output_record(const file& out, const float* record, int n, int simyear, int day);

// Daily output step: dayarr[i] = float of the double at map[daycodes[i]] when
// any daily-based file is on; the record is written to dayout when dodaily.
//   ctrl     in: output switches and daily codes
//   map      in: the output map
//   dayarr   out: ndayout values of the day
//   dayout   in: daily binary file
//   simyear, yday  in: position of the day, for the write message
int daily_output(const control& ctrl, const output_map& map, float* dayarr, const file& dayout,
                 int simyear, int yday);

// Monthly average step (when domonavg): monavgarr += dayarr in single
// precision; on the month's last day (yday 30, 58, ..., 364) divided by the
// month's length (31, 28, ...), written to monavgout, reset to 0, month + 1.
//   dayarr     in: the day's values
//   monavgarr  in-out: running sums of the month
//   month      in-out: 0-based month of the running sums
int monavg_output(const control& ctrl, const float* dayarr, float* monavgarr,
                  const file& monavgout, int simyear, int yday, int* month);

// Annual average step (when doannavg): annavgarr += dayarr in single
// precision; on yday 364 multiplied by 1/365, written to annavgout, reset to 0.
//   annavgarr  in-out: running sums of the year
int annavg_output(const control& ctrl, const float* dayarr, float* annavgarr,
                  const file& annavgout, int simyear, int yday);

// Annual output step (when doannual): annarr[i] = float of the double at
// map[anncodes[i]] after the year's last day, written to annout (day 365).
//   annarr  out: nannout values of the year end
int annual_output(const control& ctrl, const output_map& map, float* annarr, const file& annout,
                  int simyear);

// Annual text sums, every day: precipitation (mm), tavg / 365 (deg C), the
// largest proj_lai (m2 m-2), ET and outflow (mm), NPP and NBP x 1000 (gC m-2).
//   metv, wf, epv, summary  in: the day's records
//   sums                    in-out: the year's sums
int annual_text_accumulate(const metvar& metv, const wflux& wf, const epvar& epv,
                           const summary& summary, annual_text_sums& sums);

// Annual text line "%6d" year then seven "%10.1lf" columns; precipitation is
// shown in cm/yr (the mm sum / 10). The write itself is not tested.
//   anntext  in: open annual text file
//   year     in: calendar year of the line
int annual_text_line(const file& anntext, int year, const annual_text_sums& sums);

// The three all-zero flux templates copied over the day's fluxes each day.
//   zero_wflux, zero_cflux, zero_nflux  out: every field 0
int make_zero_flux_struct(wflux& zero_wflux, cflux& zero_cflux, nflux& zero_nflux);

// Run totals to 0: the six water, twenty carbon and five nitrogen sources and
// sinks and the eight running sums of the summary; pools untouched.
//   cs, ns, ws, summary  in-out
int zero_srcsnk(cstate& cs, nstate& ns, wstate& ws, summary& summary);

// Morning clean-up: a pool below its threshold (1e-7 kgC m-2 for leaves, 1e-20
// otherwise, negatives included) is emptied into its litter pool or sink, with
// the nitrogen of the same tissue; the fine roots follow the leaves.
//   ws, cs, ns  in-out: kg m-2, kgC m-2, kgN m-2
int precision_control(wstate& ws, cstate& cs, nstate& ns);

// Starting plant pools from the first-year maxima: transfer = max x turnover,
// N = C / C:N, the first day's share of transfer growth and litterfall, the
// growth respiration transfer pool (0.3 of the transfer pools) and the daily
// litterfall and turnover increments.
//   epc, cinit, phenarr  in: constants, maxima (kgC m-2), calendar
//   epv                  out: the plant variables that span days
//   cs, ns               in-out: kgC m-2, kgN m-2
int firstday(const epconst& epc, const cinit& cinit, epvar& epv, const phenarray& phenarr,
             cstate& cs, nstate& ns);

// Shared mass-balance test: balance = sources - sinks - storage; fails with
// the nine-line report when it is not finite, or, after the first day, when
// |previous - balance| > tolerance; previous is replaced by balance.
//   title      in: "Water", "carbon" or "nitrogen" for the report
//   previous   in-out: the balance of the day before
int check_balance(const char* title, double sources, double sinks, double storage,
                  double tolerance, int first_balance, double* previous);

// Water balance check, tolerance 0.0001 kg m-2.
//   ws             in: water state after the day's updates
//   first_balance  in: 1 on the run's first day (only records)
//   balance        in-out: previous balances of the run
int check_water_balance(const wstate& ws, int first_balance, balance_state& balance);

// Carbon balance check, tolerance 1e-8 kgC m-2.
int check_carbon_balance(const cstate& cs, int first_balance, balance_state& balance);

// Nitrogen balance check, tolerance 1e-8 kgN m-2.
int check_nitrogen_balance(const nstate& ns, int first_balance, balance_state& balance);

// The day's carbon summary: GPP, MR, GR, NPP = GPP - MR - GR, HR, NEP, fire,
// NBP, their running sums, litterfall and the carbon totals.
//   cf, cs   in: kgC m-2 d-1, kgC m-2
//   summary  in-out
int csummary(const cflux& cf, const cstate& cs, summary& summary);

// Working records from a restart record: 3 water, 30 carbon, 30 nitrogen pools
// and 9 plant variables; metyr from the record when keep_metyr, else 0. A
// stored met year outside 0 to ctrl.metyears fails.
//   ws, cs, ns, epv  out
//   metyr            out: met year at which the run begins
//   restart          in
int restart_input(const control& ctrl, wstate& ws, cstate& cs, nstate& ns, epvar& epv, int* metyr,
                  const restart_data& restart);

// Restart record from the working records, with the loop's metyr.
//   ctrl     in: not used
//   restart  out: 584 bytes, padding 0
int restart_output(const control& ctrl, const wstate& ws, const cstate& cs, const nstate& ns,
                   const epvar& epv, int metyr, restart_data& restart);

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
