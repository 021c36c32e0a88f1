// The collected annual table (annual.csv) that a batch leaves beside its
// runs' directories.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pindor_batch {

// The columns of annual.csv: the run's id, then the columns of its annual
// text file P_ann.txt.
inline constexpr const char* kAnnualHeader = "id,year,prcp,tavg,maxlai,et,outflow,npp,nbp";

// Appends a line "id,year,..." to table for every year line of the annual
// text file at path, the numbers as the file writes them. "" or why the file
// is no annual text file (table is then left as it was).
std::string collect_annual(const std::string& id, const std::filesystem::path& path,
                           std::string& table);

// The annual table of the runs given (id and annual text file), in the order
// of their ids, with its header; a file that cannot be collected is left out
// with a warning.
std::string annual_table(const std::map<std::string, std::filesystem::path>& files,
                         std::vector<std::string>& warnings);

}  // namespace pindor_batch
