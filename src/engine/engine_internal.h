// What the two daily loops share and nobody else calls: the working records
// of a loop, the frame of a loop (setup, year start, the day, run end), and
// the loop's own steps: the output map and output files, the first day's pools
// and the restart copies, the morning clean-up of the pools, the mass
// balances, the carbon summary and the spinup's blocks.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "carbon_nitrogen.h"
#include "pindor_messages.h"
#include "pindor_records.h"
#include "water.h"

// ---------------------------------------------------------------------------
// The working records of a daily loop
// ---------------------------------------------------------------------------

// The terms of a met day that follow from its weather alone: the air terms of
// evaporation and the temperature responses of photosynthesis and
// respiration. The met record repeats every metyears years, so the loop
// computes them on a met day's first visit and takes them from its table
// afterwards.
struct met_day_terms {
  day_air air;
  day_temperature_terms temperature;
  bool known = false;  // computed for this met day
};

// The working records of a daily loop, shared by the normal run and the
// spinup: the state, the day's fluxes and variables, the output map and
// buffers, and the day counters. The output map points into these records, so
// they stay in one place for the whole run.
struct loop_records {
  metvar metv{};
  wstate ws{};
  cstate cs{};
  nstate ns{};
  wflux wf{};
  cflux cf{};
  nflux nf{};
  phenvar phen{};
  phenarray phenarr{};
  epvar epv{};
  psn psn_sun{};
  psn psn_shade{};
  struct summary summary {};
  decomp_potentials pot{};
  wflux zero_wflux{};
  cflux zero_cflux{};
  nflux zero_nflux{};
  balance_state balance{};
  output_map map{};
  std::unique_ptr<float[]> dayarr, monavgarr, annavgarr, annarr;

  int ok = 1;                            // 1 while the run is sound
  int yday = 0;                          // 0-based day of the year
  int metyr = 0;                         // 0-based met year
  int metday = 0;                        // day in the met arrays
  int month = 0;                         // month of the monthly average
  int first_balance = 1;                 // 1 until the end of the first day
  const char* failed_balance = nullptr;  // the balance whose check stopped the run
  bool cancelled = false;                // the host's cancellation stopped the run
  double tair_avg = 0.0;                 // deg C, mean air temperature of the met record
  double daily_ndep = 0.0;               // kgN m-2 d-1, N deposition of the current year
  double daily_nfix = 0.0;               // kgN m-2 d-1, N fixation

  // Constant for the run: ln(-10 MPa / psi_sat), the denominator of the
  // site's decomposition water scalar, and the terms of each met day.
  double log_dry_over_sat = 0.0;
  std::vector<met_day_terms> met_terms;  // metyears x 365 days
};

// The N supplement of a spinup day: whether allocation adds it, and its weight.
struct n_supplement {
  bool apply = false;
  double weight = 0.0;
};

// A step of the loop has failed: prints its caller's message and marks the
// run as failed (ok 0), so that no later step runs.
inline void fail_step(message_sink& msg, int& ok, const char* message) {
  msg.print("%s", message);
  ok = 0;
}

// ---------------------------------------------------------------------------
// The frame of a daily loop
// ---------------------------------------------------------------------------

// Loop setup: output buffers, output map, the loop's preconditions, zero flux templates,
// air pressure, phenological calendar, mean air temperature, the initial
// state (first day or restart record) and the source and sink totals.
//   simin  in: the run's inputs; ws, cs and ns are copied into r
//   r      out: the ready working records; r.ok is 0 after a failed step
//   Returns r.ok.
int loop_setup(message_sink& msg, const simin& simin, loop_records& r);

// Year start of a daily loop: the month of the monthly average, the met cycle
// (back to its first year after the last), the "Year" line, the year-to-date
// maximum leaf area and the CO2 of the year, set once for all its days. When
// the host has set its cancellation flag, the year does not start: the run
// fails (r.ok 0, r.cancelled) with "Error: the run was cancelled at the
// start of year N".
//   simin          in: the run's controls and CO2 values
//   r              in-out: the working records
//   shown_year     in: the year that the "Year" line names
//   co2_year       in: the index of the year's value in the annual CO2 array
//   announce_reset in: print the met reset message when the screen output is on
void loop_year_start(message_sink& msg, const simin& simin, loop_records& r, int shown_year,
                     int co2_year, bool announce_reset);

// One simulated day, from precision control to the day's output steps: the
// day's weather, phenology, radiation, the water cycle, respiration,
// evapotranspiration, photosynthesis, N inputs, outflow, decomposition,
// allocation, growth respiration, the state updates, leaching and mortality,
// then the three mass balances, the carbon summary and the day's outputs.
// Every step runs only while the run is sound.
//   simin     in: the run's inputs, read in place
//   simout    in: the output files
//   r         in-out: the working records; r.ok becomes 0 at a failed step
//   out_year  in: the year that write-error messages name
//   supply    in: the N supplement of a spinup day
void simulate_day(message_sink& msg, const simin& simin, const simout& simout, loop_records& r,
                  int out_year, n_supplement supply);

// Run end: after a sound run the restart record when one is written, then the
// phenological calendar is released; after a failure the "ERROR at" lines
// with the year and the day of the failure.
//   ctrl        in: the run's controls
//   r           in-out: the working records
//   simout      out: restart
//   error_year  in: the year that the "ERROR at year" line names
//   Returns 0 after a sound run, 1 after a failure.
int loop_finish(message_sink& msg, const control& ctrl, loop_records& r, simout& simout,
                int error_year);

// ---------------------------------------------------------------------------
// Run setup
// ---------------------------------------------------------------------------

// The output map: all 700 entries set to null, then each output code's entry
// pointed at its field in the loop's records (the output variable table).
//   map        out: 700 pointers, valid while the records exist
//   metv ... summary  in: the loop's working records whose fields are mapped
int output_map_init(output_map& map, metvar& metv, wstate& ws, wflux& wf, cstate& cs, cflux& cf,
                    nstate& ns, nflux& nf, phenvar& phen, epvar& epv, psn& psn_sun, psn& psn_shade,
                    summary& summary);

// The inputs the daily loop indexes: at least one met year with metyears x
// 365 days in every met array, simyears annual CO2 values (varco2) and N
// deposition values (doramp 1) in a normal run, nblock CO2 values (varco2) in
// a spinup, output codes of assigned map entries, and calendar years of a
// normal run that are ints (calendar_years_hold). The driver's readers
// guarantee all of it; the preconditions keep a loop called with other inputs from
// reading past an array.
//   ctrl, co2, ndepctrl, metarr  in: the run's inputs
//   map                          in: the filled output map
int loop_preconditions(message_sink& msg, const control& ctrl, const co2control& co2,
                       const ndepcontrol& ndepctrl, const metarr& metarr, const output_map& map);

// The three all-zero flux templates copied over the day's fluxes each day.
//   zero_wflux, zero_cflux, zero_nflux  out: every field 0
int make_zero_flux_struct(wflux& zero_wflux, cflux& zero_cflux, nflux& zero_nflux);

// Run totals to 0: the six water, twenty carbon and five nitrogen sources and
// sinks and the eight running sums of the summary; pools untouched.
//   cs, ns, ws, summary  in-out
int zero_srcsnk(cstate& cs, nstate& ns, wstate& ws, summary& summary);

// Starting plant pools from the first-year maxima: transfer = max x turnover,
// N = C / C:N, the first day's share of transfer growth and litterfall, the
// growth respiration transfer pool (0.3 of the transfer pools) and the daily
// litterfall and turnover increments.
//   epc, cinit, phenarr  in: constants, maxima (kgC m-2), calendar
//   epv                  out: the plant variables that span days
//   cs, ns               in-out: kgC m-2, kgN m-2
int firstday(const epconst& epc, const cinit& cinit, epvar& epv, const phenarray& phenarr,
             cstate& cs, nstate& ns);

// Working records from a restart record: 3 water, 30 carbon, 30 nitrogen pools
// and 9 plant variables; metyr from the record when keep_metyr, else 0. A
// stored met year outside 0 to ctrl.metyears fails.
//   ctrl             in: keep_metyr, metyears
//   ws, cs, ns, epv  out: pools (kg m-2, kgC m-2, kgN m-2) and plant variables
//   metyr            out: met year at which the run begins
//   restart          in
int restart_input(message_sink& msg, const control& ctrl, wstate& ws, cstate& cs, nstate& ns,
                  epvar& epv, int* metyr, const restart_data& restart);

// Restart record from the working records, with the loop's metyr.
//   ctrl             in: not used
//   ws, cs, ns, epv  in: the final state
//   metyr            in: met year at which a continuing run begins
//   restart          out: 584 bytes, padding 0
int restart_output(const control& ctrl, const wstate& ws, const cstate& cs, const nstate& ns,
                   const epvar& epv, int metyr, restart_data& restart);

// ---------------------------------------------------------------------------
// Bookkeeping of the day
// ---------------------------------------------------------------------------

// Morning clean-up: a pool below its threshold (1e-7 kgC m-2 for leaves, 1e-20
// otherwise, negatives included) is emptied into its litter pool or sink, with
// the nitrogen of the same tissue; the fine roots follow the leaves.
//   ws, cs, ns  in-out: kg m-2, kgC m-2, kgN m-2
int precision_control(wstate& ws, cstate& cs, nstate& ns);

// Shared mass-balance test: balance = sources - sinks - storage is a constant
// of the run, so a change beyond the tolerance since the day before means an
// unbooked amount. Fails with the nine-line report when the balance is not
// finite, or, after the first day, when |previous - balance| > tolerance;
// previous is replaced by balance.
//   title          in: "Water", "carbon" or "nitrogen" for the report
//   sources        in: amounts that entered over the run (kg m-2, kgC or kgN m-2)
//   sinks          in: amounts that left over the run, same unit
//   storage        in: the pools now, same unit
//   tolerance      in: largest change of the balance from one day to the next
//   first_balance  in: 1 on the run's first day (the balance is only recorded)
//   previous       in-out: the balance of the day before
int check_balance(message_sink& msg, const char* title, double sources, double sinks,
                  double storage, double tolerance, int first_balance, double* previous);

// Water balance check, tolerance 0.0001 kg m-2: precipitation in, outflow,
// evaporation, sublimation and transpiration out, canopy, snow and soil water.
//   ws             in: water state after the day's updates
//   first_balance  in: 1 on the run's first day (only records)
//   balance        in-out: previous balances of the run
int check_water_balance(message_sink& msg, const wstate& ws, int first_balance,
                        balance_state& balance);

// Carbon balance check, tolerance 1e-8 kgC m-2: photosynthesis in, 18 sinks
// out, 30 pools stored.
//   cs  in: carbon state after the day's updates; other arguments as above
int check_carbon_balance(message_sink& msg, const cstate& cs, int first_balance,
                         balance_state& balance);

// Nitrogen balance check, tolerance 1e-8 kgN m-2: deposition and fixation in,
// leaching, volatilization and fire out, 30 pools stored.
//   ns  in: nitrogen state after the day's updates; other arguments as above
int check_nitrogen_balance(message_sink& msg, const nstate& ns, int first_balance,
                           balance_state& balance);

// The day's carbon summary: GPP, MR, GR, NPP = GPP - MR - GR, HR, NEP, fire,
// NBP, their running sums, litterfall and the carbon totals.
//   cf, cs   in: kgC m-2 d-1, kgC m-2
//   summary  in-out
int csummary(const cflux& cf, const cstate& cs, summary& summary);

// ---------------------------------------------------------------------------
// Output steps
// ---------------------------------------------------------------------------

// One binary output record: n floats written to out in one block; fewer stored
// prints "Error writing to %s: simyear = %d, simday = %d" and fails.
//   out      in: open binary output file
//   record   in: n values, single precision
//   simyear  in: simulation year for the message
//   day      in: day value for the message
int write_output_record(message_sink& msg, const file& out, const float* record, int n, int simyear,
                        int day);

// Daily output step: dayarr[i] = float of the double at map[daycodes[i]] when
// any daily-based file is on; the record is written to dayout when dodaily.
//   ctrl     in: output switches and daily codes
//   map      in: the output map
//   dayarr   out: ndayout values of the day
//   dayout   in: daily binary file
//   simyear, yday  in: position of the day, for the write message
int daily_output(message_sink& msg, const control& ctrl, const output_map& map, float* dayarr,
                 const file& dayout, int simyear, int yday);

// Monthly average step (when domonavg): monavgarr += dayarr in single
// precision; on the month's last day (yday 30, 58, ..., 364) divided by the
// month's length (31, 28, ...), written to monavgout, reset to 0, month + 1.
//   ctrl           in: domonavg, ndayout
//   dayarr         in: the day's values
//   monavgarr      in-out: running sums of the month
//   monavgout      in: monthly-average binary file
//   simyear, yday  in: position of the day (yday 0 to 364), for the write message
//   month          in-out: 0-based month of the running sums
int monavg_output(message_sink& msg, const control& ctrl, const float* dayarr, float* monavgarr,
                  const file& monavgout, int simyear, int yday, int* month);

// Annual average step (when doannavg): annavgarr += dayarr in single
// precision; on yday 364 multiplied by 1/365, written to annavgout, reset to 0.
//   ctrl           in: doannavg, ndayout
//   dayarr         in: the day's values
//   annavgarr      in-out: running sums of the year
//   annavgout      in: annual-average binary file
//   simyear, yday  in: position of the day, for the write message
int annavg_output(message_sink& msg, const control& ctrl, const float* dayarr, float* annavgarr,
                  const file& annavgout, int simyear, int yday);

// Annual output step (when doannual): annarr[i] = float of the double at
// map[anncodes[i]] after the year's last day, written to annout (day 365).
//   ctrl     in: doannual, nannout, anncodes
//   map      in: the output map
//   annarr   out: nannout values of the year end
//   annout   in: annual binary file
//   simyear  in: simulation year, for the write message
int annual_output(message_sink& msg, const control& ctrl, const output_map& map, float* annarr,
                  const file& annout, int simyear);

// Annual text sums, every day: precipitation (mm), tavg / 365 (deg C), the
// largest proj_lai (m2 m-2), ET and outflow (mm), NPP and NBP x 1000 (gC m-2).
//   metv, wf, epv, summary  in: the day's records
//   sums                    in-out: the year's sums
int annual_text_accumulate(const metvar& metv, const wflux& wf, const epvar& epv,
                           const summary& summary, annual_text_sums& sums);

// Annual text line "%6d" year then seven "%10.1lf" columns; precipitation is
// shown in cm/yr (the mm sum / 10). The write itself is not tested.
//   anntext  in: open annual text file (nothing is written without a stream)
//   year     in: calendar year of the line
//   sums     in: the year's sums
int annual_text_line(const file& anntext, int year, const annual_text_sums& sums);

// What the run sees of its stand each day: the largest leaf + fine-root C,
// vegetation C and projected LAI of the year, its outflow and precipitation.
//   r  in: the day's records (cs, summary, epv, wf, metv)
//   w  in-out: the watch
int stand_watch_day(const loop_records& r, stand_watch& w);

// The end of a year for the watch: a year without leaf or fine-root C on
// any day, or with vegetation C never above 0, is a dead year (dead_from is
// the first of the last unbroken run of them); the year's largest LAI, its
// soil mineral N against the year before, and the year's water; then the
// year's sums start over.
//   r  in: the year end's records (ns)
//   w  in-out: the watch
int stand_watch_year_end(const loop_records& r, stand_watch& w);

// ---------------------------------------------------------------------------
// The blocks of a spinup
// ---------------------------------------------------------------------------

// Steady-state test at the end of a second_sum block: the soil carbon sums
// of the last first_sum and second_sum blocks become daily means
// (/ (365 x nblock)), t = (mean2 - mean1) / nblock (kgC m-2 yr-1), and the
// flags follow: with steady 0, supplement = mean2 > mean1 and
// steady = |t| < 0.0005; with steady 1, confirmed = |t| < 0.0005, and
// t > 0.0005 clears steady and sets supplement.
//   sp  in: nblock, soilc_sum1, soilc_sum2 (kgC m-2 summed over the days);
//       in-out: steady, supplement, confirmed
int spinup_steady_test(spinup_state& sp);

// Block end: after a second_sum block the steady-state test and a new cycle
// (supplemented), else the next phase. Returns true when the spinup stops:
// steady and confirmed, or spinyears >= maxspinyears at the start of a cycle.
//   sp            in-out: phase and the test's flags
//   maxspinyears  in: years after which the spinup ends at the cycle's end
bool spinup_block_end(spinup_state& sp, int maxspinyears);

// ---------------------------------------------------------------------------
// The semi-analytic steady state of the slow pools
// ---------------------------------------------------------------------------

// The slow pools whose steady state a pass solves, in the order of their
// transfers (every transfer goes from a pool to a later one): the four wood
// pools, coarse woody debris, the litter and the soil pools.
constexpr std::size_t kSlowPools = 13;
constexpr std::size_t kLitterNPools = 4;  // the litter N pools solved from their own fluxes

// What a pass has seen of the slow pools, summed over its days: the pools at
// the start of each day, their losses, the transfers between them, and the
// pools at the pass's start and end (their inputs from outside are the rest
// of their balance). Filled in place, day by day; nothing is allocated.
struct spinup_pass_sums {
  int days = 0;
  std::array<double, kSlowPools> c_first{}, c_last{};     // kgC m-2 at the pass's start and end
  std::array<double, kSlowPools> c_pool{};                // kgC m-2 d, pools summed over the days
  std::array<double, kSlowPools> c_loss{};                // kgC m-2, losses summed
  std::array<double, 16> c_transfer{};                    // kgC m-2, transfers summed
  std::array<double, kSlowPools> n_pool{};                // kgN m-2 d, pools summed over the days
  std::array<double, kLitterNPools> n_first{}, n_last{};  // kgN m-2, litter N at start and end
  std::array<double, kLitterNPools> n_loss{};             // kgN m-2, litter N losses summed
  std::array<double, 6> n_transfer{};                     // kgN m-2, N transfers into litter
  double vegc = 0.0;                                      // kgC m-2 d, vegetation C summed
};

// Pass bookkeeping: the pools at the start of a day (before the day runs),
// and the day's losses and transfers (after it ran); the pass's first and
// last pools.
void spinup_pass_start(spinup_pass_sums& sums, const cstate& cs, const nstate& ns);
void spinup_pass_day_start(spinup_pass_sums& sums, const cstate& cs, const nstate& ns);
void spinup_pass_day_end(spinup_pass_sums& sums, const cflux& cf, const nflux& nf,
                         const summary& summary);
void spinup_pass_end(spinup_pass_sums& sums, const cstate& cs, const nstate& ns);

// The steady state of the slow pools under the pass's mean inputs and loss
// rates: pool by pool in transfer order, X = (mean input from outside +
// sum of (transfer from j / pool j) x X_j) / (loss / pool), the rates being
// those the pass saw, rate scalars and N limitation included. The soil pools
// take their N at their fixed C:N, the wood and debris pools at the C:N they
// held over the pass, the litter pools from their own N fluxes solved in the
// same way. Wood and debris are solved for woody stands only.
//   sums    in: the pass
//   woody   in: epc.woody
//   cs, ns  in-out: the slow pools set (kgC m-2, kgN m-2); unchanged on failure
//   Returns null after setting the pools, or why the steady state cannot be
//   solved (a pool with an input and no loss, a pool with a loss and no
//   input, a value that is not finite).
const char* spinup_solve(const spinup_pass_sums& sums, int woody, cstate& cs, nstate& ns);
