// The review of a run's inputs beyond what the readers refuse: values
// outside the plausible range of their parameter, simulated years driven by
// the weather or the annual values of another year. The run warns of them
// (once per kind, on its warning channel), pindor-check lists them all.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "met.h"
#include "parameter_text_internal.h"
#include "pindor.h"
#include "pindor_context.h"
#include "pindor_messages.h"
#include "pindor_parameter_table.h"

namespace pindor {

// A value of the initialization or epc file outside the plausible range of
// its parameter.
struct range_finding {
  const parameter* p = nullptr;
  double value = 0.0;
  std::string file;    // the file's name as the run names it
  int line = 0;        // its value line, from 1
  value_bounds range;  // the range it lies outside: its type's, or the parameter's
  std::string type;    // the vegetation type of that range, "" for the parameter's own
};

// The plausible range of p as text: "0.03 to 0.3", "at least 0", ...
std::string plausible_text(const parameter& p);
std::string plausible_text(const value_bounds& b);

// "a C3 grass", "an evergreen needleleaf forest"
std::string with_article(const std::string& noun);

// The vegetation type that the epc text's flags and all-sided to projected
// leaf area say, or none when the text is missing or they cannot be read.
std::optional<vegetation_type> epc_vegetation_type(const run_inputs& inputs);

// Every numeric value of the texts outside its parameter's plausible range
// (for the vegetation type of the epc text, where its type has a range of
// its own), in file order (init, then epc). A line the run does not read (the annual
// CO2 file name while co2.varco2 is 0, ...) or whose value the run does not
// use (time.maxspinyears of a normal run) is passed over, and so is a value
// that is not a number (its reader refuses it).
// The values set by name are taken in place of their lines' words.
std::vector<range_finding> values_outside_plausible(const run_inputs& inputs);

// "epc.flnr is 1.5 (epc/dbf.epc, line 37), outside its plausible range 0.03 to 0.3", and
// " for a deciduous broadleaf forest" after a type's range
std::string range_finding_text(const range_finding& f);

// A simulated calendar year that the met file holds, driven by another of its
// years.
struct met_year_mismatch {
  int year = 0;        // the simulated calendar year
  int met_index = 0;   // 0-based met year that drives it
  int met_year = 0;    // the year column of that met year
  int held_index = 0;  // 0-based met year that holds the simulated year
};

// The simulated years of a normal run that the met file holds but another
// of its years drives. The met file's years are the calendar years only
// where the run shows it means them to be: its first simulated year is one
// the file holds, it is no longer than the met record, or its years would
// line up with the file's were it not for the met year kept from a restart
// record. Otherwise the record is cycled as a climate, which is its normal
// use, and nothing is found.
//   met_years     in: the year column of each met year's first day
//   first_index   in: the met year of the first simulated year (0, or the
//                 restart record's when it is kept)
std::vector<met_year_mismatch> met_year_mismatches(const std::vector<int>& met_years,
                                                   int simstartyear, int simyears, int first_index);

// A pair of an annual file whose year is not the simulated year it is used for.
struct annual_year_mismatch {
  std::size_t index = 0;  // 0-based pair
  double year = 0.0;      // its year number
  int simulated = 0;      // the simulated year it is used for
};

// The pairs of an annual series of a normal run from simstartyear whose
// years are not those of the simulated years they are used for.
std::vector<annual_year_mismatch> annual_year_mismatches(const std::vector<double>& years,
                                                         int simstartyear);

// A value of a run's files that its reader refuses, found on the text alone.
struct text_problem {
  std::string kind;       // "layout" (a keyword or value line missing) or "value"
  std::string file;       // the file's name as the run names it
  int line = 0;           // from 1
  std::string parameter;  // "" for a layout problem
  std::string message;    // what is wrong and what was expected
};

// The texts of a run's initialization and epc files, walked once as their
// readers read them.
struct text_review {
  std::map<std::string, int> lines;          // the line of each value, by parameter
  std::map<std::string, std::string> words;  // the value word of each line
  walk_marks init_marks, epc_marks;          // where the blocks start, where a walk stopped
  // In file order, then the values the readers check against each other: a
  // value that is not a number of its type, one outside the limits its
  // reader enforces, an inconsistent pair or sum, and where the lines of a
  // file cannot be followed further.
  std::vector<text_problem> problems;
  std::vector<std::pair<std::string, int>> stops;  // file and line of each walk that stopped
};

// The values set by name are taken in place of their lines' words.
text_review review_texts(const run_inputs& inputs);

// After a reader refused its block: the value it refused, at the line it
// read it from (rows, as the reader noted them), as "FILE:LINE: what is
// wrong"; where it noted none, where the lines of the files cannot be
// followed; or "".
std::string explain_block_failure(const run_inputs& inputs, const row_reading& rows);

// The days of a met file's text as the run's reader takes them: after the
// header lines (one word each, blank lines passed over), a day line of nine
// numbers a day, each the next day of the calendar (met_day_lines).
class met_scan {
 public:
  met_scan(const std::string& text, int header_lines);
  // The next day; false at the end of the text or at a line the reader
  // refuses (fault() says why).
  bool next(met_day_values& day);
  met_day_lines::fault fault() const { return fault_; }
  // The line of the last day read, or of the line refused.
  int line() const { return lines_.line(); }
  const met_day_lines& lines() const { return lines_; }
  // The lines of the text (a last line without its line end counts).
  std::size_t line_count() const;
  // After the days the run reads: the line that repeats a day, or 0.
  int repeated_day_line();

 private:
  const std::string& text_;
  met_day_lines lines_;
  met_day_lines::fault fault_ = met_day_lines::fault::none;
};

// A met value of column c for a message: "the QUANTITY VALUE UNIT what",
// e.g. "the precipitation -0.5 cm is negative".
std::string met_value_text(const met_column& c, double value, const char* what);

// Where the run's reader refuses a met text that the run refused, and what
// was expected there; line 0 when the text shows no refusal of a day line
// (the climate-change scalars, an allocation).
struct met_refusal {
  int line = 0;
  std::string message;  // "day 10: tmin is \"x\", not a number; a day line holds ..."
};
met_refusal met_text_refusal(const std::string& text, int header_lines, int metyears);
// The same without the hint of met_file_hint.
met_refusal met_day_refusal(const std::string& text, int header_lines, int metyears);

// What the start of a met file's text looks like: a raw download of a source
// that pindor-met converts, a file that pindor-met made, and the header lines
// before its first day line (nine numbers; blank lines are not counted, as
// the reader passes over them).
struct met_file_look {
  std::string source;               // "daymet", "silo" or ""
  bool made_by_pindor_met = false;  // a MADE_BY line of pindor-met
  int header_lines = -1;            // -1: no day line among the first 200 lines
  int first_day_line = 0;           // from 1
};
met_file_look met_file_look_of(const std::string& text);

// Why a met text that its reader refused was likely refused: a raw Daymet or
// SILO file (with the pindor-met subcommand that converts it), or another
// count of header lines than met.header_lines; "" when it looks like neither.
//   refused_line  in: the line the reader refused, from 1
std::string met_file_hint(const std::string& text, int header_lines, int refused_line);

// The text of an input that the run opened, from memory or from its path;
// false when it cannot be read again.
bool opened_text(const run_context& ctx, const std::string& name, std::string& text);

// A regular file's whole content; false when it cannot be read.
bool read_text_file(const std::string& path, std::string& content);

// The kinds of warning a run gives, each at most once.
enum class warning_kind {
  parameter_range,
  met_year,
  co2_year,
  ndep_year,
  spinup_steady,
  spinup_fallback,
  dead_stand,
  mineral_n,
  leaf_area,
  kCount
};

// A run's warnings: one line each, "warning: " and the text, on the warning
// channel of its sink, at most once per kind; nothing when they are off.
class run_warnings {
 public:
  run_warnings(message_sink& sink, bool enabled) : sink_(sink), enabled_(enabled) {}
  void warn(warning_kind kind, const std::string& text);
  bool enabled() const { return enabled_; }

 private:
  message_sink& sink_;
  bool enabled_;
  std::array<bool, static_cast<std::size_t>(warning_kind::kCount)> said_{};
};

}  // namespace pindor
