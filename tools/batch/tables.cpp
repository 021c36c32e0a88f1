// The annual table collected from the runs' annual text files.
#include "tables.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "csv.h"
#include "pindor_files.h"

namespace pindor_batch {

namespace {

// The lines of the annual text file's header; a line per year follows.
constexpr std::size_t kHeaderLines = 10;
constexpr std::size_t kColumns = 8;  // year and seven annual numbers

}  // namespace

std::string collect_annual(const std::string& id, const std::filesystem::path& path,
                           std::string& table) {
  std::string text;
  if (const std::string why = pindor::read_text_input(path, text); !why.empty())
    return "cannot read " + path.string() + ": " + why;
  bool torn = false;
  const std::vector<std::string_view> lines = text_lines(text, &torn);
  if (lines.size() < kHeaderLines || torn)
    return path.string() + " is no whole annual text file";
  std::string rows;
  for (std::size_t i = kHeaderLines; i < lines.size(); ++i) {
    std::istringstream words{std::string(lines[i])};
    std::string row = id, word;
    std::size_t n = 0;
    for (; words >> word; ++n) row += "," + word;
    if (n != kColumns)
      return path.string() + " line " + std::to_string(i + 1) + " is no line of annual numbers";
    rows += row + "\n";
  }
  table += rows;
  return "";
}

std::string annual_table(const std::map<std::string, std::filesystem::path>& files,
                         std::vector<std::string>& warnings) {
  std::string table = std::string(kAnnualHeader) + "\n";
  for (const auto& [id, path] : files)
    if (std::string why = collect_annual(id, path, table); !why.empty())
      warnings.push_back(why.append(": run ").append(id).append(" left out of the annual table"));
  return table;
}

}  // namespace pindor_batch
