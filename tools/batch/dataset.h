// The dataset of a study: every run of a batch's output directory in one
// CF NetCDF-4 file, the runs along a dimension run whose coordinate is the
// manifest's id, the manifest's columns beside them, and one output of the
// runs (daily, monthly or annual) as variables along (time, run).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pindor_output_attributes.h"

namespace pindor_batch {

// The file in a batch's output directory that names its manifest.
inline constexpr const char* kBatchRecordName = "batch.json";

// Writes OUT/batch.json: the manifest's absolute path and SHA-256 (and the
// chain of --chain), so that the dataset of OUT finds the manifest it was
// run from. "" or why not.
std::string write_batch_record(const std::filesystem::path& out,
                               const std::filesystem::path& manifest,
                               const std::vector<std::filesystem::path>& chain = {});

struct dataset_options {
  std::filesystem::path dir;                 // the batch's output directory
  std::filesystem::path file;                // the dataset to write
  std::filesystem::path manifest;            // "": the one DIR/batch.json names
  std::vector<std::filesystem::path> chain;  // with manifest: its --chain
  output_file_kind kind = output_file_kind::annual_average;
  std::string history;  // the history attribute's line
};

// Writes the dataset of a finished batch (its shards merged or not): the
// runs of the manifest in its order; a run that failed, did not run or whose
// outputs are gone is there with its status and missing values. Written to
// a temporary name beside the file and renamed when whole. Returns the exit
// status (0 written, 1 not); the reasons and warnings go to standard error.
int write_dataset(const dataset_options& options);

}  // namespace pindor_batch
