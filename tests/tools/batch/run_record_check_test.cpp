// run_record_complete, as pindor-batch --resume asks it: a complete run made
// with the settings of its manifest line, every output whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_support.h"
#include "pindor.h"

namespace {

using batch_test::Workplace;

std::string check_run_complete(const std::string& prefix,
                               const std::vector<pindor::parameter_setting>& settings,
                               const std::filesystem::path& base_dir) {
  return pindor::run_record_complete(prefix, base_dir, {&settings, true});
}

// A two-year run of the driver site, its outputs under out/run.
struct CompleteRun {
  Workplace w;
  std::vector<pindor::parameter_setting> settings;
  std::string prefix;

  CompleteRun() {
    settings = {{"epc.leaf_cn", "30"}, {"output.prefix", w.path("out/run")}};
    std::filesystem::create_directories(w.dir() / "out");
    pindor::run_inputs in;
    EXPECT_EQ(pindor::read_inputs("run.ini", settings, w.dir() / "site", in), "");
    EXPECT_EQ(pindor::run(in).status, 0);
    prefix = w.path("out/run");
  }
};

TEST(CheckRunComplete, PassesACompleteRun) {
  CompleteRun r;
  EXPECT_EQ(check_run_complete(r.prefix, r.settings, r.w.dir() / "site"), "");
}

TEST(CheckRunComplete, FindsWhatMakesARunIncomplete) {
  const struct {
    const char* what;
    void (*spoil)(CompleteRun&);
    std::string why;  // after the path of the out directory
  } cases[] = {
      {"no record", [](CompleteRun& r) { std::filesystem::remove(r.prefix + ".run.json"); },
       "no run record @/run.run.json"},
      {"not JSON", [](CompleteRun& r) { r.w.write("out/run.run.json", "{\"complete\": tr"); },
       "@/run.run.json is not the run record of a pindor run"},
      {"said incomplete",
       [](CompleteRun& r) {
         std::string json = r.w.read("out/run.run.json");
         json.replace(json.find("\"complete\": true"), 16, "\"complete\": false");
         r.w.write("out/run.run.json", json);
       },
       "@/run.run.json says the run did not complete"},
      {"other settings", [](CompleteRun& r) { r.settings[0].value = "31"; },
       "@/run.run.json was made with epc.leaf_cn=30"},
      {"fewer settings", [](CompleteRun& r) { r.settings.pop_back(); },
       "@/run.run.json was made with other settings"},
      {"daily file cut",
       [](CompleteRun& r) {
         std::filesystem::resize_file(r.w.path("out/run.dayout"), 700 * 8 * 4);
       },
       "the daily output @/run.dayout holds 700 of 730 records"},
      {"daily file torn",
       [](CompleteRun& r) { std::filesystem::resize_file(r.w.path("out/run.dayout"), 701); },
       "the daily output @/run.dayout holds no whole records of 730 records"},
      {"annual text cut",
       [](CompleteRun& r) {
         const std::string text = r.w.read("out/run_ann.txt");
         r.w.write("out/run_ann.txt", text.substr(0, text.rfind('\n', text.size() - 2) + 1));
       },
       "the annual_text output @/run_ann.txt holds 1 of 2 records"},
  };
  for (const auto& c : cases) {
    CompleteRun r;
    c.spoil(r);
    std::string why = c.why;
    why.replace(why.find('@'), 1, r.w.path("out"));
    EXPECT_EQ(check_run_complete(r.prefix, r.settings, r.w.dir() / "site"), why) << c.what;
  }
}

}  // namespace
