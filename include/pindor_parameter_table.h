// The input parameters: one entry per value line of the initialization file
// and of the ecophysiological constants (epc) file, in file order. Each has a
// stable dotted name, the block and position that locate its line, its type
// and unit, the limits the readers enforce, and a plausible range from the
// literature (for warnings, never for refusals). The overrides, the run API,
// docs/inputs.md and pindor --list-parameters all read this table.
//
// Names are <block>.<name>: the block's short name, then the record field's
// name where the file value lands in a field as read (epc.leaf_cn,
// site.elev), otherwise a short name of what the line holds
// (epc.whole_plant_mortality, wstate.soilwater_proportion). File names are
// <block>.file (or restart.input_file, restart.output_file), the output
// prefix is output.prefix, and the code lists are output.daily_codes and
// output.annual_codes.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

enum class parameter_file { init, epc };

// What a value line holds and how its value is checked when it is set.
enum class parameter_type {
  integer,    // a whole decimal number that fits an int
  flag,       // an int read as a switch (0 off, nonzero on, as each reader says)
  real,       // a finite floating-point number
  word,       // one word without white space
  file_name,  // one word naming a file, relative to the run's directory
  code_list,  // output codes: a count line, then one code per line
};

constexpr const char* parameter_type_name(parameter_type t) {
  switch (t) {
    case parameter_type::integer:
      return "int";
    case parameter_type::flag:
      return "flag";
    case parameter_type::real:
      return "double";
    case parameter_type::word:
      return "word";
    case parameter_type::file_name:
      return "file";
    case parameter_type::code_list:
      return "codes";
  }
  return "";
}

// A numeric interval; an infinite end is no bound, an open end excludes its
// value.
struct value_bounds {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool min_open = false;
  bool max_open = false;

  constexpr bool has_min() const { return min != -std::numeric_limits<double>::infinity(); }
  constexpr bool has_max() const { return max != std::numeric_limits<double>::infinity(); }
  constexpr bool bounded() const { return has_min() || has_max(); }
  constexpr bool contains(double v) const {
    return (min_open ? v > min : v >= min) && (max_open ? v < max : v <= max);
  }
};

constexpr value_bounds any_value() {
  return {};
}
constexpr value_bounds between(double lo, double hi) {
  return {lo, hi};
}
constexpr value_bounds at_least(double lo) {
  return {lo, std::numeric_limits<double>::infinity()};
}
constexpr value_bounds above(double lo) {
  return {lo, std::numeric_limits<double>::infinity(), true};
}

// A line read only when a flag of an earlier line has a given value.
constexpr int kReadWhenNonzero = -1;

struct parameter {
  const char* name;                 // stable dotted name
  parameter_file file;              // the file holding the line
  const char* block;                // keyword of the block
  int position;                     // value line within the block, 1 for the line after the keyword
  parameter_type type;              // what the line holds
  const char* unit;                 // the model's unit, "1" dimensionless, "" for words and codes
  const char* meaning;              // one line on what the value is
  const char* hard_text;            // what the readers refuse today, "" for nothing
  value_bounds hard;                // the numeric part of it, where there is one
  value_bounds plausible;           // the range outside which a value is suspect
  const char* range_note;           // the range per vegetation type or its basis, "" for none
  const char* sources;              // keys of parameter_sources, "; "-separated, "" for none
  const char* read_when = nullptr;  // flag parameter deciding whether the line is read
  int read_when_value = kReadWhenNonzero;  // the value of it that reads the line
};

// One block of either file, in reading order: its keyword, its short name and
// the file it is in. END_INIT holds no value line.
struct parameter_block {
  const char* keyword;
  const char* short_name;
  parameter_file file;
};

inline constexpr std::array<parameter_block, 16> parameter_blocks = {{
    {"MET_INPUT", "met", parameter_file::init},
    {"RESTART", "restart", parameter_file::init},
    {"TIME_DEFINE", "time", parameter_file::init},
    {"CLIM_CHANGE", "climate", parameter_file::init},
    {"CO2_CONTROL", "co2", parameter_file::init},
    {"SITE", "site", parameter_file::init},
    {"RAMP_NDEP", "ndep", parameter_file::init},
    {"EPC_FILE", "epc", parameter_file::init},
    {"W_STATE", "wstate", parameter_file::init},
    {"C_STATE", "cstate", parameter_file::init},
    {"N_STATE", "nstate", parameter_file::init},
    {"OUTPUT_CONTROL", "output", parameter_file::init},
    {"DAILY_OUTPUT", "output", parameter_file::init},
    {"ANNUAL_OUTPUT", "output", parameter_file::init},
    {"END_INIT", "", parameter_file::init},
    {"ECOPHYS", "epc", parameter_file::epc},
}};

// The published sources of the plausible ranges.
struct parameter_source {
  const char* key;        // as cited in parameter::sources
  const char* reference;  // the full reference
};

inline constexpr std::array<parameter_source, 28> parameter_sources = {{
    {"Aber et al. 1990",
     "Aber, J. D., Melillo, J. M. & McClaugherty, C. A. (1990). Canadian Journal of Botany "
     "68:2201."},
    {"Canadell et al. 1996", "Canadell, J. et al. (1996). Oecologia 108:583."},
    {"Carlyle-Moses & Gash 2011",
     "Carlyle-Moses, D. E. & Gash, J. H. C. (2011). Rainfall interception loss by forest "
     "canopies. In Forest Hydrology and Biogeochemistry (Springer), chapter 20."},
    {"Choat et al. 2012", "Choat, B. et al. (2012). Nature 491:752."},
    {"Cleveland et al. 1999",
     "Cleveland, C. C. et al. (1999). Global Biogeochemical Cycles 13:623."},
    {"Ellsworth & Reich 1993", "Ellsworth, D. S. & Reich, P. B. (1993). Oecologia 96:169."},
    {"Evans 1989", "Evans, J. R. (1989). Oecologia 78:9."},
    {"Galloway et al. 2004", "Galloway, J. N. et al. (2004). Biogeochemistry 70:153."},
    {"Gordon & Jackson 2000", "Gordon, W. S. & Jackson, R. B. (2000). Ecology 81:275."},
    {"Jarvis & Leverenz 1983",
     "Jarvis, P. G. & Leverenz, J. W. (1983). Encyclopedia of Plant Physiology, New Series, "
     "12D:233."},
    {"Jobbágy & Jackson 2000",
     "Jobbágy, E. G. & Jackson, R. B. (2000). Ecological Applications 10:423."},
    {"Jones 1992",
     "Jones, H. G. (1992). Plants and Microclimate, 2nd ed. Cambridge University Press."},
    {"Kelliher et al. 1995",
     "Kelliher, F. M. et al. (1995). Agricultural and Forest Meteorology 73:1."},
    {"Kerstiens 1996", "Kerstiens, G. (1996). Journal of Experimental Botany 47:1813."},
    {"Körner 1995",
     "Körner, Ch. (1995). In Ecophysiology of Photosynthesis (Springer), pages 463-490."},
    {"Lindberg et al. 1986",
     "Lindberg, S. E., Lovett, G. M., Richter, D. D. & Johnson, D. W. (1986). Science "
     "231:141."},
    {"Litton et al. 2007", "Litton, C. M. et al. (2007). Global Change Biology 13:2089."},
    {"Melillo et al. 1982", "Melillo, J. M. et al. (1982). Ecology 63:621."},
    {"Mokany et al. 2006", "Mokany, K. et al. (2006). Global Change Biology 12:84."},
    {"Oke 1987", "Oke, T. R. (1987). Boundary Layer Climates, 2nd ed. Methuen."},
    {"Oren et al. 1999", "Oren, R. et al. (1999). Plant, Cell and Environment 22:1515."},
    {"Pettersen 1984",
     "Pettersen, R. C. (1984). The chemical composition of wood. In The Chemistry of Solid Wood, "
     "Advances in Chemistry 207 (American Chemical Society)."},
    {"Reich et al. 1997",
     "Reich, P. B. et al. (1997). Proceedings of the National Academy of Sciences 94:13730."},
    {"Richardson et al. 2006", "Richardson, A. D. et al. (2006). Global Change Biology 12:1174."},
    {"van Mantgem et al. 2009", "van Mantgem, P. J. et al. (2009). Science 323:521."},
    {"Vergutz et al. 2012", "Vergutz, L. et al. (2012). Ecological Monographs 82:205."},
    {"Weedon et al. 2009", "Weedon, J. T. et al. (2009). Ecology Letters 12:45."},
    {"Wright et al. 2004", "Wright, I. J. et al. (2004). Nature 428:821."},
}};

constexpr int kParameterCount = 100;

namespace parameter_table_detail {
constexpr auto init = parameter_file::init;
constexpr auto epc = parameter_file::epc;
constexpr auto integer = parameter_type::integer;
constexpr auto flag = parameter_type::flag;
constexpr auto real = parameter_type::real;
constexpr auto word = parameter_type::word;
constexpr auto file_name = parameter_type::file_name;
constexpr auto code_list = parameter_type::code_list;
constexpr value_bounds kNone = any_value();
constexpr value_bounds kFlagRange = between(0, 1);
}  // namespace parameter_table_detail

// In file order: the initialization file's lines, then the epc file's.
inline constexpr std::array<parameter, kParameterCount> parameters = [] {
  using namespace parameter_table_detail;
  return std::array<parameter, kParameterCount>{{
      // MET_INPUT
      {"met.file", init, "MET_INPUT", 1, file_name, "", "the daily met data file",
       "must open for reading", kNone, kNone, "", ""},
      {"met.header_lines", init, "MET_INPUT", 2, integer, "lines",
       "number of header lines of the met file (a blank line is not counted)",
       "the met file must hold that many header lines", kNone, at_least(0), "", ""},
      // RESTART
      {"restart.read_restart", init, "RESTART", 1, flag, "1",
       "nonzero: start from the record of the input restart file", "", kNone, kFlagRange, "", ""},
      {"restart.write_restart", init, "RESTART", 2, flag, "1",
       "nonzero: write the final state to the output restart file", "", kNone, kFlagRange, "", ""},
      {"restart.keep_metyr", init, "RESTART", 3, flag, "1",
       "nonzero: continue the met-year cycle at the met year of the restart record", "", kNone,
       kFlagRange, "", ""},
      {"restart.input_file", init, "RESTART", 4, file_name, "",
       "input restart file (read only when read_restart is nonzero)",
       "must hold one 584-byte record whose met year lies within the met record", kNone, kNone, "",
       "", "restart.read_restart"},
      {"restart.output_file", init, "RESTART", 5, file_name, "",
       "output restart file (written only when write_restart is nonzero)",
       "must not be the input restart file", kNone, kNone, "", "", "restart.write_restart"},
      // TIME_DEFINE
      {"time.metyears", init, "TIME_DEFINE", 1, integer, "yr",
       "years of data in the met file, 365 days each", "from 1 to 5883516", between(1, 5883516),
       between(1, 100), "", ""},
      {"time.simyears", init, "TIME_DEFINE", 2, integer, "yr",
       "simulated years of a normal run (sizes the annual CO2 and N-deposition series)", "", kNone,
       kNone, "", ""},
      {"time.simstartyear", init, "TIME_DEFINE", 3, integer, "year",
       "calendar year of the first simulated year", "", kNone, kNone, "", ""},
      {"time.spinup", init, "TIME_DEFINE", 4, flag, "1", "nonzero: spinup run", "", kNone,
       kFlagRange, "", ""},
      {"time.maxspinyears", init, "TIME_DEFINE", 5, integer, "yr", "largest number of spinup years",
       "", kNone, between(500, 10000),
       "spinups of 1,000 to 3,000 years are typical for soil carbon", ""},
      // CLIM_CHANGE
      {"climate.s_tmax", init, "CLIM_CHANGE", 1, real, "deg C",
       "offset added to every daily maximum temperature", "", kNone, between(-10, 10),
       "scenario practice", ""},
      {"climate.s_tmin", init, "CLIM_CHANGE", 2, real, "deg C",
       "offset added to every daily minimum temperature", "", kNone, between(-10, 10),
       "scenario practice", ""},
      {"climate.s_prcp", init, "CLIM_CHANGE", 3, real, "1",
       "multiplier of every daily precipitation", "must not be negative", at_least(0),
       between(0.2, 3), "scenario practice", ""},
      {"climate.s_vpd", init, "CLIM_CHANGE", 4, real, "1",
       "multiplier of every daily vapour pressure deficit", "must not be negative", at_least(0),
       between(0.2, 3), "scenario practice", ""},
      {"climate.s_swavgfd", init, "CLIM_CHANGE", 5, real, "1",
       "multiplier of every daily shortwave flux density (and so of PAR)", "must not be negative",
       at_least(0), between(0.5, 1.5), "scenario practice", ""},
      // CO2_CONTROL
      {"co2.varco2", init, "CO2_CONTROL", 1, flag, "1",
       "0: the constant CO2 every year; nonzero: one value per simulated year from co2.file", "",
       kNone, kFlagRange, "", ""},
      {"co2.co2ppm", init, "CO2_CONTROL", 2, real, "ppm", "constant atmospheric CO2 concentration",
       "must not be negative", at_least(0), between(150, 1200),
       "glacial minimum about 180 ppm; high-emission scenarios about 1,100 ppm by 2100", ""},
      {"co2.file", init, "CO2_CONTROL", 3, file_name, "",
       "annual CO2 file: a year and a value (ppm) per simulated year (read only when varco2 is "
       "nonzero)",
       "must hold a pair for every simulated year, values not negative", kNone, kNone, "", "",
       "co2.varco2"},
      // SITE
      {"site.soil_depth", init, "SITE", 1, real, "m",
       "effective soil depth (corrected for rock fraction)", "must be greater than 0", above(0),
       between(0.2, 5), "rooting depths", "Canadell et al. 1996"},
      {"site.sand", init, "SITE", 2, real, "%", "sand percentage of the rock-free soil",
       "0 to 100; sand + silt + clay must equal 100 exactly", between(0, 100), between(0, 100), "",
       ""},
      {"site.silt", init, "SITE", 3, real, "%", "silt percentage of the rock-free soil",
       "0 to 100; sand + silt + clay must equal 100 exactly", between(0, 100), between(0, 100), "",
       ""},
      {"site.clay", init, "SITE", 4, real, "%", "clay percentage of the rock-free soil",
       "0 to 100; sand + silt + clay must equal 100 exactly", between(0, 100), between(0, 100), "",
       ""},
      {"site.elev", init, "SITE", 5, real, "m", "site elevation", "", kNone, between(-420, 5500),
       "Dead Sea shore to high plateaus", ""},
      {"site.lat", init, "SITE", 6, real, "degrees_north",
       "site latitude, negative in the southern hemisphere (its sign picks the hemisphere of "
       "the phenology)",
       "-90 to 90", between(-90, 90), between(-90, 90), "", ""},
      {"site.sw_alb", init, "SITE", 7, real, "1", "surface shortwave albedo", "", kNone,
       between(0.05, 0.35), "vegetation 0.1 to 0.25", "Oke 1987"},
      {"site.ndep", init, "SITE", 8, real, "kgN m-2 yr-1",
       "wet and dry atmospheric N deposition (every year unless the ramp is on)", "", kNone,
       between(0, 0.005),
       "0 to 5 gN m-2 yr-1 observed; about 1 gN m-2 yr-1 wet and dry at Oak Ridge (Walker "
       "Branch)",
       "Galloway et al. 2004; Lindberg et al. 1986"},
      {"site.nfix", init, "SITE", 9, real, "kgN m-2 yr-1", "symbiotic and asymbiotic N fixation",
       "", kNone, between(0, 0.002), "non-symbiotic, free-living fixation",
       "Cleveland et al. 1999"},
      // RAMP_NDEP
      {"ndep.doramp", init, "RAMP_NDEP", 1, flag, "1",
       "1: N deposition of each simulated year from ndep.file (normal runs); otherwise site.ndep",
       "", kNone, kFlagRange, "", ""},
      {"ndep.ind_year", init, "RAMP_NDEP", 2, integer, "year",
       "reference year for industrial N deposition (kept, not used by the daily loop)", "", kNone,
       kNone, "", ""},
      {"ndep.ind_ndep", init, "RAMP_NDEP", 3, real, "kgN m-2 yr-1",
       "industrial N deposition value (kept, not used by the daily loop)", "", kNone,
       between(0, 0.005), "0 to 5 gN m-2 yr-1 observed", "Galloway et al. 2004"},
      {"ndep.file", init, "RAMP_NDEP", 4, file_name, "",
       "annual N-deposition file: a year and a value (kgN m-2 yr-1) per simulated year (read only "
       "when doramp is 1)",
       "must hold a pair for every simulated year, values not negative", kNone, kNone, "", "",
       "ndep.doramp", 1},
      // EPC_FILE
      {"epc.file", init, "EPC_FILE", 1, file_name, "", "the ecophysiological constants (epc) file",
       "must open for reading", kNone, kNone, "", ""},
      // W_STATE
      {"wstate.snowpack", init, "W_STATE", 1, real, "kg m-2", "water stored in the snowpack", "",
       kNone, between(0, 1000), "", ""},
      {"wstate.soilwater_proportion", init, "W_STATE", 2, real, "1",
       "initial soil water as a proportion of saturation", "0 to 1", between(0, 1), between(0.2, 1),
       "", ""},
      // C_STATE
      {"cstate.max_leafc", init, "C_STATE", 1, real, "kgC m-2", "first-year maximum leaf carbon",
       "", kNone, at_least(0), "", ""},
      {"cstate.max_stemc", init, "C_STATE", 2, real, "kgC m-2", "first-year maximum stem carbon",
       "", kNone, at_least(0), "", ""},
      {"cstate.cwdc", init, "C_STATE", 3, real, "kgC m-2", "coarse woody debris carbon", "", kNone,
       at_least(0), "", ""},
      {"cstate.litr1c", init, "C_STATE", 4, real, "kgC m-2", "litter carbon, labile pool", "",
       kNone, at_least(0), "", ""},
      {"cstate.litr2c", init, "C_STATE", 5, real, "kgC m-2",
       "litter carbon, unshielded cellulose pool", "", kNone, at_least(0), "", ""},
      {"cstate.litr3c", init, "C_STATE", 6, real, "kgC m-2",
       "litter carbon, shielded cellulose pool", "", kNone, at_least(0), "", ""},
      {"cstate.litr4c", init, "C_STATE", 7, real, "kgC m-2", "litter carbon, lignin pool", "",
       kNone, at_least(0), "", ""},
      {"cstate.soil1c", init, "C_STATE", 8, real, "kgC m-2",
       "soil carbon, fast microbial recycling pool", "", kNone, between(0, 100),
       "soil C to 1 m is 2 to 30 kgC m-2 outside peat; all soil pools together 0 to 100",
       "Jobbágy & Jackson 2000"},
      {"cstate.soil2c", init, "C_STATE", 9, real, "kgC m-2",
       "soil carbon, medium microbial recycling pool", "", kNone, between(0, 100),
       "soil C to 1 m is 2 to 30 kgC m-2 outside peat; all soil pools together 0 to 100",
       "Jobbágy & Jackson 2000"},
      {"cstate.soil3c", init, "C_STATE", 10, real, "kgC m-2",
       "soil carbon, slow microbial recycling pool", "", kNone, between(0, 100),
       "soil C to 1 m is 2 to 30 kgC m-2 outside peat; all soil pools together 0 to 100",
       "Jobbágy & Jackson 2000"},
      {"cstate.soil4c", init, "C_STATE", 11, real, "kgC m-2",
       "soil carbon, recalcitrant pool (slowest)", "", kNone, between(0, 100),
       "soil C to 1 m is 2 to 30 kgC m-2 outside peat; all soil pools together 0 to 100",
       "Jobbágy & Jackson 2000"},
      // N_STATE
      {"nstate.litr1n", init, "N_STATE", 1, real, "kgN m-2", "litter nitrogen, labile pool", "",
       kNone, at_least(0), "", ""},
      {"nstate.sminn", init, "N_STATE", 2, real, "kgN m-2", "soil mineral nitrogen", "", kNone,
       at_least(0), "", ""},
      // OUTPUT_CONTROL
      {"output.prefix", init, "OUTPUT_CONTROL", 1, word, "",
       "prefix of the output file names (P.dayout, ..., P_ann.txt)",
       "the output files must be creatable", kNone, kNone, "", ""},
      {"output.dodaily", init, "OUTPUT_CONTROL", 2, flag, "1",
       "nonzero: daily binary output (P.dayout)", "", kNone, kFlagRange, "", ""},
      {"output.domonavg", init, "OUTPUT_CONTROL", 3, flag, "1",
       "nonzero: monthly averages of the daily codes (P.monavgout)", "", kNone, kFlagRange, "", ""},
      {"output.doannavg", init, "OUTPUT_CONTROL", 4, flag, "1",
       "nonzero: annual averages of the daily codes (P.annavgout)", "", kNone, kFlagRange, "", ""},
      {"output.doannual", init, "OUTPUT_CONTROL", 5, flag, "1",
       "nonzero: annual binary output of the annual codes (P.annout)", "", kNone, kFlagRange, "",
       ""},
      {"output.onscreen", init, "OUTPUT_CONTROL", 6, flag, "1",
       "nonzero: a progress line per simulated year on standard output", "", kNone, kFlagRange, "",
       ""},
      // DAILY_OUTPUT, ANNUAL_OUTPUT
      {"output.daily_codes", init, "DAILY_OUTPUT", 1, code_list, "",
       "output codes of the daily, monthly-average and annual-average files: the count, then "
       "one code per line",
       "the count must not be negative; each code must name an output variable", kNone, kNone, "",
       ""},
      {"output.annual_codes", init, "ANNUAL_OUTPUT", 1, code_list, "",
       "output codes of the annual file: the count, then one code per line",
       "the count must not be negative; each code must name an output variable", kNone, kNone, "",
       ""},

      // ECOPHYS (the epc file)
      {"epc.woody", epc, "ECOPHYS", 1, flag, "1", "1 woody (stems and coarse roots), 0 herbaceous",
       "", kNone, kFlagRange, "", ""},
      {"epc.evergreen", epc, "ECOPHYS", 2, flag, "1", "1 evergreen, 0 deciduous", "", kNone,
       kFlagRange, "", ""},
      {"epc.c3_psn", epc, "ECOPHYS", 3, flag, "1", "1 C3 photosynthesis, 0 C4", "", kNone,
       kFlagRange, "", ""},
      {"epc.phenology_flag", epc, "ECOPHYS", 4, flag, "1",
       "0: fixed growing-season days (onday, offday); otherwise phenology from the weather", "",
       kNone, kFlagRange, "", ""},
      {"epc.onday", epc, "ECOPHYS", 5, integer, "day of year",
       "first day of the growing season, 0 to 364 (phenology flag 0 only)",
       "with phenology flag 0, offday must not be earlier than onday", kNone, between(-1, 364),
       "0 to 364, onday before offday; -1 when not used", ""},
      {"epc.offday", epc, "ECOPHYS", 6, integer, "day of year",
       "last day of litterfall, 0 to 364 (phenology flag 0 only)",
       "with phenology flag 0, offday must not be earlier than onday", kNone, between(-1, 364),
       "0 to 364, onday before offday; -1 when not used", ""},
      {"epc.transfer_pdays", epc, "ECOPHYS", 7, real, "1",
       "transfer-growth (leaf-out) period as a fraction of the growing season", "0 to 1",
       between(0, 1), between(0.05, 0.5), "canopy green-up takes 2 to 8 weeks",
       "Richardson et al. 2006"},
      {"epc.litfall_pdays", epc, "ECOPHYS", 8, real, "1",
       "litterfall period as a fraction of the growing season", "0 to 1", between(0, 1),
       between(0.05, 0.5), "autumn senescence takes 2 to 8 weeks", "Richardson et al. 2006"},
      {"epc.leaf_turnover", epc, "ECOPHYS", 9, real, "yr-1",
       "annual leaf and fine-root turnover (deciduous types are set to 1)", "", kNone,
       between(0.15, 1.0),
       "ENF 0.15 to 0.5 (leaf life span 2 to 7 yr); EBF 0.3 to 1.0; deciduous 1.0",
       "Reich et al. 1997; Wright et al. 2004"},
      {"epc.livewood_turnover", epc, "ECOPHYS", 10, real, "yr-1",
       "annual turnover of live wood to dead wood", "", kNone, between(0, 0.8),
       "0.5 to 0.8, 0 for herbaceous; model practice (sapwood parenchyma dying to heartwood), "
       "no direct observation",
       ""},
      {"epc.whole_plant_mortality", epc, "ECOPHYS", 11, real, "yr-1",
       "annual whole-plant mortality (the model uses it per day, x 1/365)", "", kNone,
       between(0.005, 0.2), "forests 0.005 to 0.03; shrubs 0.01 to 0.05; grasses 0.02 to 0.2",
       "van Mantgem et al. 2009"},
      {"epc.fire_mortality", epc, "ECOPHYS", 12, real, "yr-1",
       "annual fire mortality (the model uses it per day, x 1/365)", "", kNone, between(0, 0.2),
       "temperate forests 0 to 0.01 (fire return intervals of 100 to 1,000 yr); savanna and "
       "grass 0 to 0.2",
       ""},
      {"epc.alloc_frootc_leafc", epc, "ECOPHYS", 13, real, "1",
       "allocation: new fine-root C per new leaf C", "", kNone, between(0.5, 2.0),
       "forests 0.5 to 1.5; grasses 0.5 to 2.0", "Litton et al. 2007"},
      {"epc.alloc_newstemc_newleafc", epc, "ECOPHYS", 14, real, "1",
       "allocation: new stem C per new leaf C", "", kNone, between(0, 3.0),
       "woody 0.8 to 3.0; 0 for herbaceous", "Litton et al. 2007"},
      {"epc.alloc_newlivewoodc_newwoodc", epc, "ECOPHYS", 15, real, "1",
       "allocation: live share of new wood C", "0 to 1", between(0, 1), between(0, 0.2),
       "0.05 to 0.2, 0 for herbaceous; model practice (sapwood living-cell fraction)", ""},
      {"epc.alloc_crootc_stemc", epc, "ECOPHYS", 16, real, "1",
       "allocation: new coarse-root C per new stem C", "", kNone, between(0, 0.35),
       "0.15 to 0.35, 0 for herbaceous; root:shoot 0.2 to 0.3 for forests", "Mokany et al. 2006"},
      {"epc.alloc_prop_curgrowth", epc, "ECOPHYS", 17, real, "1",
       "share of new growth displayed at once (the rest goes to storage)", "0 to 1", between(0, 1),
       between(0.3, 0.7), "model practice", ""},
      {"epc.leaf_cn", epc, "ECOPHYS", 18, real, "kgC kgN-1", "C:N of live leaves",
       "must be greater than 0; leaf litter C:N must not be below it", above(0), between(15, 60),
       "ENF 35 to 60; EBF 25 to 50; DBF 18 to 32; grasses 15 to 30 (leaf N 0.7 to 4 % of dry "
       "mass, C 48 %)",
       "Wright et al. 2004"},
      {"epc.leaflitr_cn", epc, "ECOPHYS", 19, real, "kgC kgN-1",
       "C:N of leaf litter after N resorption", "must not be below leaf C:N (so greater than 0)",
       above(0), between(40, 120), "1.5 to 3 x leaf C:N (about 50 % N resorption)",
       "Vergutz et al. 2012"},
      {"epc.froot_cn", epc, "ECOPHYS", 20, real, "kgC kgN-1", "C:N of fine roots",
       "must be greater than 0", above(0), between(30, 70), "fine-root N about 1 %",
       "Gordon & Jackson 2000"},
      {"epc.livewood_cn", epc, "ECOPHYS", 21, real, "kgC kgN-1", "C:N of live wood",
       "must be greater than 0; dead wood C:N must not be below it", above(0), between(40, 120),
       "sapwood N 0.4 to 1 %", ""},
      {"epc.deadwood_cn", epc, "ECOPHYS", 22, real, "kgC kgN-1", "C:N of dead wood",
       "must not be below live wood C:N (so greater than 0)", above(0), between(200, 1000),
       "wood N 0.05 to 0.25 %", "Weedon et al. 2009"},
      {"epc.leaflitr_flab", epc, "ECOPHYS", 23, real, "1", "leaf litter: labile fraction",
       "the three leaf litter fractions must sum to 1 (within 1e-10)", kNone, between(0.2, 0.5), "",
       "Aber et al. 1990; Melillo et al. 1982"},
      {"epc.leaflitr_fcel", epc, "ECOPHYS", 24, real, "1",
       "leaf litter: cellulose fraction (split into unshielded and shielded by the "
       "lignin:cellulose ratio)",
       "the three leaf litter fractions must sum to 1 (within 1e-10)", kNone, between(0.3, 0.6), "",
       "Aber et al. 1990; Melillo et al. 1982"},
      {"epc.leaflitr_flig", epc, "ECOPHYS", 25, real, "1", "leaf litter: lignin fraction",
       "the three leaf litter fractions must sum to 1 (within 1e-10)", kNone, between(0.1, 0.35),
       "", "Aber et al. 1990; Melillo et al. 1982"},
      {"epc.frootlitr_flab", epc, "ECOPHYS", 26, real, "1", "fine-root litter: labile fraction",
       "the three fine-root litter fractions must sum to exactly 1", kNone, between(0.2, 0.45), "",
       "Aber et al. 1990"},
      {"epc.frootlitr_fcel", epc, "ECOPHYS", 27, real, "1",
       "fine-root litter: cellulose fraction (split as for leaf litter)",
       "the three fine-root litter fractions must sum to exactly 1", kNone, between(0.3, 0.6), "",
       "Aber et al. 1990"},
      {"epc.frootlitr_flig", epc, "ECOPHYS", 28, real, "1", "fine-root litter: lignin fraction",
       "the three fine-root litter fractions must sum to exactly 1", kNone, between(0.15, 0.4), "",
       "Aber et al. 1990"},
      {"epc.deadwood_fcel", epc, "ECOPHYS", 29, real, "1",
       "dead wood: cellulose fraction (split as for leaf litter)",
       "the two dead wood fractions must sum to exactly 1", kNone, between(0.6, 0.8), "",
       "Pettersen 1984"},
      {"epc.deadwood_flig", epc, "ECOPHYS", 30, real, "1", "dead wood: lignin fraction",
       "the two dead wood fractions must sum to exactly 1", kNone, between(0.2, 0.4), "",
       "Pettersen 1984"},
      {"epc.int_coef", epc, "ECOPHYS", 31, real, "LAI-1 d-1",
       "canopy rain interception per unit all-sided LAI per day", "", kNone, between(0.005, 0.03),
       "observed interception loss is 10 to 35 % of rain for forests (12 to 21 % for pines); at "
       "an all-sided LAI of 10 to 15 that gives about 0.01 to 0.025",
       "Carlyle-Moses & Gash 2011"},
      {"epc.ext_coef", epc, "ECOPHYS", 32, real, "1", "canopy light extinction coefficient", "",
       kNone, between(0.4, 0.7), "needleleaf 0.4 to 0.55; broadleaf 0.5 to 0.7; grasses 0.4 to 0.7",
       "Jarvis & Leverenz 1983"},
      {"epc.lai_ratio", epc, "ECOPHYS", 33, real, "1", "all-sided to projected leaf area", "",
       kNone, between(2.0, 2.6), "broadleaf and grasses 2.0; needles 2.3 to 2.6 (leaf geometry)",
       ""},
      {"epc.avg_proj_sla", epc, "ECOPHYS", 34, real, "m2 kgC-1",
       "canopy mean specific leaf area, projected area basis", "must be greater than 0", above(0),
       between(6, 55),
       "ENF 6 to 14; EBF 10 to 25; DBF 20 to 45; grasses 25 to 55 (leaf mass per area 35 to 400 g "
       "m-2, C 48 %)",
       "Wright et al. 2004"},
      {"epc.sla_ratio", epc, "ECOPHYS", 35, real, "1",
       "specific leaf area of shaded to sunlit leaves", "", kNone, between(1.5, 3), "",
       "Ellsworth & Reich 1993"},
      {"epc.flnr", epc, "ECOPHYS", 36, real, "1", "fraction of leaf N in Rubisco", "0 to 1",
       between(0, 1), between(0.03, 0.3),
       "observed C3 0.1 to 0.3, C4 0.05 to 0.1; 0.03 to 0.15 is common where this formulation is "
       "calibrated",
       "Evans 1989"},
      {"epc.gl_smax", epc, "ECOPHYS", 37, real, "m s-1",
       "maximum stomatal conductance, projected leaf area basis", "", kNone, between(0.002, 0.012),
       "trees about 0.003 to 0.006, grasses up to 0.01", "Körner 1995; Kelliher et al. 1995"},
      {"epc.gl_c", epc, "ECOPHYS", 38, real, "m s-1",
       "cuticular conductance, projected leaf area basis", "", kNone, between(0.000005, 0.0001), "",
       "Kerstiens 1996"},
      {"epc.gl_bl", epc, "ECOPHYS", 39, real, "m s-1", "leaf boundary-layer conductance", "", kNone,
       between(0.01, 0.2), "", "Jones 1992"},
      {"epc.psi_close", epc, "ECOPHYS", 40, real, "MPa",
       "leaf water potential where stomatal closure starts", "", kNone, between(-1.0, -0.3),
       "hydraulic safety margins", "Choat et al. 2012"},
      {"epc.psi_sat", epc, "ECOPHYS", 41, real, "MPa",
       "leaf water potential of complete stomatal closure", "", kNone, between(-4.0, -1.5),
       "below psi_close", "Choat et al. 2012"},
      {"epc.vpd_max", epc, "ECOPHYS", 42, real, "Pa",
       "vapour pressure deficit where stomatal closure starts", "", kNone, between(500, 1500), "",
       "Oren et al. 1999"},
      {"epc.vpd_min", epc, "ECOPHYS", 43, real, "Pa",
       "vapour pressure deficit of complete stomatal closure", "", kNone, between(2500, 5000),
       "above vpd_max", "Oren et al. 1999"},
  }};
}();

// The vegetation types whose plausible ranges differ, as the epc file's
// flags say: woody or herbaceous, evergreen or deciduous, C3 or C4, and
// needleleaf or broadleaf by the all-sided to projected leaf area (2 for flat
// leaves, more for needles). Woody types are taken as forests.
enum class vegetation_type {
  evergreen_needleleaf,  // woody, evergreen, lai_ratio above 2
  evergreen_broadleaf,   // woody, evergreen, lai_ratio 2 or less
  deciduous_needleleaf,  // woody, deciduous, lai_ratio above 2
  deciduous_broadleaf,   // woody, deciduous, lai_ratio 2 or less
  c3_grass,              // herbaceous, C3
  c4_grass,              // herbaceous, C4
};

constexpr const char* vegetation_type_name(vegetation_type t) {
  switch (t) {
    case vegetation_type::evergreen_needleleaf:
      return "evergreen needleleaf forest";
    case vegetation_type::evergreen_broadleaf:
      return "evergreen broadleaf forest";
    case vegetation_type::deciduous_needleleaf:
      return "deciduous needleleaf forest";
    case vegetation_type::deciduous_broadleaf:
      return "deciduous broadleaf forest";
    case vegetation_type::c3_grass:
      return "C3 grass";
    case vegetation_type::c4_grass:
      return "C4 grass";
  }
  return "";
}

//   woody, evergreen, c3_psn  in: the epc flags (nonzero: yes)
//   lai_ratio                 in: all-sided to projected leaf area
constexpr vegetation_type vegetation_type_of(int woody, int evergreen, int c3_psn,
                                             double lai_ratio) {
  if (woody == 0)
    return c3_psn != 0 ? vegetation_type::c3_grass : vegetation_type::c4_grass;
  const bool needles = lai_ratio > 2.0;
  if (evergreen != 0)
    return needles ? vegetation_type::evergreen_needleleaf : vegetation_type::evergreen_broadleaf;
  return needles ? vegetation_type::deciduous_needleleaf : vegetation_type::deciduous_broadleaf;
}

// The types a type range holds, as bits of vegetation_type.
constexpr unsigned type_bit(vegetation_type t) {
  return 1u << static_cast<unsigned>(t);
}
namespace parameter_table_detail {
constexpr unsigned kEnf = type_bit(vegetation_type::evergreen_needleleaf);
constexpr unsigned kEbf = type_bit(vegetation_type::evergreen_broadleaf);
constexpr unsigned kDnf = type_bit(vegetation_type::deciduous_needleleaf);
constexpr unsigned kDbf = type_bit(vegetation_type::deciduous_broadleaf);
constexpr unsigned kNeedleleaf = kEnf | kDnf;
constexpr unsigned kBroadleaf = kEbf | kDbf;
constexpr unsigned kWoody = kNeedleleaf | kBroadleaf;
constexpr unsigned kGrass =
    type_bit(vegetation_type::c3_grass) | type_bit(vegetation_type::c4_grass);
}  // namespace parameter_table_detail

// A parameter's plausible range for some vegetation types, where the
// literature gives them their own (parameter::range_note and
// ../data/parameter-ranges.md); a type without one has the parameter's.
struct type_range {
  const char* name;   // the parameter's name
  unsigned types;     // the types it holds for (type_bit)
  const char* label;  // the types as the notes name them: "ENF", "woody", ...
  value_bounds plausible;
};

inline constexpr std::array<type_range, 26> type_ranges = [] {
  using namespace parameter_table_detail;
  return std::array<type_range, 26>{{
      // Leaf life span 2 to 7 yr (ENF), shorter for EBF: Reich et al. 1997; Wright et al. 2004.
      {"epc.leaf_turnover", kEnf, "ENF", between(0.15, 0.5)},
      {"epc.leaf_turnover", kEbf, "EBF", between(0.3, 1.0)},
      // Live wood of herbaceous types is not used.
      {"epc.livewood_turnover", kWoody, "woody", between(0.5, 0.8)},
      // van Mantgem et al. 2009 for forests.
      {"epc.whole_plant_mortality", kWoody, "forests", between(0.005, 0.03)},
      {"epc.whole_plant_mortality", kGrass, "grasses", between(0.02, 0.2)},
      {"epc.fire_mortality", kWoody, "temperate forests", between(0, 0.01)},
      {"epc.fire_mortality", kGrass, "grasses", between(0, 0.2)},
      // Litton et al. 2007; Mokany et al. 2006.
      {"epc.alloc_frootc_leafc", kWoody, "forests", between(0.5, 1.5)},
      {"epc.alloc_frootc_leafc", kGrass, "grasses", between(0.5, 2.0)},
      {"epc.alloc_newstemc_newleafc", kWoody, "woody", between(0.8, 3.0)},
      {"epc.alloc_newlivewoodc_newwoodc", kWoody, "woody", between(0.05, 0.2)},
      {"epc.alloc_crootc_stemc", kWoody, "woody", between(0.15, 0.35)},
      // Wright et al. 2004: leaf N 0.7 to 4 % of dry mass, C 48 %.
      {"epc.leaf_cn", kNeedleleaf, "needleleaf", between(35, 60)},
      {"epc.leaf_cn", kEbf, "EBF", between(25, 50)},
      {"epc.leaf_cn", kDbf, "DBF", between(18, 32)},
      {"epc.leaf_cn", kGrass, "grasses", between(15, 30)},
      // Jarvis & Leverenz 1983.
      {"epc.ext_coef", kNeedleleaf, "needleleaf", between(0.4, 0.55)},
      {"epc.ext_coef", kBroadleaf, "broadleaf", between(0.5, 0.7)},
      {"epc.ext_coef", kGrass, "grasses", between(0.4, 0.7)},
      {"epc.lai_ratio", kNeedleleaf, "needles", between(2.3, 2.6)},
      // Wright et al. 2004: leaf mass per area 35 to 400 g m-2, C 48 %.
      {"epc.avg_proj_sla", kNeedleleaf, "needleleaf", between(6, 14)},
      {"epc.avg_proj_sla", kEbf, "EBF", between(10, 25)},
      {"epc.avg_proj_sla", kDbf, "DBF", between(20, 45)},
      {"epc.avg_proj_sla", kGrass, "grasses", between(25, 55)},
      // Körner 1995; Kelliher et al. 1995.
      {"epc.gl_smax", kWoody, "trees", between(0.003, 0.006)},
      {"epc.gl_smax", kGrass, "grasses", between(0.002, 0.012)},
  }};
}();

// The plausible range of p for a stand of type t: the type's own where the
// table has one, else the parameter's; label gets the types it holds for
// ("" for the parameter's own).
constexpr value_bounds plausible_for(const parameter& p, vegetation_type t,
                                     const char** label = nullptr) {
  for (const type_range& r : type_ranges) {
    if (std::string_view(r.name) == p.name && (r.types & type_bit(t)) != 0) {
      if (label != nullptr)
        *label = r.label;
      return r.plausible;
    }
  }
  if (label != nullptr)
    *label = "";
  return p.plausible;
}

// The entry of a name, or null.
constexpr const parameter* find_parameter(std::string_view name) {
  for (const parameter& p : parameters)
    if (name == p.name)
      return &p;
  return nullptr;
}

// Every type range names a parameter of the table.
static_assert([] {
  for (const type_range& r : type_ranges)
    if (find_parameter(r.name) == nullptr)
      return false;
  return true;
}());

// The entry of a source key, or null.
constexpr const parameter_source* find_parameter_source(std::string_view key) {
  for (const parameter_source& s : parameter_sources)
    if (key == s.key)
      return &s;
  return nullptr;
}
