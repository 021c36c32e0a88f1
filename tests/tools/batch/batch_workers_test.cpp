// pindor-batch without --jobs starts as many threads as the process may use:
// one under taskset -c 0, two with SLURM_CPUS_PER_TASK=2.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "batch_support.h"
#include "pindor.h"

namespace {

using batch_test::Workplace;

// The threads of the batch's summary line ("... on N threads; ...").
std::string threads_of(const std::string& err) {
  const std::size_t at = err.find(" s on ");
  return at == std::string::npos ? err : err.substr(at + 6, err.find(';', at) - at - 6);
}

}  // namespace

TEST(PindorBatchWorkers, DefaultThreadsFollowTheAffinityMaskAndSlurm) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  if (CPU_COUNT(&set) < 2 || pindor::workers_of(2, 0, nullptr) < 2)
    GTEST_SKIP() << "one CPU only";
  Workplace w;
  std::string manifest = "id,init\n";
  for (int i = 0; i < 4; ++i) manifest += "r" + std::to_string(i) + ",site/run.ini\n";
  w.write("m.csv", manifest);
  int first = 0;
  while (!CPU_ISSET(first, &set)) ++first;
  struct Case {
    std::string command, threads;
  };
  const Case cases[] = {
      {"-u SLURM_CPUS_PER_TASK taskset -c " + std::to_string(first) +
           " " PINDOR_BATCH_BINARY " m.csv --out a",
       "1 thread"},
      {"SLURM_CPUS_PER_TASK=2 " PINDOR_BATCH_BINARY " m.csv --out b", "2 threads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const pindor_test::RunResult r =
        pindor_test::run_program("env", c.command + " 2>batch.err", w.dir().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(threads_of(w.read("batch.err")), c.threads) << w.read("batch.err");
  }
}
