// The run record beside the outputs (P.run.json): it must say that the run
// completed, and the codes the outputs were written with must be the codes
// the initialization file lists, or every column would be named wrongly.
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pindor.h"
#include "run_outputs.h"

namespace pindor_export {

namespace {

std::string joined(const std::vector<int>& codes) {
  std::string text;
  for (std::size_t i = 0; i < codes.size(); ++i)
    text += (i == 0 ? "" : ",") + std::to_string(codes[i]);
  return text.empty() ? "(none)" : text;
}

}  // namespace

int check_run_record(const run_setup& run) {
  const std::string path = run.path(run.output.outprefix) + ".run.json";
  // Outputs are exported only from a run that completed: one killed or
  // failed, or still running, leaves files cut anywhere.
  if (const std::string why =
          pindor::run_record_complete(run.output.outprefix, run.base_dir, {nullptr, false});
      !why.empty()) {
    std::printf("Error: %s: nothing exported\n", why.c_str());
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  const struct {
    const char* key;
    const char* block;
    const std::vector<int>& listed;
    bool used;
  } lists[] = {
      {"daily_codes", "DAILY_OUTPUT", run.output.daycodes,
       run.output.dodaily || run.output.domonavg || run.output.doannavg},
      {"annual_codes", "ANNUAL_OUTPUT", run.output.anncodes, run.output.doannual != 0},
  };
  try {
    const nlohmann::json record = nlohmann::json::parse(in);
    for (const auto& list : lists) {
      std::vector<int> written;
      for (const auto& c : record.at(list.key)) written.push_back(c.at("code").get<int>());
      if (list.used && written != list.listed) {
        std::printf(
            "Error: the outputs of %s were written with the %s codes %s (%s), but %s now lists "
            "%s: nothing exported\n",
            run.output.outprefix.c_str(), list.block, joined(written).c_str(), path.c_str(),
            run.init_name.c_str(), joined(list.listed).c_str());
        return 1;
      }
    }
  } catch (const nlohmann::json::exception&) {
    std::printf("Error: %s is not the run record of a pindor run: nothing exported\n",
                path.c_str());
    return 1;
  }
  return 0;
}

std::string run_record_text(const run_setup& run) {
  std::ifstream in(run.path(run.output.outprefix) + ".run.json", std::ios::binary);
  try {
    return nlohmann::json::parse(in).dump();
  } catch (const nlohmann::json::exception&) {
    return "";
  }
}

std::string read_run_record_inputs(const std::string& record_path, std::string& init_name,
                                   std::string& base_dir,
                                   std::vector<pindor::parameter_setting>& settings) {
  std::ifstream in(record_path, std::ios::binary);
  if (!in)
    return "cannot read the run record " + record_path;
  try {
    const nlohmann::json record = nlohmann::json::parse(in);
    init_name = record.at("init_file").at("name").get<std::string>();
    if (!record.contains("base_dir") || !record.at("base_dir").is_string() ||
        record.at("base_dir").get<std::string>().empty())
      return record_path +
             " names no base directory (it is the record of an earlier version's run): export "
             "it from the directory the run was made in, with INIT and its --set settings";
    base_dir = record.at("base_dir").get<std::string>();
    settings.clear();
    for (const auto& s : record.at("overrides"))
      settings.push_back({s.at("name").get<std::string>(), s.at("value").get<std::string>()});
  } catch (const nlohmann::json::exception&) {
    return record_path + " is not the run record of a pindor run";
  }
  return "";
}

}  // namespace pindor_export
