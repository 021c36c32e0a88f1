// The number of runs a host starts at once when it is not told: the CPUs
// the process may use, as its affinity mask, its cgroup's CPU quota and a
// Slurm task's CPUs say.
#include <sched.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pindor.h"

namespace pindor {

namespace {

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The CPUs of the affinity mask; 0 when it cannot be read.
unsigned affinity_cpus() {
  for (int cpus = 1024; cpus <= 1 << 16; cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr)
      return 0;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int status = sched_getaffinity(0, size, set);
    const int count = status == 0 ? CPU_COUNT_S(size, set) : 0;
    const int error = errno;
    CPU_FREE(set);
    if (status == 0)
      return static_cast<unsigned>(count);
    if (error != EINVAL)
      return 0;
  }
  return 0;
}

// The tightest CPU quota of the process's cgroup and its ancestors (cgroup
// v2 cpu.max, or v1 cpu.cfs_quota_us over cpu.cfs_period_us); 0 for none.
unsigned cgroup_cpus() {
  unsigned least = 0;
  auto take = [&](const std::string& cpu_max) {
    const unsigned q = cpus_of_quota(cpu_max);
    if (q != 0 && (least == 0 || q < least))
      least = q;
  };
  const std::string groups = read_small_file("/proc/self/cgroup");
  std::istringstream lines(groups);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("0::", 0) == 0) {
      for (std::string path = line.substr(3);; path = path.substr(0, path.rfind('/'))) {
        take(read_small_file("/sys/fs/cgroup" + path + "/cpu.max"));
        if (path.empty() || path == "/")
          break;
      }
    }
  }
  const std::string quota = read_small_file("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
  const std::string period = read_small_file("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  if (!quota.empty() && !period.empty())
    take(quota.substr(0, quota.find('\n')) + " " + period);
  return least;
}

}  // namespace

unsigned cpus_of_quota(std::string_view cpu_max) {
  long long quota = 0, period = 0;
  const char* p = cpu_max.data();
  const char* end = p + cpu_max.size();
  const auto q = std::from_chars(p, end, quota);
  if (q.ec != std::errc() || q.ptr == end || *q.ptr != ' ' || quota <= 0)
    return 0;  // "max", -1 or nothing: no quota
  const auto r = std::from_chars(q.ptr + 1, end, period);
  if (r.ec != std::errc() || period <= 0)
    return 0;
  return static_cast<unsigned>((quota + period - 1) / period);
}

unsigned workers_of(unsigned affinity, unsigned quota, const char* slurm_cpus) {
  unsigned n = affinity;
  if (quota != 0 && (n == 0 || quota < n))
    n = quota;
  if (slurm_cpus != nullptr) {
    unsigned slurm = 0;
    const std::string_view s(slurm_cpus);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), slurm);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size() && slurm != 0 && (n == 0 || slurm < n))
      n = slurm;
  }
  if (n == 0)
    n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

unsigned default_workers() {
  return workers_of(affinity_cpus(), cgroup_cpus(), std::getenv("SLURM_CPUS_PER_TASK"));
}

}  // namespace pindor
