// The sbatch script of a Slurm job array whose tasks run the shards of a
// manifest: task I of N runs pindor-batch MANIFEST --shard I/N on the CPUs
// Slurm gives it, and resumes its shard when it is run again.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pindor_batch {

struct slurm_job {
  std::filesystem::path program;   // pindor-batch, absolute
  std::filesystem::path manifest;  // absolute
  std::filesystem::path out_dir;   // absolute
  int tasks = 1;                   // tasks of the array, one shard each
  int cpus_per_task = 1;
  std::string job_name;
  std::string partition;                    // "" for the cluster's default
  std::vector<std::string> sbatch_options;  // more options, each a word of sbatch's command line
  std::string chain;                        // --chain of every task, "" for none
  std::vector<std::string> task_options;    // more words of each task's pindor-batch (--keep none)
};

// A word for a POSIX shell: in single quotes, a quote inside as '\''.
std::string shell_quoted(std::string_view word);

// A word for an #SBATCH line: as it is when it holds only letters, digits and
// ._/%:=,+@-, otherwise in double quotes with \ and " escaped by \.
std::string sbatch_quoted(std::string_view word);

// The script of the job; "" or why a value cannot be written into it.
std::string sbatch_script(const slurm_job& job, std::string& script);

// Submits the script with sbatch (found on PATH, given its own argument
// vector: no shell reads it); sbatch's exit status, 1 when it cannot start.
int submit_script(const std::filesystem::path& script);

}  // namespace pindor_batch
