// pindor-batch: the runs of a manifest on the threads of one machine, one
// shard of them in a job of a cluster, the shards' tables merged, and the
// Slurm job array that runs the shards.
//
// Layout of the output directory OUT:
//   OUT/<id>/P.dayout ... P_ann.txt, P.run.json   a run's outputs (P: base name of its prefix)
//   OUT/<id>/P.stdout, P.stderr                  a failed run's messages and warnings, as pindor
//                                                prints them
//   OUT/status.csv, OUT/annual.csv               the tables (a shard I of N: status.IofN.csv, ...)
//   OUT/batch.json                               the manifest's path and SHA-256
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pindor_output_attributes.h"

namespace pindor_batch {

// The files a run leaves in its directory once the batch has ended.
enum class keep_files { all, restart, none };

struct batch_options {
  std::filesystem::path manifest;
  std::filesystem::path out_dir;  // "" for the default beside the manifest
  unsigned jobs = 0;              // threads; 0 for one per core
  int shard = 0;                  // the rows shard, shard + shards, ... (from 0)
  int shards = 1;
  bool resume = false;  // skip the runs already complete, run the rest
  // The initialization files every row runs in turn, each from the restart
  // record of the one before (--chain); empty: the manifest's init or chain
  // column.
  std::vector<std::filesystem::path> chain;
  keep_files keep = keep_files::all;
  std::filesystem::path dataset;  // "": none; else written at the end, before files are removed
  output_file_kind dataset_kind = output_file_kind::annual_average;
  std::string history;      // the command line, for the dataset's history
  bool export_csv = false;  // each run exported as it ends, as pindor-export does
  bool export_netcdf = false;
};

// The output directory when none is given: the manifest's path without its
// extension, and "_runs" (study.csv: study_runs).
std::filesystem::path default_out_dir(const std::filesystem::path& manifest);

// An output directory as an absolute, lexically normal path without a
// trailing separator.
std::filesystem::path absolute_dir(const std::filesystem::path& dir);

// The part of a table's name that names its shard: "" for the only one,
// ".1of3" for the shard 1 of 3 (status.1of3.csv).
std::string shard_suffix(int shard, int shards);

// Prints the lines on standard error after lead, at most 20 of them.
void print_all(const std::vector<std::string>& lines, const char* lead);

struct planned_run;
// Plans the runs of the manifest with their outputs under out (absolute);
// false after printing every refusal.
bool plan_batch(const std::filesystem::path& manifest, const std::filesystem::path& out,
                std::vector<planned_run>& runs,
                const std::vector<std::filesystem::path>& chain = {});

// Runs a manifest (or its shard); the exit status: 0 when every run is
// complete, 1 otherwise. Progress, failures and the summary go to standard
// error.
int run_batch(const batch_options& options);

// Merges the status tables of the directories (status.csv and every shard's)
// into the first one's status.csv, a line per run in the order of the ids,
// and collects its annual.csv. 0 when every run listed is ok.
int merge_batches(const std::vector<std::filesystem::path>& dirs);

// The program: pindor-batch with its subcommands.
int batch_main(int argc, char** argv);

}  // namespace pindor_batch
