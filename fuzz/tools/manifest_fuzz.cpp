// The manifest of pindor-batch: the fuzzed bytes as a manifest beside a copy
// of the driver fixtures, planned as a batch plans it (every row read, its
// inputs read, its outputs held against them); nothing is run.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manifest.h"

namespace {

namespace fs = std::filesystem;

// A work directory of this process with the fixtures in site/: under
// $PINDOR_FUZZ_WORK (scripts/fuzz.sh sets it in its build directory), or
// the temporary directory.
const fs::path& work_dir() {
  static const fs::path dir = [] {
    const char* base = std::getenv("PINDOR_FUZZ_WORK");
    const fs::path d = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                       ("pindor_fuzz_manifest_" + std::to_string(getpid()));
    fs::create_directories(d / "site");
    for (const char* name : {"run.ini", "enf.epc", "met_1yr.mtc", "met_3yr.mtc"})
      fs::copy_file(fs::path(PINDOR_FIXTURES) / name, d / "site" / name,
                    fs::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path manifest = work_dir() / "m.csv";
  {
    std::ofstream out(manifest, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<pindor_batch::planned_run> runs;
  pindor_batch::plan_runs(manifest, work_dir() / "out", runs);
  return 0;
}
