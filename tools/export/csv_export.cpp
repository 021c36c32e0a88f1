// A binary output of a run as a CSV table: one header row of variable names,
// one row per record.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run_outputs.h"

namespace pindor_export {

int write_csv(const output_series& s, const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "w");
  if (fp == nullptr) {
    std::printf("Error creating %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  std::fprintf(fp, "year");
  if (s.info->period_name != nullptr)
    std::fprintf(fp, ",%s", s.info->period_name);
  for (const std::string& name : s.names) std::fprintf(fp, ",%s", name.c_str());
  std::fprintf(fp, "\n");

  const std::size_t ncodes = s.codes.size();
  for (std::int64_t r = 0; r < s.records(); r++) {
    const record_time t = time_of_record(s, r);
    std::fprintf(fp, "%d", t.year);
    if (s.info->period_name != nullptr)
      std::fprintf(fp, ",%d", t.period);
    const float* rec = s.values.data() + static_cast<std::size_t>(r) * ncodes;
    for (std::size_t i = 0; i < ncodes; i++) std::fprintf(fp, ",%.9g", static_cast<double>(rec[i]));
    std::fprintf(fp, "\n");
  }
  const bool failed = std::ferror(fp) != 0;
  if (std::fclose(fp) != 0 || failed) {
    std::printf("Error writing %s: the file could not be written to its end\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace pindor_export
