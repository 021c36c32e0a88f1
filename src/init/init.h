// The readers of the initialization file, one per block, and of the files its
// blocks name (the constants file, the annual CO2 and N-deposition files);
// the file opener and the free-format number scanner that the met reader
// shares. Each block reader consumes its own lines of the open init file, in
// the order the run calls them.
//
// Every reader takes the run's context first (ctx: its files and messages) or
// its message sink (msg), and prints its messages there, never on a stream.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pindor_context.h"
#include "pindor_parameter_table.h"
#include "pindor_records.h"

// The values of rows that no record keeps as read: the readers derive
// fields from them (soil constants, daily rates, cellulose parts) or open
// the file they name.
struct row_locals {
  double sand = 0.0;                   // %
  double silt = 0.0;                   // %
  double clay = 0.0;                   // %
  double soilwater_proportion = 0.0;   // of saturation
  double whole_plant_mortality = 0.0;  // yr-1
  double fire_mortality = 0.0;         // yr-1
  double leaflitr_fcel = 0.0;          // leaf litter cellulose fraction
  double frootlitr_fcel = 0.0;         // fine-root litter cellulose fraction
  double deadwood_fcel = 0.0;          // dead wood cellulose fraction
  std::string co2_file;                // the annual CO2 file
  std::string ndep_file;               // the annual N-deposition file
  std::string epc_file;                // the epc file
  std::string discarded;               // a file name the run does not open
};

// A value set by name in place of a row's word, as its reader takes it.
struct row_value {
  bool set = false;
  int integer = 0;  // an int or a flag
  double real = 0.0;
  std::string word;        // a word or a file name
  std::vector<int> codes;  // a code list
};

// What the block readers take and note of the value lines they read from a
// file that carries it (file::rows; the epc file takes its initialization
// file's): the values set by name, the line each parameter's value was read
// at, in the order of the parameter table, and the one a reader refused.
struct row_reading {
  std::array<int, kParameterCount> line{};  // the value line of each row, from 1; 0: not read
  int refused = -1;       // the row whose line could not be read or whose value was refused
  std::string init_name;  // the files the lines are in, as the run names them
  std::string epc_name;
  // How far each file's lines are counted: a byte offset and its line.
  struct counted {
    long offset = 0;
    int line = 1;
  };
  counted init_counted, epc_counted;
  row_locals local;  // the values of the rows that no record keeps
  // The values set by name: a reader reading a row that has one passes over
  // the file's line as it would read it and takes the value in its place.
  std::array<row_value, kParameterCount> given;
};

// Opens target.name in mode 'r' (binary read), 'i' (text read), 'w' (binary
// write, created or truncated) or 'o' (text write, created or truncated);
// mode 'c' opens nothing and checks that a binary file written at the run's
// end could be created there, leaving a file of that name as it is (its
// failure messages are those of 'w').
//   target  in-out: name in, ptr out (null for 'c')
//   mode    one of r, i, w, o, c; any other opens nothing
//
// One rule for the byte-order mark of every text input: a UTF-8 mark
// (EF BB BF, which spreadsheets and some editors write) at the start of a
// text file is skipped, as if the file began after it. file_open skips it
// for mode 'i', open_row_file for the files an init file names (their
// text is read in mode 'r' too); the binary restart record is read as it
// is.
int file_open(run_context& ctx, file& target, char mode);

// Skips a UTF-8 byte-order mark at the start of the open stream fp; any
// other start is left in place.
void skip_byte_order_mark(std::FILE* fp);

// Where a file written whole at the run's end goes: through a link to the
// file it names (so that the link stays), written beside that file and
// renamed over it; a device or a pipe is written in place.
struct whole_file_target {
  std::string path;
  bool in_place = false;  // written in place, not renamed over
};
whole_file_target whole_file_target_of(const std::string& path);

// Reads the next number of a free-format stream of numbers (line ends are
// white space, as in the met file and the annual files) without skipping the
// rest of its line, and prints nothing. type 'i': value is an int* (an
// optionally signed decimal integer that fits an int); 'd': a double* (finite
// numbers only). Fails at the end of the file and on a field that is not such
// a number.
int scan_number(const file& f, void* value, char type);

// The line of an open text file at which byte offset lies, from 1; the file
// is read again from its start (its position is left anywhere). 0 when it
// cannot be (a pipe).
int line_of_offset(std::FILE* fp, long offset);

// A read position in text held in memory: next is the first unread
// character, end is one past the last.
struct text_cursor {
  const char* next = nullptr;
  const char* end = nullptr;
};

// scan_number on text in memory, with the same fields, values and failures as
// on a stream; text.next moves past what was read.
int scan_number(text_cursor& text, void* value, char type);

// Soil water constants from the texture by the pedotransfer relations of
// Cosby et al. (1984): soil_b = -(3.1 + 0.157 clay - 0.003 sand),
// vwc_sat = (50.5 - 0.142 sand - 0.037 clay) 0.01,
// psi_sat = -(9.8e-05 10^(1.54 - 0.0095 sand + 0.0063 silt)),
// vwc_fc = vwc_sat (-0.015 / psi_sat)^(1 / soil_b), and soilw_fc and
// soilw_sat = vwc x soil_depth x 1000.
//   sand, silt, clay  %     in: texture of the rock-free soil
//   sitec             in-out: soil_depth (m) in; soil_b, vwc_sat, vwc_fc
//                     (m3 m-3), psi_sat (MPa), soilw_sat, soilw_fc (kg m-2) out
void soil_constants(double sand, double silt, double clay, siteconst& sitec);

// Soil water from its proportion p of saturation:
// ((vwc_sat * soil_depth) * p) * 1000.
//   sitec       in: vwc_sat (m3 m-3) and soil_depth (m)
//   proportion  in: p, 0 to 1
// Returns the soil water, kg m-2.
double soilwater_from_proportion(const siteconst& sitec, double proportion);

// Leaf and fine-root turnover: deciduous vegetation (evergreen 0) renews all
// its leaves every year, leaf_turnover = 1.0; froot_turnover = leaf_turnover.
//   epc  in-out: evergreen and leaf_turnover (yr-1) in; both turnovers out
void epc_turnover(epconst& epc);

// The daily mortality rates from the annual ones (x 1/365).
//   whole_plant, fire  yr-1  in: annual whole-plant and fire mortality
//   epc                out: daily_mortality_turnover, daily_fire_turnover (d-1)
void epc_daily_mortality(double whole_plant, double fire, epconst& epc);

// Unshielded and shielded parts of a litter type's cellulose fraction C, by
// the lignin:cellulose ratio r = G / C: all unshielded up to r = 0.45, a
// shielded share f = (r - 0.45) 3.2 between 0.45 and 0.7, 0.8 from 0.7 on.
// Without cellulose (r infinite or undefined) both parts are 0.
//   lignin, cellulose      in: fractions G and C
//   unshielded, shielded   out: the two parts of C
void cellulose_split(double lignin, double cellulose, double* unshielded, double* shielded);

// The rules between values that the readers refuse a file for breaking, one
// function each: the values in, whether they keep the rule out, with the
// readers' own arithmetic in their order. The readers print their messages
// when a rule is broken; pindor-check names the lines (check_inputs).

// The texture's sum, (clay + silt) + sand, in percent.
double texture_sum(double sand, double silt, double clay);
// Sand, silt and clay (%) make up the whole soil: texture_sum is exactly 100.
bool texture_is_whole(double sand, double silt, double clay);

// Leaf litter C:N (kgC kgN-1) not below the leaf C:N: resorption before
// litterfall takes nitrogen out of a leaf, never puts it in.
bool leaf_litter_cn_holds(double leaf_cn, double leaflitr_cn);
// Dead wood C:N (kgC kgN-1) not below the live wood C:N.
bool deadwood_cn_holds(double livewood_cn, double deadwood_cn);

// The sum of a litter type's labile, cellulose and lignin fractions,
// (lignin + cellulose) + labile.
double litter_fraction_sum(double labile, double cellulose, double lignin);
// Within 1e-10 of 1 for the leaf litter.
constexpr double kLeafLitterSumTolerance = 1e-10;
bool leaf_litter_fractions_hold(double labile, double cellulose, double lignin);
// Exactly 1 for the fine-root litter.
bool froot_litter_fractions_hold(double labile, double cellulose, double lignin);
// The sum of dead wood's cellulose and lignin fractions, lignin + cellulose.
double deadwood_fraction_sum(double cellulose, double lignin);
// Exactly 1 for dead wood.
bool deadwood_fractions_hold(double cellulose, double lignin);

// Fixed growing-season days (phenology_flag 0) do not run backwards: offday
// (yday) not earlier than onday. Phenology from the weather reads neither.
bool phenology_days_hold(int phenology_flag, int onday, int offday);

// The latest first year of simyears (at least 1) calendar years that are ints:
// INT_MAX - (simyears - 1).
int latest_first_year(int simyears);
// The calendar years of a normal run (spinup 0) of simyears years from
// simstartyear are ints: simstartyear at most latest_first_year(simyears).
// A spinup has no calendar years.
bool calendar_years_hold(int spinup, int simstartyear, int simyears);

// The litter and soil nitrogen that follows from carbon: coarse woody debris
// N = cwdc / deadwood_cn, cellulose and lignin litter N = litr2c..litr4c /
// leaflitr_cn, soil N = soil1c, soil2c x 1/12 and soil3c, soil4c x 1/10.
//   epc  in: deadwood_cn, leaflitr_cn (kgC kgN-1)
//   cs   in: cwdc, litr2c to litr4c, soil1c to soil4c (kgC m-2)
//   ns   out: cwdn, litr2n to litr4n, soil1n to soil4n (kgN m-2)
void litter_soil_nitrogen(const epconst& epc, const cstate& cs, nstate& ns);

// Initial-state records before any block is read: every pool, source and
// sink of the four records set to 0.0.
//   ws     out: water state, kg m-2
//   cs     out: carbon state, kgC m-2
//   ns     out: nitrogen state, kgN m-2
//   cinit  out: first-year maximum leaf and stem carbon, kgC m-2
int presim_state_init(wstate& ws, cstate& cs, nstate& ns, cinit& cinit);

// "MET_INPUT": opens the met data file named in init for text reading and
// skips its header lines (one word each, so blank lines do not count). When
// the run is given its met days (ctx.met), the file is named only, not opened.
//   ctx    in-out: the run's files and messages
//   init   in: the open initialization file
//   point  out: metf, open and standing at the first day line; header_lines
int met_init(run_context& ctx, const file& init, point& point);

// "RESTART": restart flags and files. The input restart file is opened for
// binary reading only when read_restart is set; the output one, written
// whole at the run's end, is only checked to be creatable when write_restart
// is set (file_open mode 'c'), so an earlier record there stays until the
// run succeeds. An output file that is the input file is refused (the run
// would replace the record it started from).
// After a failure the two file-name lines are still read, as discarded words,
// so that every problem of the block is reported.
//   init        in: the open initialization file
//   restart     out: flags, the file names the flags ask for and, when
//               open_files is set, the input file open (and the output
//               file checked)
//   open_files  in: false reads the block only and opens or checks no file
int restart_init(run_context& ctx, const file& init, restartctrl& restart, bool open_files = true);

// "TIME_DEFINE": metyears, simyears, simstartyear, spinup and maxspinyears
// (ints, years; none is range-checked here, the readers that use them do).
//   init  in: the open initialization file
//   ctrl  out: the first five fields
int time_init(message_sink& msg, const file& init, control& ctrl);

// "CLIM_CHANGE": s_tmax and s_tmin (deg C, added) and the multipliers
// s_prcp, s_vpd and s_swavgfd, each of which must not be negative; applied
// once to the whole met record by metarr_init.
//   init  in: the open initialization file
//   scc   out: the five scalars
int scc_init(message_sink& msg, const file& init, climchange& scc);

// "CO2_CONTROL": the variable-CO2 flag, the constant CO2 (ppm, not negative)
// and, when the flag is set, one CO2 value (ppm) per simulated year from the
// annual file of year-value pairs, which is closed again.
//   init      in: the open initialization file
//   co2       out: varco2, co2ppm and co2ppm_array (simyears values)
//   simyears  years, in: number of simulated years
int co2_init(run_context& ctx, const file& init, co2control& co2, int simyears);

// "SITE": soil depth (m), sand, silt and clay (percent, summing to exactly
// 100), elevation (m), latitude, albedo, N deposition and fixation
// (kgN m-2 yr-1); derives soil_b, vwc_sat, psi_sat (MPa), vwc_fc (at
// -0.015 MPa), soilw_fc and soilw_sat (kg m-2) by Cosby et al. (1984).
//   init   in: the open initialization file
//   sitec  out: every field
int sitec_init(message_sink& msg, const file& init, siteconst& sitec);

// "RAMP_NDEP": the ramp flag, the industrial reference year and N deposition
// (kgN m-2 yr-1) and, when the flag is 1, one N deposition value
// (kgN m-2 yr-1) per simulated year from the annual file, closed again.
//   init      in: the open initialization file
//   ndepctrl  out: doramp, ind_year, ind_ndep and ndep_array
//   simyears  years, in: number of simulated years
int ramp_ndep_init(run_context& ctx, const file& init, ndepcontrol& ndepctrl, int simyears);

// Ecophysiological constants: reads the "EPC_FILE" block (the epc file name)
// and the "ECOPHYS" file it names, converts annual mortality to daily rates
// (x 1/365), forces deciduous leaf turnover to 1.0 and splits litter
// cellulose by the lignin:cellulose ratio; refuses inconsistent C:N ratios,
// litter fractions and fixed phenology days. The epc file is closed inside.
//   init  in: the open initialization file
//   epc   out: every field of the ecophysiological constants
int epc_init(run_context& ctx, const file& init, epconst& epc);

// Initial water state from the "W_STATE" block: the snowpack as given, the
// soil water from its proportion p of saturation,
// soilwater = ((vwc_sat * soil_depth) * p) * 1000 (0 <= p <= 1).
//   init   in: the open initialization file
//   sitec  in: vwc_sat (m3 m-3) and soil_depth (m)
//   ws     out: snowpack and soilwater, kg m-2
int wstate_init(message_sink& msg, const file& init, const siteconst& sitec, wstate& ws);

// Initial litter and soil state from the "C_STATE" and "N_STATE" blocks. The
// nitrogen of coarse woody debris, of the cellulose and lignin litter and of
// the soil pools follows from their carbon (litter_soil_nitrogen) once the
// "C_STATE" block is read; labile litter N and mineral N are read.
//   init   in: the open initialization file
//   epc    in: deadwood_cn and leaflitr_cn, kgC kgN-1
//   cs     out: cwdc, litr1c to litr4c, soil1c to soil4c, kgC m-2
//   cinit  out: first-year maximum leaf and stem carbon, kgC m-2
//   ns     out: cwdn, litr1n to litr4n, soil1n to soil4n, sminn, kgN m-2
int cnstate_init(message_sink& msg, const file& init, const epconst& epc, cstate& cs, cinit& cinit,
                 nstate& ns);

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
//   before_files  in: when set (and open_files), called once the names are
//               known and before any file is created; nonzero stops the
//               block there, after its own messages
int output_init(run_context& ctx, const file& init, outputctrl& output, bool open_files = true,
                const std::function<int()>& before_files = {});

// Checks that the initialization file ends with the "END_INIT" keyword.
//   init  in: the open initialization file
int end_init(message_sink& msg, const file& init);
