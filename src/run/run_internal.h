// What the run layer's parts share: access to the inputs' texts, and the run
// record written beside a run's outputs.
//
// The words for looking at inputs, one kind each:
//   rule           a relation between values that a reader refuses (a litter
//                  C:N below the leaf C:N, fractions that do not sum to 1):
//                  one named function of the input layer (init.h), called by
//                  the reader and by the check alike
//   precondition   what the work cannot proceed without, refused before it
//                  starts (loop_preconditions: what the daily loop indexes)
//   review         the warnings of values that are accepted but suspect:
//                  plausible ranges, years of the weather and the annual
//                  series, hints on a refused met file (input_review_internal.h)
//   check          pindor-check alone: check_inputs, every input read with the
//                  run's readers, each problem with its file and line (check.cpp)
//   balance check  the daily water, carbon and nitrogen conservation of the
//                  model (check_water_balance, ...)
// "Validation" is kept for the model against measurements (docs/validation.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pindor.h"

namespace pindor {

// The parts of run_inputs that the run reads.
struct run_access {
  static const input_text* init(const run_inputs& in) {
    return in.init_.present ? &in.init_ : nullptr;
  }
  static const input_text* epc(const run_inputs& in) {
    return in.epc_.present ? &in.epc_ : nullptr;
  }
  static const std::string& init_sha256(const run_inputs& in) { return in.init_.sha256; }
  static const std::string& epc_sha256(const run_inputs& in) { return in.epc_.sha256; }
  static const std::map<std::string, std::shared_ptr<const std::string>>& served(
      const run_inputs& in) {
    return in.served_;
  }
};

// The run record: what a run read, what it was asked to write and how far it
// got, as a JSON file beside its outputs (P.run.json for the output prefix P).
struct run_record {
  struct input {
    std::string role;  // init, epc, met, co2, ndep or restart
    std::string name;  // as the initialization file names it
    std::string sha256;
    bool from_memory = false;  // given by the host, not read from a file
  };
  struct output {
    std::string kind;  // daily, monthly_average, annual_average, annual, annual_text, restart
    std::string name;
    std::string path;      // where it is written
    int record_bytes = 0;  // bytes of one record; 0 for the annual text (lines)
    std::int64_t records = 0;
  };
  std::string init_name;
  std::string init_sha256;
  std::string base_dir;  // absolute: the directory the run's relative file names are taken from
  std::vector<parameter_setting> overrides;
  std::vector<input> inputs;
  int simstartyear = 0;
  int simyears = 0;
  bool spinup = false;
  std::vector<int> daily_codes;
  std::vector<int> annual_codes;
  std::vector<output> outputs;
  std::optional<int> exit_status;
  int spinup_years = 0;
  double spinup_trend = 0.0;
  std::string spinup_method;          // "specified" or "semi-analytic"
  int spinup_passes = 0;              // semi-analytic: passes solved
  int spinup_pass_years = 0;          // semi-analytic: years of the passes
  std::string spinup_fallback;        // semi-analytic: why the solve was given up, "" if it was not
  bool spinup_converged = false;      // stopped at a confirmed steady state
  double spinup_soilc_trend = 0.0;    // kgC m-2 yr-1, soil carbon trend of the last test
  bool dead_stand = false;            // the stand died and stayed dead to the run's end
  std::vector<std::string> warnings;  // the run's warning lines, without "warning: "
  bool complete = false;
};

// The directory relative names are taken from, absolute and lexically
// normal ("" when the current directory cannot be found).
std::string absolute_base_dir(const std::filesystem::path& base_dir);

// The record as JSON text (two-space indented, ending with a line end).
std::string run_record_json(const run_record& record);

// write_whole_file for any bytes; durable also waits until the file and its
// new name are on the disk (as the restart record is written).
std::string replace_whole_file(const std::string& path, std::string_view bytes, bool durable);

}  // namespace pindor
