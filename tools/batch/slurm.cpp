// The sbatch script of a batch's job array, and its submission.
#include "slurm.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace pindor_batch {

namespace {

bool plain_word(std::string_view word) {
  if (word.empty())
    return false;
  for (char c : word) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::strchr("._/%:=,+@-", c) != nullptr;
    if (!plain)
      return false;
  }
  return true;
}

// "" when the text can stand on a line of the script, otherwise why not.
std::string line_text_refusal(const char* what, std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f)
      return std::string(what) + " " + std::string(text) +
             " holds a control character (a line break?), which an sbatch script cannot carry";
  return "";
}

}  // namespace

std::string shell_quoted(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string sbatch_quoted(std::string_view word) {
  if (plain_word(word))
    return std::string(word);
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string sbatch_script(const slurm_job& job, std::string& script) {
  const std::string out = job.out_dir.string();
  for (const auto& [what, text] :
       {std::pair<const char*, std::string>{"the program", job.program.string()},
        {"the manifest", job.manifest.string()},
        {"the output directory", out},
        {"the job name", job.job_name},
        {"the partition", job.partition},
        {"the chain", job.chain}}) {
    if (std::string why = line_text_refusal(what, text); !why.empty())
      return why;
  }
  for (const std::string& option : job.sbatch_options)
    if (std::string why = line_text_refusal("the sbatch option", option); !why.empty())
      return why;
  // sbatch reads % in --output as the start of a pattern (%A, %a, %j), and
  // a backslash anywhere in it as "take the name as written": the tasks'
  // output files would then all be named slurm-%A_%a.out, which Slurm
  // cannot open (every task fails to launch).
  if (out.find('%') != std::string::npos)
    return "the output directory " + out +
           " holds '%', which sbatch would read as a pattern of the tasks' output files";
  if (out.find('\\') != std::string::npos)
    return "the output directory " + out +
           " holds '\\', which makes sbatch leave the patterns of the tasks' output files "
           "unexpanded";

  const std::string n = std::to_string(job.tasks);
  script = "#!/bin/bash\n";
  script += "# The runs of " + job.manifest.string() + " as a Slurm job array of " + n +
            " tasks, written by\n"
            "# pindor-batch slurm: task I runs the shard I/" +
            n + " of the manifest (its rows I, I+" + n +
            ", ...) on\n"
            "# the task's CPUs, and resumes it when the task is run again. Once every task\n"
            "# has ended, merge the shards' tables with\n"
            "#   " +
            shell_quoted(job.program.string()) + " merge " + shell_quoted(out) + "\n";
  script += "#SBATCH --job-name=" + sbatch_quoted(job.job_name) + "\n";
  script += "#SBATCH --array=0-" + std::to_string(job.tasks - 1) + "\n";
  script += "#SBATCH --cpus-per-task=" + std::to_string(job.cpus_per_task) + "\n";
  script += "#SBATCH --output=" + sbatch_quoted(out + "/slurm-%A_%a.out") + "\n";
  if (!job.partition.empty())
    script += "#SBATCH --partition=" + sbatch_quoted(job.partition) + "\n";
  if (!job.sbatch_options.empty()) {
    script += "#SBATCH";
    for (const std::string& option : job.sbatch_options) script += " " + sbatch_quoted(option);
    script += "\n";
  }
  script += "exec " + shell_quoted(job.program.string()) + " " +
            shell_quoted(job.manifest.string()) +
            (job.chain.empty() ? "" : " --chain " + shell_quoted(job.chain)) +
            " --shard \"$SLURM_ARRAY_TASK_ID/" + n +
            "\" --jobs \"${SLURM_CPUS_PER_TASK:-1}\" --resume --out " + shell_quoted(out);
  for (const std::string& word : job.task_options) script += " " + shell_quoted(word);
  script += "\n";
  return "";
}

int submit_script(const std::filesystem::path& script) {
  std::string program = "sbatch";
  std::string path = script.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (const int error = posix_spawnp(&pid, "sbatch", nullptr, nullptr, argv, environ); error != 0) {
    std::fprintf(stderr, "Error: cannot run sbatch: %s\n", std::strerror(error));
    return 1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "Error: lost sbatch: %s\n", std::strerror(errno));
      return 1;
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "Error: sbatch did not take %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace pindor_batch
