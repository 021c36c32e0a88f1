// The manifest of a batch: a CSV file, one row a run. Its header names the
// columns: id (the run's name, which becomes its output directory), init (its
// initialization file, relative to the manifest) and one column per parameter
// set, by its name in the parameter table (epc.leaf_cn, site.lat, met.file);
// an empty cell keeps the file's value. An optional column spinup_method
// names how a spinup row reaches its steady state: specified (also an empty
// cell) or semi-analytic, which a normal run refuses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pindor.h"

namespace pindor_batch {

// A manifest row made ready to run, as `cd INIT_DIR && pindor INIT --set ...`
// would run it, with its outputs redirected into its own directory.
struct planned_run {
  int line = 0;                    // the row's line in the manifest, from 1
  std::string id;                  // the row's id
  std::filesystem::path init_dir;  // the init file's directory, absolute
  std::string init_name;           // the init file's name within it
  // The row's values in column order, then output.prefix (and
  // restart.output_file when the run writes one) redirected into run_dir.
  std::vector<pindor::parameter_setting> settings;
  spinup_method spinup = spinup_method::specified;  // the row's spinup_method
  std::filesystem::path run_dir;                    // OUT/<id>
  std::string prefix_base;   // base name of the output prefix, P of run_dir/P.dayout
  std::string restart_base;  // base name of the output restart file, "" if none is written
  std::vector<pindor::named_file> reads;  // the files the run reads, by absolute names
  // The later runs of the row's chain, each from the restart record of the
  // one before, in the same directory; empty for a row of one run.
  std::vector<planned_run> next;
};

// The last run of a row: itself, or the last of its chain.
inline const planned_run& last_run(const planned_run& run) {
  return run.next.empty() ? run : run.next.back();
}

// The files that a planned run writes: those of the run itself, then its
// messages and warnings (P.stdout, P.stderr), by absolute names.
std::vector<pindor::named_file> files_written(const planned_run& run,
                                              const pindor::run_inputs& inputs);

// Reads the manifest and plans every row with its outputs under out_dir (an
// absolute path). Returns the refusals, each a sentence that names the line
// and column; none when every row can run. A row whose outputs (see
// files_written) are files it reads, or one another, is refused.
//
// A row runs a chain when chain names initialization files (absolute; the
// manifest then has no init column) or when the manifest has a chain column
// (names separated by commas, relative to the manifest): each run of the
// chain gets the row's settings, every run but the last must write a restart
// record and every run but the first read one, which is set to the record
// of the run before it.
std::vector<std::string> plan_runs(const std::filesystem::path& manifest,
                                   const std::filesystem::path& out_dir,
                                   std::vector<planned_run>& runs,
                                   const std::vector<std::filesystem::path>& chain = {});

// "" when id can name a directory: letters, digits, '.', '_' and '-', not
// starting with '.'; otherwise why not.
std::string id_refusal(const std::string& id);

}  // namespace pindor_batch
