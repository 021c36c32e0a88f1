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
//   init        in: the open initialization file
//   output      out: switches, code lists, the names of the output files
//               the switches ask for and, when open_files is set, those
//               files open
//   open_files  in: false reads the blocks only and creates or empties no
//               file (for tools that read the outputs of a finished run)
int output_init(const file& init, outputctrl& output, bool open_files = true);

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
//   init        in: the open initialization file
//   restart     out: flags, the file names the flags ask for and, when
//               open_files is set, those files open
//   open_files  in: false reads the block only and opens no file (the
//               output restart file is then not emptied)
int restart_init(const file& init, restartctrl& restart, bool open_files = true);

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

// Mean daily air temperature of the whole met record: the tavg of its
// metyears x 365 days summed in day order, then divided by their number.
//   metarr    in: tavg (deg C) of at least metyears x 365 days
//   metyears  years, in: years of the met record (at least 1)
// Returns the mean, deg C.
double met_mean_tavg(const metarr& metarr, int metyears);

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

// Daily met record from the met arrays: precipitation cm -> kg m-2 (x 10),
// daylight temperature tday = tavg + 0.212 (tmax - tavg), night temperature
// tnight = (tday + tmin) / 2, soil temperature from the 11-day running mean.
// The radiation fields, pa and co2 are left as they are.
//   metarr  in: per-day met arrays of the whole met record
//   metv    out: prcp kg m-2 d-1, tmax, tmin, tavg, tday, tnight, tsoil deg C,
//           vpd Pa, swavgfd W m-2, par W m-2, dayl s
//   metday  in: index of the day in the met arrays (0 <= metday < size)
int wxfill(const metarr& metarr, metvar& metv, int metday);

// Air pressure of the standard atmosphere at the site elevation:
// pa = 101325 (1 - z 0.0065 / 288.15)^5.255888756257755.
// Fails when the elevation lies at or above the top of that atmosphere
// (about 44.3 km, where the pressure would be 0 or undefined).
//   elev  m    in: site elevation
//   pa    Pa   out: air pressure (left alone on failure)
int atm_pres(double elev, double* pa);

// Soil temperature pulled toward the long-term mean air temperature:
// tsoil + k (tair_avg - tsoil), k = 0.83 under snow, 0.2 on bare ground.
//   tsoil     deg C    in: soil temperature from the running mean of tavg
//   tair_avg  deg C    in: mean of tavg over the whole met record
//   snowpack  kg m-2   in: snowpack at the start of the day
// Returns the corrected soil temperature, deg C.
double soil_temperature_correction(double tsoil, double tair_avg, double snowpack);

// ---------------------------------------------------------------------------
// Daily simulation engine
// ---------------------------------------------------------------------------
// @@engine@@

// The spinup run: the daily loop repeated in blocks of whole met records
// until a steady-state test on soil carbon passes while an earlier pass still
// holds, or, past ctrl.maxspinyears years, at the end of a cycle of three
// blocks.
//   simin   in: the run's inputs, read in place
//   simout  out: spinup_years, spinup_resid_trend (kgC m-2 yr-1), restart;
//           the output files are written through its streams
int spinup_pindor(const simin& simin, simout& simout);

// Years per spinup block: (100 / metyears) x metyears below 50 met years,
// else metyears. metyears must be at least 1.
int spinup_nblock(int metyears);

// Steady-state test at the end of a phase-2 block: the soil carbon sums
// become daily means (/ (365 x nblock)), t = (mean2 - mean1) / nblock, and
// the flags follow: with steady 0, supplement = mean2 > mean1 and
// steady = |t| < 0.0005; with steady 1, confirmed = |t| < 0.0005, and
// t > 0.0005 clears steady and sets supplement.
//   sp  in-out: soilc_mean1, soilc_mean2 (kgC m-2), steady, supplement, confirmed
int spinup_steady_test(spinup_state& sp);

// Block end: after a phase-2 block the steady-state test and phase 0, else
// the next phase. Returns true when the spinup stops: steady and confirmed,
// or spinyears >= maxspinyears at phase 0.
//   sp            in-out: phase and the test's flags
//   maxspinyears  in: years after which the spinup ends at the cycle's end
bool spinup_block_end(spinup_state& sp, int maxspinyears);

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
// a spinup, and output codes of assigned map entries.
//   ctrl, co2, ndepctrl, metarr  in: the run's inputs
//   map                          in: the filled output map
int check_run_inputs(const control& ctrl, const co2control& co2, const ndepcontrol& ndepctrl,
                     const metarr& metarr, const output_map& map);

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
int canopy_photosynthesis(const epconst& epc, const metvar& metv, const phenvar& phen,
                          const cstate& cs, epvar& epv, cflux& cf, psn& psn_sun, psn& psn_shade);

// The normal run: ctrl.simyears years of 365 days on the cycled met record,
// every process of the day in its fixed order, the three balance checks, the
// carbon summary and the output files; the restart record when asked.
//   simin   in: every input record (its initial states copied into the loop's working records)
//   simout  out: restart record; writes through its open output files
int pindor(const simin& simin, simout& simout);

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
//   ctrl           in: domonavg, ndayout
//   dayarr         in: the day's values
//   monavgarr      in-out: running sums of the month
//   monavgout      in: monthly-average binary file
//   simyear, yday  in: position of the day (yday 0 to 364), for the write message
//   month          in-out: 0-based month of the running sums
int monavg_output(const control& ctrl, const float* dayarr, float* monavgarr, const file& monavgout,
                  int simyear, int yday, int* month);

// Annual average step (when doannavg): annavgarr += dayarr in single
// precision; on yday 364 multiplied by 1/365, written to annavgout, reset to 0.
//   ctrl           in: doannavg, ndayout
//   dayarr         in: the day's values
//   annavgarr      in-out: running sums of the year
//   annavgout      in: annual-average binary file
//   simyear, yday  in: position of the day, for the write message
int annavg_output(const control& ctrl, const float* dayarr, float* annavgarr, const file& annavgout,
                  int simyear, int yday);

// Annual output step (when doannual): annarr[i] = float of the double at
// map[anncodes[i]] after the year's last day, written to annout (day 365).
//   ctrl     in: doannual, nannout, anncodes
//   map      in: the output map
//   annarr   out: nannout values of the year end
//   annout   in: annual binary file
//   simyear  in: simulation year, for the write message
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
//   anntext  in: open annual text file (nothing is written without a stream)
//   year     in: calendar year of the line
//   sums     in: the year's sums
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
//   title          in: "Water", "carbon" or "nitrogen" for the report
//   sources        in: amounts that entered over the run (kg m-2, kgC or kgN m-2)
//   sinks          in: amounts that left over the run, same unit
//   storage        in: the pools now, same unit
//   tolerance      in: largest change of the balance from one day to the next
//   first_balance  in: 1 on the run's first day (the balance is only recorded)
//   previous       in-out: the balance of the day before
int check_balance(const char* title, double sources, double sinks, double storage, double tolerance,
                  int first_balance, double* previous);

// Water balance check, tolerance 0.0001 kg m-2: precipitation in, outflow,
// evaporation, sublimation and transpiration out, canopy, snow and soil water.
//   ws             in: water state after the day's updates
//   first_balance  in: 1 on the run's first day (only records)
//   balance        in-out: previous balances of the run
int check_water_balance(const wstate& ws, int first_balance, balance_state& balance);

// Carbon balance check, tolerance 1e-8 kgC m-2: photosynthesis in, 18 sinks
// out, 30 pools stored.
//   cs  in: carbon state after the day's updates; other arguments as above
int check_carbon_balance(const cstate& cs, int first_balance, balance_state& balance);

// Nitrogen balance check, tolerance 1e-8 kgN m-2: deposition and fixation in,
// leaching, volatilization and fire out, 30 pools stored.
//   ns  in: nitrogen state after the day's updates; other arguments as above
int check_nitrogen_balance(const nstate& ns, int first_balance, balance_state& balance);

// The day's carbon summary: GPP, MR, GR, NPP = GPP - MR - GR, HR, NEP, fire,
// NBP, their running sums, litterfall and the carbon totals.
//   cf, cs   in: kgC m-2 d-1, kgC m-2
//   summary  in-out
int csummary(const cflux& cf, const cstate& cs, summary& summary);

// Working records from a restart record: 3 water, 30 carbon, 30 nitrogen pools
// and 9 plant variables; metyr from the record when keep_metyr, else 0. A
// stored met year outside 0 to ctrl.metyears fails.
//   ctrl             in: keep_metyr, metyears
//   ws, cs, ns, epv  out: pools (kg m-2, kgC m-2, kgN m-2) and plant variables
//   metyr            out: met year at which the run begins
//   restart          in
int restart_input(const control& ctrl, wstate& ws, cstate& cs, nstate& ns, epvar& epv, int* metyr,
                  const restart_data& restart);

// Restart record from the working records, with the loop's metyr.
//   ctrl             in: not used
//   ws, cs, ns, epv  in: the final state
//   metyr            in: met year at which a continuing run begins
//   restart          out: 584 bytes, padding 0
int restart_output(const control& ctrl, const wstate& ws, const cstate& cs, const nstate& ns,
                   const epvar& epv, int metyr, restart_data& restart);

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
// r = remaining transfer days, the whole pool X on the last one; leaf and fine-root litterfall, the
// fixed daily increments for evergreen and a linearly rising amount that drops the whole pools on
// the last litterfall day for deciduous stands; live-wood turnover; the year-to-date maxima of the
// displayed pools.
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

// Applies the day's water fluxes to the pools and their run-long source and
// sinks, in a fixed order; soil water that would end negative gets the day's
// evaporation and transpiration back (both fluxes then 0). Fails when it is
// still negative.
//   wf  kg m-2 d-1  in-out: the day's fluxes; soilw_evap and soilw_trans may be reset to 0
//   ws  kg m-2      in-out: pools, prcp_src and the five sinks
int daily_water_state_update(wflux& wf, wstate& ws);

// Leaf area from leaf carbon (projected, all-sided, sunlit 1 - exp(-lai),
// shaded) and the shortwave and PAR absorbed by the canopy, f = 1 - exp(-k lai),
// in total and per unit sunlit and shaded leaf area; the rest reaches the ground.
// Fails on negative leaf carbon, shaded leaf area or shaded absorption.
//   cs      in: leafc kgC m-2
//   epc     in: avg_proj_sla m2 kgC-1, sla_ratio, lai_ratio, ext_coef
//   metv    in: swavgfd, par W m-2; out: swabs, swtrans, swabs_per_plaisun,
//           swabs_per_plaishade, parabs W m-2, ppfd_per_plaisun,
//           ppfd_per_plaishade umol m-2 s-1
//   epv     out: proj_lai, all_lai, plaisun, plaishade m2 m-2, sun_proj_sla,
//           shade_proj_sla m2 kgC-1
//   albedo  in: surface shortwave albedo (PAR albedo is a third of it)
int radtrans(const cstate& cs, const epconst& epc, metvar& metv, epvar& epv, double albedo);

// Splits the day's precipitation: snow when tavg <= 0, otherwise rain
// intercepted up to prcp x int_coef x all_lai with the rest to the soil.
//   metv      in: prcp kg m-2 d-1, tavg deg C
//   int_coef  in: canopy interception coefficient, per LAI per day
//   all_lai   in: all-sided leaf area index, m2 m-2
//   wf        out: prcp_to_canopyw, prcp_to_soilw, prcp_to_snoww kg m-2 d-1
int prcp_route(const metvar& metv, double int_coef, double all_lai, wflux& wf);

// Snowmelt 0.65 tavg + R / 335 when tavg > 0, sublimation R / 2845 otherwise,
// R = dayl swtrans 0.6 0.001 kJ m-2 d-1 absorbed by the snow; at most the pack.
//   metv      in: tavg deg C, swtrans W m-2, dayl s
//   wf        out: snoww_to_soilw or snoww_subl kg m-2 d-1
//   snowpack  in: snowpack at the start of the day, kg m-2
int snowmelt(const metvar& metv, wflux& wf, double snowpack);

// Soil water outflow from the start-of-day soil water W: everything above
// saturation, else half of what lies above field capacity, else nothing.
//   sitec  in: soilw_sat, soilw_fc kg m-2
//   ws     in: soilwater kg m-2 (start of day)
//   wf     out: soilw_outflow kg m-2 d-1
int outflow(const siteconst& sitec, const wstate& ws, wflux& wf);

// Soil water potential from the volumetric water content, by the
// retention curve psi = psi_sat * (vwc / vwc_sat)^b (b < 0).
//   sitec      in: soil_depth m, vwc_sat m3 m-3, psi_sat MPa, soil_b
//   soilwater  kg m-2   in: water in the soil profile (start of day)
//   psi        MPa      out: soil water potential
//   vwc        m3 m-3   out: volumetric water content
int soilpsi(const siteconst& sitec, double soilwater, double* psi, double* vwc);

// Bare-soil evaporation: Penman-Monteith potential over the daylight hours,
// 0.6 of it on a wet day, 0.3 / dsr^2 of it on dry days (at least the rain
// that reached the soil).
//   metv  in: tday deg C, pa Pa, vpd Pa, swtrans W m-2, dayl s
//   wf    in: prcp_to_soilw; out: soilw_evap kg m-2 d-1
//   dsr   days  in-out: days since rain
int baresoil_evap(const metvar& metv, wflux& wf, double* dsr);

// Factor that corrects a conductance (or divides a resistance) given at
// 20 deg C and 101300 Pa: ((tday + 273.15) / 293.15)^1.75 x 101300 / pa.
//   tday  deg C  in: daylight air temperature
//   pa    Pa     in: air pressure
// Returns the dimensionless factor.
double conductance_correction(double tday, double pa);

// Penman-Monteith evaporation with the sensible heat resistance in parallel
// with the radiative one: lambda E = (s irad + rho cp vpd / rhr) /
// (s + gamma rv / rhr).
//   in        in: ta deg C, pa Pa, vpd Pa, irad W m-2, rv and rh s m-1
//   out_flag  in: 0 for a rate in kg m-2 s-1, non-zero for W m-2
//   et        out: evaporation rate (kg m-2 s-1) or latent heat flux (W m-2)
int penmon(const pmvar* in, int out_flag, double* et);

// Sunlit and shaded leaf conductances (stomatal, cuticular, boundary layer)
// under light, soil water, night frost and VPD limits; evaporation of the
// day's intercepted water, then transpiration by Penman-Monteith over the
// daylight left.
//   metv     in: tday, tmin deg C, vpd Pa, swabs, swabs_per_plaisun,
//            swabs_per_plaishade W m-2, ppfd_per_plaisun, ppfd_per_plaishade
//            umol m-2 s-1, pa Pa, dayl s
//   epc      in: psi_close, psi_sat MPa, vpd_max, vpd_min Pa, gl_smax, gl_c,
//            gl_bl m s-1
//   epv      in: psi MPa, proj_lai, plaisun, plaishade m2 m-2; out:
//            gl_t_wv_sun, gl_t_wv_shade m s-1, and with store the multipliers
//            and intermediate conductances (m s-1)
//   wf       in: prcp_to_canopyw; out: canopyw_evap, canopyw_to_soilw,
//            soilw_trans kg m-2 d-1
//   store    in: non-zero stores the multipliers and conductances in epv
int canopy_et(const metvar& metv, const epconst& epc, epvar& epv, wflux& wf, int store);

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
