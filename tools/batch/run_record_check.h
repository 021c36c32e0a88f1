// Whether a run's outputs are complete, by its run record (P.run.json): the
// record says the run completed, it was made with the settings the batch
// gives the run, and every output file holds the records such a run writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pindor.h"

namespace pindor_batch {

// "" when the run record at path shows a complete run made with settings
// whose output files (relative names taken from base_dir) hold every record;
// otherwise why not.
std::string check_run_complete(const std::filesystem::path& path,
                               const std::vector<pindor::parameter_setting>& settings,
                               const std::filesystem::path& base_dir);

}  // namespace pindor_batch
