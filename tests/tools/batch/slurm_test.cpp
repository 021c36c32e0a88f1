#include "slurm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pindor_batch::sbatch_quoted;
using pindor_batch::sbatch_script;
using pindor_batch::shell_quoted;
using pindor_batch::slurm_job;

TEST(SbatchScript, RunsAShardPerTaskOfTheArray) {
  slurm_job job;
  job.program = "/opt/pindor/bin/pindor-batch";
  job.manifest = "/home/ana/study.csv";
  job.out_dir = "/scratch/ana/study_runs";
  job.tasks = 3;
  job.cpus_per_task = 8;
  job.job_name = "study";
  job.partition = "short";
  job.sbatch_options = {"--time=02:00:00", "--mem-per-cpu=500M"};
  job.task_options = {"--keep", "restart"};
  std::string script;
  ASSERT_EQ(sbatch_script(job, script), "");
  EXPECT_EQ(script,
            "#!/bin/bash\n"
            "# The runs of /home/ana/study.csv as a Slurm job array of 3 tasks, written by\n"
            "# pindor-batch slurm: task I runs the shard I/3 of the manifest (its rows I, I+3, "
            "...) on\n"
            "# the task's CPUs, and resumes it when the task is run again. Once every task\n"
            "# has ended, merge the shards' tables with\n"
            "#   '/opt/pindor/bin/pindor-batch' merge '/scratch/ana/study_runs'\n"
            "#SBATCH --job-name=study\n"
            "#SBATCH --array=0-2\n"
            "#SBATCH --cpus-per-task=8\n"
            "#SBATCH --output=/scratch/ana/study_runs/slurm-%A_%a.out\n"
            "#SBATCH --partition=short\n"
            "#SBATCH --time=02:00:00 --mem-per-cpu=500M\n"
            "exec '/opt/pindor/bin/pindor-batch' '/home/ana/study.csv' --shard "
            "\"$SLURM_ARRAY_TASK_ID/3\" --jobs \"${SLURM_CPUS_PER_TASK:-1}\" --resume --out "
            "'/scratch/ana/study_runs' '--keep' 'restart'\n");
}

TEST(SbatchScript, NoValueReachesAShellOrSbatchUnquoted) {
  EXPECT_EQ(shell_quoted("/a b/$(rm -rf ~)/it's"), "'/a b/$(rm -rf ~)/it'\\''s'");
  EXPECT_EQ(shell_quoted(""), "''");
  EXPECT_EQ(sbatch_quoted("--mem=2G"), "--mem=2G");
  EXPECT_EQ(sbatch_quoted("my study #2"), "\"my study #2\"");
  EXPECT_EQ(sbatch_quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(sbatch_quoted(""), "\"\"");

  slurm_job job;
  job.program = "/bin/pindor-batch";
  job.manifest = "/data/my study/it's.csv";
  job.out_dir = "/data/out";
  job.job_name = "it's";
  std::string script;
  ASSERT_EQ(sbatch_script(job, script), "");
  EXPECT_NE(script.find("#SBATCH --job-name=\"it's\"\n"), std::string::npos) << script;
  EXPECT_NE(script.find("exec '/bin/pindor-batch' '/data/my study/it'\\''s.csv' --shard"),
            std::string::npos)
      << script;
}

TEST(SbatchScript, RefusesWhatAScriptCannotCarry) {
  const struct {
    void (*spoil)(slurm_job&);
    const char* why;
  } cases[] = {
      {[](slurm_job& j) { j.partition = "a\nb"; },
       "the partition a\nb holds a control character (a line break?), which an sbatch script "
       "cannot carry"},
      {[](slurm_job& j) { j.sbatch_options = {"--comment=x\ry"}; },
       "the sbatch option --comment=x\ry holds a control character (a line break?), which an "
       "sbatch script cannot carry"},
      {[](slurm_job& j) { j.manifest = "/a\nb.csv"; },
       "the manifest /a\nb.csv holds a control character (a line break?), which an sbatch script "
       "cannot carry"},
      {[](slurm_job& j) { j.out_dir = "/runs/100%j"; },
       "the output directory /runs/100%j holds '%', which sbatch would read as a pattern of the "
       "tasks' output files"},
      // Found: --out '/tmp/x\y' --submit exited 0, and every task ended
      // FAILED (JobLaunchFailure): sbatch dropped the backslash and left
      // %A_%a unexpanded in the output path.
      {[](slurm_job& j) { j.out_dir = "/tmp/x\\y"; },
       "the output directory /tmp/x\\y holds '\\', which makes sbatch leave the patterns of "
       "the tasks' output files unexpanded"},
  };
  for (const auto& c : cases) {
    slurm_job job;
    job.program = "/bin/pindor-batch";
    job.manifest = "/m.csv";
    job.out_dir = "/out";
    job.job_name = "m";
    c.spoil(job);
    std::string script;
    EXPECT_EQ(sbatch_script(job, script), c.why);
  }
}

}  // namespace
