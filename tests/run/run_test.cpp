// The run API: runs through it equal the command line's, byte for byte;
// runs in many threads at once equal the same runs alone and print nothing
// on the process's streams; a run built from parameter values alone reads no
// file; restart records, series and met days pass in memory, and inputs
// travel as their state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pindor.h"
#include "pindor_version.h"
#include "src/run/digest_internal.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor_test::read_file;
using pindor_test::TempDir;

namespace {

const std::string kFixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures";

// A copy of the driver fixtures in a temporary directory, with out/.
struct FixtureDir {
  TempDir dir;
  FixtureDir() {
    for (const char* name : {"run.ini", "enf.epc", "met_1yr.mtc", "met_3yr.mtc"})
      fs::copy(kFixtures + "/" + name, dir.path() / name);
    fs::create_directory(dir.path() / "out");
  }
  std::string path(const std::string& name = "") const { return (dir.path() / name).string(); }
};

pindor::run_inputs inputs_of(const FixtureDir& site,
                             const std::vector<pindor::parameter_setting>& settings) {
  pindor::run_inputs in;
  EXPECT_EQ(pindor::read_inputs("run.ini", settings, site.path(), in), "");
  return in;
}

pindor::run_options in_memory() {
  pindor::run_options o;
  o.write_files = false;
  o.keep_outputs = true;
  return o;
}

std::string bytes_of(const pindor::binary_output& b) {
  return std::string(reinterpret_cast<const char*>(b.values.data()),
                     b.values.size() * sizeof(float));
}

// "" when two results are the same in every output and message.
std::string result_difference(const pindor::run_result& a, const pindor::run_result& b) {
  const struct {
    const char* what;
    std::string x, y;
  } parts[] = {
      {"status", std::to_string(a.status), std::to_string(b.status)},
      {"messages", a.messages, b.messages},
      {"warnings", a.warnings, b.warnings},
      {"daily", bytes_of(a.daily), bytes_of(b.daily)},
      {"monthly", bytes_of(a.monthly_average), bytes_of(b.monthly_average)},
      {"annual average", bytes_of(a.annual_average), bytes_of(b.annual_average)},
      {"annual", bytes_of(a.annual), bytes_of(b.annual)},
      {"annual text", a.annual_text, b.annual_text},
      {"restart", std::string(a.restart.begin(), a.restart.end()),
       std::string(b.restart.begin(), b.restart.end())},
      {"spinup years", std::to_string(a.spinup_years), std::to_string(b.spinup_years)},
      {"spinup trend", pindor::format_real(a.spinup_trend), pindor::format_real(b.spinup_trend)},
  };
  for (const auto& p : parts)
    if (p.x != p.y)
      return std::string(p.what) + " differs";
  return "";
}

// Standard output and error of the process go to a file while it lives.
class StreamsToFile {
 public:
  explicit StreamsToFile(const std::string& path) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    saved_out_ = dup(1);
    saved_err_ = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  ~StreamsToFile() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, 1);
    dup2(saved_err_, 2);
    close(saved_out_);
    close(saved_err_);
  }

 private:
  int saved_out_;
  int saved_err_;
};

}  // namespace

TEST(RunApi, RunsInEightThreadsEqualTheSameRunsAloneAndPrintNothing) {
  FixtureDir site;
  // Eight different runs: constants, a spinup, progress lines, failures in a
  // reader and in the daily loop.
  const std::vector<std::vector<pindor::parameter_setting>> settings = {
      {{"epc.leaf_cn", "40"}},
      {{"epc.leaf_cn", "50"}, {"site.lat", "-36"}},
      {{"time.spinup", "1"}, {"time.maxspinyears", "1"}, {"restart.write_restart", "1"}},
      {{"output.onscreen", "1"}, {"time.simyears", "3"}},
      {{"met.file", "met_3yr.mtc"}, {"time.metyears", "3"}, {"time.simyears", "4"}},
      {{"site.sand", "45"}},
      {{"epc.flnr", "0.09"}, {"output.daily_codes", "1,2,3"}},
      {{"epc.sla_ratio", "0"}},
  };
  std::vector<pindor::run_inputs> inputs;
  std::vector<pindor::run_result> alone;
  for (const auto& s : settings) {
    inputs.push_back(inputs_of(site, s));
    alone.push_back(pindor::run(inputs.back(), in_memory()));
  }
  EXPECT_EQ(alone[0].status, 0);
  EXPECT_EQ(alone[2].status, 0);
  EXPECT_TRUE(alone[2].spinup);
  EXPECT_EQ(alone[2].restart.size(), 584u);
  EXPECT_NE(alone[3].messages.find("Year:   1927\n"), std::string::npos);
  EXPECT_EQ(alone[5].status, 1);
  EXPECT_EQ(alone[5].messages,
            "Error: %sand + %silt + %clay  MUST EQUAL 100%\nCheck values in initialization file.\n"
            "Error in call to sitec_init() from pointpindor... Exiting\n");
  EXPECT_EQ(alone[7].status, 1);
  EXPECT_NE(alone[7].messages.find("ERROR at year"), std::string::npos) << alone[7].messages;
  EXPECT_NE(result_difference(alone[0], alone[1]), "");

  std::vector<pindor::run_result> together(inputs.size());
  {
    StreamsToFile quiet(site.path("streams.txt"));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < inputs.size(); ++i)
      threads.emplace_back([&, i] { together[i] = pindor::run(inputs[i], in_memory()); });
    for (std::thread& t : threads) t.join();
  }
  EXPECT_EQ(read_file(site.path("streams.txt")), "");
  for (std::size_t i = 0; i < inputs.size(); ++i)
    EXPECT_EQ(result_difference(alone[i], together[i]), "") << "run " << i;
  EXPECT_TRUE(fs::is_empty(site.path("out")));
}

TEST(RunApi, ARunBuiltFromAnExamplesValuesReadsNoFileAndGivesTheCommandLinesBytes) {
  TempDir examples;
  for (const auto& e : fs::directory_iterator(PINDOR_EXAMPLES))
    if (e.path().filename() != "outputs")
      fs::copy(e.path(), examples.path() / e.path().filename(), fs::copy_options::recursive);
  fs::create_directory(examples.path() / "outputs");
  const auto cli = pindor_test::run_pindor("enf_oakridge.ini", examples.path().string());
  ASSERT_EQ(cli.status, 0) << cli.output;

  // The example's values, and its met file's days, read once.
  pindor::run_inputs read;
  ASSERT_EQ(pindor::read_inputs("enf_oakridge.ini", {}, examples.path(), read), "");
  const std::vector<pindor::parameter_setting> values = read.values();
  ASSERT_EQ(values.size(), parameters.size());
  double header = 0.0, metyears = 0.0;
  std::string met_file;
  ASSERT_EQ(read.get("met.header_lines", header), "");
  ASSERT_EQ(read.get("time.metyears", metyears), "");
  ASSERT_EQ(read.get("met.file", met_file), "");
  std::shared_ptr<const met_days> days;
  ASSERT_EQ(pindor::read_met_days(examples.path() / met_file, static_cast<int>(header),
                                  static_cast<int>(metyears), days),
            "");

  // Built in an empty directory, so that any file the run opened would be
  // missing.
  TempDir empty;
  pindor::run_inputs built;
  ASSERT_EQ(pindor::inputs_from_values(values, days, empty.path(), built), "");
  const pindor::run_result r = pindor::run(built, in_memory());
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, cli.output);
  EXPECT_EQ(r.warnings, "");
  const std::string prefix = (examples.path() / "outputs/enf_oakridge").string();
  EXPECT_EQ(bytes_of(r.daily), read_file(prefix + ".dayout"));
  EXPECT_EQ(bytes_of(r.monthly_average), read_file(prefix + ".monavgout"));
  EXPECT_EQ(bytes_of(r.annual_average), read_file(prefix + ".annavgout"));
  EXPECT_EQ(bytes_of(r.annual), read_file(prefix + ".annout"));
  EXPECT_EQ(r.annual_text, read_file(prefix + "_ann.txt"));
  EXPECT_EQ(r.daily.codes, (std::vector<int>{20, 509, 623, 620, 621, 626, 43, 307, 21}));
  EXPECT_EQ(r.daily.records(), 100u * 365u);
  EXPECT_TRUE(fs::is_empty(empty.path()));

  // Every value is needed, once.
  std::vector<pindor::parameter_setting> short_of_one(values.begin() + 1, values.end());
  EXPECT_EQ(pindor::inputs_from_values(short_of_one, days, empty.path(), built),
            "no value for met.file");
  short_of_one.push_back(values[5]);
  short_of_one.push_back(values[0]);
  EXPECT_EQ(pindor::inputs_from_values(short_of_one, days, empty.path(), built),
            std::string(values[5].name) + " is given twice");
}

TEST(RunApi, AChainInMemoryEqualsTheCommandLinesChainOfFiles) {
  // Spinup, then a normal run from its restart record with annual CO2.
  FixtureDir files;
  std::ofstream(files.path("co2.txt")) << "1925 300.5\n1926 301.25\n";
  const std::string spinup =
      "--set time.spinup=1 --set time.maxspinyears=1 --set restart.write_restart=1";
  const std::string transient =
      "--set restart.read_restart=1 --set restart.input_file=out/run_out.rst --set "
      "co2.varco2=1 --set co2.file=co2.txt --set output.prefix=out/next";
  const auto s = pindor_test::run_pindor("run.ini " + spinup, files.path());
  ASSERT_EQ(s.status, 0) << s.output;
  const auto t = pindor_test::run_pindor("run.ini " + transient, files.path());
  ASSERT_EQ(t.status, 0) << t.output;

  FixtureDir memory;
  pindor::run_inputs first = inputs_of(
      memory, {{"time.spinup", "1"}, {"time.maxspinyears", "1"}, {"restart.write_restart", "1"}});
  const pindor::run_result a = pindor::run(first, in_memory());
  ASSERT_EQ(a.status, 0) << a.messages;
  EXPECT_EQ(a.messages, s.output);
  EXPECT_EQ(a.spinup_years, 300);
  EXPECT_EQ(std::string(a.restart.begin(), a.restart.end()),
            read_file(files.path("out/run_out.rst")));

  pindor::run_inputs next = inputs_of(memory, {{"output.prefix", "out/next"}});
  ASSERT_EQ(next.set_restart(a.restart), "");
  ASSERT_EQ(next.set_co2_series({300.5, 301.25}), "");
  const pindor::run_result b = pindor::run(next, in_memory());
  ASSERT_EQ(b.status, 0) << b.messages;
  EXPECT_EQ(b.messages, t.output);
  EXPECT_EQ(bytes_of(b.daily), read_file(files.path("out/next.dayout")));
  EXPECT_EQ(bytes_of(b.annual), read_file(files.path("out/next.annout")));
  EXPECT_EQ(b.annual_text, read_file(files.path("out/next_ann.txt")));
  EXPECT_TRUE(fs::is_empty(memory.path("out")));

  EXPECT_EQ(next.set_restart({1, 2, 3}), "a restart record holds 584 bytes, not 3");
}

TEST(RunApi, InputsMadeAgainFromTheirStateElsewhereRunTheSame) {
  FixtureDir site;
  std::ofstream(site.path("co2.txt")) << "1925 300.5\n1926 301.25\n";
  const pindor::run_result spun = pindor::run(
      inputs_of(site,
                {{"time.spinup", "1"}, {"time.maxspinyears", "1"}, {"restart.write_restart", "1"}}),
      in_memory());
  ASSERT_EQ(spun.status, 0) << spun.messages;
  pindor::run_inputs in =
      inputs_of(site, {{"epc.leaf_cn", "35"}, {"co2.varco2", "1"}, {"co2.file", "co2.txt"}});
  ASSERT_EQ(in.set_restart(spun.restart), "");
  const pindor::run_result here = pindor::run(in, in_memory());
  ASSERT_EQ(here.status, 0) << here.messages;

  // In an empty directory, with the files the run reads served by name.
  TempDir empty;
  pindor::run_inputs_state state = in.state();
  EXPECT_EQ(state.init.name, "run.ini");
  EXPECT_EQ(state.init_sha256, pindor::sha256_hex(read_file(site.path("run.ini"))));
  EXPECT_EQ(state.settings.size(), 4u);  // the three above and the restart flag
  state.base_dir = empty.path().string();
  for (const char* name : {"co2.txt", "met_1yr.mtc"})
    state.served.push_back({name, read_file(site.path(name))});
  pindor::run_inputs again;
  ASSERT_EQ(pindor::inputs_from_state(state, nullptr, again), "");
  EXPECT_EQ(again.base_dir(), empty.path());
  EXPECT_EQ(again.state().settings.size(), in.settings().size());
  const pindor::run_result there = pindor::run(again, in_memory());
  EXPECT_EQ(result_difference(here, there), "");
  EXPECT_TRUE(fs::is_empty(empty.path()));

  state.served.push_back({"co2.txt", ""});
  EXPECT_EQ(pindor::inputs_from_state(state, nullptr, again), "the file co2.txt is served twice");
}

TEST(RunApi, ParametersSetByNameAndMetDaysFromArrays) {
  FixtureDir site;
  pindor::run_inputs in = inputs_of(site, {});
  double v = 0.0;
  ASSERT_EQ(in.set("epc.leaf_cn", 0.1 + 0.2), "");
  ASSERT_EQ(in.get("epc.leaf_cn", v), "");
  EXPECT_EQ(v, 0.1 + 0.2);
  std::string word;
  ASSERT_EQ(in.get("epc.leaf_cn", word), "");
  EXPECT_EQ(word, "0.30000000000000004");
  EXPECT_EQ(in.set("epc.leaf_cnn", 30.0),
            "unknown parameter \"epc.leaf_cnn\"; the closest names are epc.leaf_cn, "
            "epc.leaflitr_cn and epc.c3_psn");
  EXPECT_EQ(in.settings().size(), 1u);
  // A series for a line the run does not read is refused when the run starts.
  ASSERT_EQ(in.set("co2.file", "co2.txt"), "");
  const pindor::run_result refused = pindor::run(in, in_memory());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.messages, "");
  EXPECT_EQ(refused.warnings, "Error: co2.file is not read while co2.varco2 is 0\n");

  // The met days of the fixture, changed in memory: the same as the file
  // with that change.
  std::shared_ptr<const met_days> days;
  ASSERT_EQ(pindor::read_met_days(site.path("met_1yr.mtc"), 4, 1, days), "");
  auto warmer = std::make_shared<met_days>(*days);
  for (double& t : warmer->tmax) t += 1.5;
  pindor::run_inputs from_arrays = inputs_of(site, {});
  from_arrays.set_met_days(warmer);
  const pindor::run_result r = pindor::run(from_arrays, in_memory());
  ASSERT_EQ(r.status, 0) << r.messages;
  const pindor::run_result scalar =
      pindor::run(inputs_of(site, {{"climate.s_tmax", "1.5"}}), in_memory());
  EXPECT_EQ(result_difference(r, scalar), "");

  auto short_days = std::make_shared<met_days>(*days);
  short_days->dayl.pop_back();
  from_arrays.set_met_days(short_days);
  EXPECT_EQ(pindor::run(from_arrays, in_memory()).messages,
            "sum 1.0000000000\nError: the met days given hold 364 days, fewer than the 365 of 1 "
            "met years: "
            "metarr_init()\nError in call to metarr_init() from pointpindor... Exiting\n");
  EXPECT_EQ(pindor::read_met_days(site.path("met_1yr.mtc"), 4, 2, days),
            "Error reading year field: metarr_init()");
}

TEST(RunApi, AMetCacheParsesEachMetFileOnceAndAgainWhenItChanges) {
  FixtureDir site;
  pindor::met_cache cache;
  pindor::run_options o = in_memory();
  o.cache = &cache;
  const pindor::run_result plain = pindor::run(inputs_of(site, {}), in_memory());
  const pindor::run_result first = pindor::run(inputs_of(site, {}), o);
  const pindor::run_result second = pindor::run(inputs_of(site, {{"climate.s_prcp", "1.0"}}), o);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(result_difference(plain, first), "");
  EXPECT_EQ(result_difference(plain, second), "");
  // An edited file is read again, not taken from the cache.
  std::string met = read_file(site.path("met_1yr.mtc"));
  met.replace(met.find("13.50"), 5, "23.50");
  std::ofstream(site.path("met_1yr.mtc"), std::ios::binary) << met;
  const pindor::run_result edited = pindor::run(inputs_of(site, {}), o);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_NE(result_difference(plain, edited), "");
}

namespace {

// The cache's key of a met file, as a run makes it.
pindor::met_cache::key met_key(const std::string& path, int header_lines, int metyears) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {fs::absolute(path).lexically_normal().string(),
          header_lines,
          metyears * 365,
          st.st_dev,
          st.st_ino,
          static_cast<std::uintmax_t>(st.st_size),
          st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// The days of a met file as the C library's fscanf reads them: the header
// lines skipped, then nine numbers a day.
met_days days_by_fscanf(const std::string& path, int header_lines, int ndays) {
  met_days days;
  std::FILE* fp = std::fopen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << path;
  if (fp == nullptr)
    return days;
  char word[4096];
  for (int k = 0; k < header_lines; ++k) {
    EXPECT_EQ(std::fscanf(fp, "%4095s%*[^\n]", word), 1);
  }
  for (int d = 0; d < ndays; ++d) {
    int year = 0, yday = 0;
    double v[7] = {};
    EXPECT_EQ(std::fscanf(fp, "%d %d %lf %lf %lf %lf %lf %lf %lf", &year, &yday, &v[0], &v[1],
                          &v[2], &v[3], &v[4], &v[5], &v[6]),
              9)
        << "day " << d + 1;
    days.year.push_back(year);
    days.yday.push_back(yday);
    for (auto [a, x] : {std::pair{&days.tmax, v[0]},
                        {&days.tmin, v[1]},
                        {&days.tday, v[2]},
                        {&days.prcp, v[3]},
                        {&days.vpd, v[4]},
                        {&days.swavgfd, v[5]},
                        {&days.dayl, v[6]}})
      a->push_back(x);
  }
  std::fclose(fp);
  return days;
}

// "" when two sets of met days hold the same values, bit for bit; otherwise
// the first field and day that differ.
std::string days_difference(const met_days& a, const met_days& b) {
  if (a.year != b.year || a.yday != b.yday)
    return "year or yday differs";
  const struct {
    const char* name;
    const std::vector<double>& x;
    const std::vector<double>& y;
  } fields[] = {{"tmax", a.tmax, b.tmax}, {"tmin", a.tmin, b.tmin},
                {"tday", a.tday, b.tday}, {"prcp", a.prcp, b.prcp},
                {"vpd", a.vpd, b.vpd},    {"swavgfd", a.swavgfd, b.swavgfd},
                {"dayl", a.dayl, b.dayl}};
  for (const auto& f : fields) {
    if (f.x.size() != f.y.size())
      return std::string(f.name) + ": " + std::to_string(f.y.size()) + " days instead of " +
             std::to_string(f.x.size());
    for (std::size_t d = 0; d < f.x.size(); ++d)
      if (std::memcmp(&f.x[d], &f.y[d], sizeof(double)) != 0)
        return std::string(f.name) + " of day " + std::to_string(d + 1) + " differs";
  }
  return "";
}

}  // namespace

// Runs that share a met cache parse a shared met file once: the first run
// leaves the days it parsed in the cache, the same days as the file parsed
// alone (and as fscanf reads them), and the second run takes the days it
// finds there. To show that it does not parse the file again, the test puts
// days in the cache that differ from the file's (tmax 1.5 deg C higher): the
// second run then equals a run of the file with s_tmax = 1.5.
TEST(RunApi, TheSecondRunOfAMetCacheTakesTheDaysTheFirstParsed) {
  FixtureDir site;
  const std::string met = site.path("met_1yr.mtc");
  pindor::met_cache cache;
  pindor::run_options o = in_memory();
  o.cache = &cache;
  const pindor::run_result first = pindor::run(inputs_of(site, {}), o);
  ASSERT_EQ(first.status, 0) << first.messages;
  ASSERT_EQ(cache.size(), 1u);
  const pindor::met_cache::key key = met_key(met, 4, 1);
  const std::shared_ptr<const met_days> parsed = cache.find(key);
  ASSERT_NE(parsed, nullptr);
  std::shared_ptr<const met_days> alone;
  ASSERT_EQ(pindor::read_met_days(met, 4, 1, alone), "");
  EXPECT_EQ(days_difference(*alone, *parsed), "");
  EXPECT_EQ(days_difference(days_by_fscanf(met, 4, 365), *parsed), "");

  auto warmer = std::make_shared<met_days>(*parsed);
  for (double& t : warmer->tmax) t += 1.5;
  cache.clear();
  cache.insert(key, warmer);
  const pindor::run_result second = pindor::run(inputs_of(site, {}), o);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find(key), warmer);
  const pindor::run_result scaled =
      pindor::run(inputs_of(site, {{"climate.s_tmax", "1.5"}}), in_memory());
  EXPECT_EQ(result_difference(scaled, second), "");
  EXPECT_NE(result_difference(first, second), "");
}

TEST(RunApi, OutputsKeptInMemoryAndWrittenToFilesAreTheSameBytes) {
  FixtureDir site;
  capture_sink host;
  pindor::run_options both;
  both.keep_outputs = true;
  both.sink = &host;
  const pindor::run_result r = pindor::run(inputs_of(site, {{"restart.write_restart", "1"}}), both);
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(bytes_of(r.daily), read_file(site.path("out/run.dayout")));
  EXPECT_EQ(bytes_of(r.monthly_average), read_file(site.path("out/run.monavgout")));
  EXPECT_EQ(bytes_of(r.annual_average), read_file(site.path("out/run.annavgout")));
  EXPECT_EQ(bytes_of(r.annual), read_file(site.path("out/run.annout")));
  EXPECT_EQ(r.annual_text, read_file(site.path("out/run_ann.txt")));
  EXPECT_EQ(std::string(r.restart.begin(), r.restart.end()),
            read_file(site.path("out/run_out.rst")));
  EXPECT_EQ(r.run_record, read_file(site.path("out/run.run.json")));
  EXPECT_EQ(host.messages, r.messages);
  EXPECT_EQ(r.messages, "sum 1.0000000000\n");
}

TEST(RunRecord, ACompleteRunAndAFailedOneSayWhatTheyReadAndWrote) {
  FixtureDir site;
  const auto ok = pindor_test::run_pindor("run.ini --set output.annual_codes=545,636", site.path());
  ASSERT_EQ(ok.status, 0) << ok.output;
  const auto record = nlohmann::json::parse(read_file(site.path("out/run.run.json")));
  EXPECT_EQ(record["pindor_version"], PINDOR_VERSION);
  EXPECT_EQ(record["model_version"], "4.1.1");
  EXPECT_EQ(record["init_file"]["name"], "run.ini");
  EXPECT_EQ(record["init_file"]["sha256"], pindor::sha256_hex(read_file(site.path("run.ini"))));
  EXPECT_EQ(record["overrides"],
            nlohmann::json::parse(R"([{"name": "output.annual_codes", "value": "545,636"}])"));
  EXPECT_EQ(record["simstartyear"], 1925);
  EXPECT_EQ(record["simyears"], 2);
  EXPECT_EQ(record["spinup"], false);
  EXPECT_EQ(record["complete"], true);
  EXPECT_EQ(record["exit_status"], 0);
  EXPECT_EQ(record["annual_codes"],
            nlohmann::json::parse(R"([{"code": 545, "variable": "ytd_maxplai", "units": "m2 m-2"},
                                      {"code": 636, "variable": "vegc", "units": "kgC m-2"}])"));
  EXPECT_EQ(record["daily_codes"].size(), 8u);
  std::map<std::string, int> records;
  for (const auto& o : record["outputs"]) records[o["file"]] = o["records"];
  EXPECT_EQ(records, (std::map<std::string, int>{{"out/run.dayout", 730},
                                                 {"out/run.monavgout", 24},
                                                 {"out/run.annavgout", 2},
                                                 {"out/run.annout", 2},
                                                 {"out/run_ann.txt", 2}}));
  std::map<std::string, std::string> inputs;
  for (const auto& in : record["inputs"]) inputs[in["role"]] = in["name"];
  EXPECT_EQ(inputs,
            (std::map<std::string, std::string>{{"met", "met_1yr.mtc"}, {"epc", "enf.epc"}}));
  EXPECT_EQ(record["inputs"][0]["sha256"], pindor::sha256_hex(read_file(site.path("met_1yr.mtc"))));

  // A run that fails after its outputs exist says so.
  const auto failed = pindor_test::run_pindor("run.ini --set time.metyears=2", site.path());
  ASSERT_EQ(failed.status, 1);
  const auto broken = nlohmann::json::parse(read_file(site.path("out/run.run.json")));
  EXPECT_EQ(broken["complete"], false);
  EXPECT_EQ(broken["exit_status"], 1);
  EXPECT_EQ(broken["outputs"][0]["records"], 0);
  // Only the record itself is left beside the outputs, no temporary file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(site.path("out")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"run.annavgout", "run.annout", "run.dayout",
                                             "run.monavgout", "run.run.json", "run_ann.txt"}));
}

TEST(WriteWholeFile, ReplacesAFileWholeAndLeavesNothingElse) {
  TempDir d;
  const std::string path = (d.path() / "table.csv").string();
  EXPECT_EQ(pindor::write_whole_file(path, "a,b\n1,2\n"), "");
  EXPECT_EQ(pindor::write_whole_file(path, "a,b\n3,4\n"), "");
  EXPECT_EQ(read_file(path), "a,b\n3,4\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(d.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"table.csv"});
  const std::string lost = (d.path() / "no/such/dir/table.csv").string();
  EXPECT_EQ(pindor::write_whole_file(lost, "x"),
            "cannot create a file beside " + lost + ": No such file or directory");
}

// The host's cancellation flag: set before the run, the run stops at its
// first year; set while the run prints its third year's line (as a host's
// thread or signal would, at any moment), the run stops at the start of the
// next year, as a failed run that writes no restart record.
TEST(RunApi, ACancelledRunStopsAtTheStartOfItsNextYearAsAFailure) {
  FixtureDir site;
  std::atomic<bool> cancel{true};
  pindor::run_options options = in_memory();
  options.cancel = &cancel;
  const pindor::run_result before = pindor::run(inputs_of(site, {}), options);
  EXPECT_EQ(before.status, 1);
  EXPECT_EQ(before.messages,
            "sum 1.0000000000\nError: the run was cancelled at the start of year 1925\n"
            "Error in call to pindor()\n");

  // Sets the flag on the third year's line.
  struct cancelling_sink final : message_sink {
    std::atomic<bool>& flag;
    int years = 0;
    explicit cancelling_sink(std::atomic<bool>& f) : flag(f) {}
    void write_message(std::string_view t) override {
      if (t.starts_with("Year:") && ++years == 3)
        flag = true;
    }
    void write_warning(std::string_view) override {}
  } sink(cancel);
  cancel = false;
  options.sink = &sink;
  const pindor::run_result stopped = pindor::run(inputs_of(site, {{"time.simyears", "10"},
                                                                  {"output.onscreen", "1"},
                                                                  {"restart.write_restart", "1"}}),
                                                 options);
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.messages,
            "sum 1.0000000000\nYear:   1925\nResetting met data for cyclic input\nYear:   1926\n"
            "Resetting met data for cyclic input\nYear:   1927\n"
            "Error: the run was cancelled at the start of year 1928\n"
            "Error in call to pindor()\n");
  EXPECT_TRUE(stopped.restart.empty());
}
