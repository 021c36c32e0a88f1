// The review of a run's inputs beyond the readers' refusals, and the run's
// warnings from them: values outside their plausible range, simulated years
// driven by the weather, CO2 or N deposition of another year, and a spinup
// that stopped at its maximum short of the steady state. One line a kind,
// on the warning channel only, and none with the warnings off.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pindor.h"
#include "src/run/input_review_internal.h"
#include "src/run/run_internal.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pindor::met_year_mismatch;

namespace {

const std::string kFixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures";

// The interception coefficient of the fixture's constants lies outside its
// plausible range, so every run of them warns of it.
const std::string kFixtureRange =
    "warning: epc.int_coef is 0.041 (enf.epc, line 32), outside its plausible range 0.005 to "
    "0.03\n";

struct FixtureDir {
  pindor_test::TempDir dir;
  FixtureDir() {
    for (const char* name : {"run.ini", "enf.epc", "met_1yr.mtc", "met_3yr.mtc"})
      fs::copy(kFixtures + "/" + name, dir.path() / name);
    fs::create_directory(dir.path() / "out");
  }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  pindor::run_inputs inputs(const std::vector<pindor::parameter_setting>& settings) const {
    pindor::run_inputs in;
    EXPECT_EQ(pindor::read_inputs("run.ini", settings, dir.path(), in), "");
    return in;
  }
};

pindor::run_result run_quietly(const pindor::run_inputs& in, bool warnings = true) {
  pindor::run_options o;
  o.write_files = false;
  o.warnings = warnings;
  return pindor::run(in, o);
}

std::string years_of(const std::vector<met_year_mismatch>& found) {
  std::string s;
  for (const met_year_mismatch& m : found)
    s += std::to_string(m.year) + "<" + std::to_string(m.met_year) + " ";
  return s;
}

}  // namespace

TEST(InputReview, MetYearsCountOnlyWhereTheRunMeansTheFilesCalendarYears) {
  const std::vector<int> y2000_2002 = {2000, 2001, 2002};
  const std::vector<int> y2000_2004 = {2000, 2001, 2002, 2003, 2004};
  const std::vector<int> y2000_2010 = {2000, 2001, 2002, 2003, 2004, 2005,
                                       2006, 2007, 2008, 2009, 2010};
  const struct Case {
    const char* what;
    const std::vector<int>& met;
    int start, years, first_index;
    std::string found;  // simulated year < the met year driving it
  } cases[] = {
      {"the file's years in order", y2000_2002, 2000, 6, 0, ""},
      {"a kept restart met year shifts them", y2000_2002, 2000, 3, 1,
       "2000<2001 2001<2002 2002<2000 "},
      {"a run starting in the file's second year", y2000_2002, 2001, 3, 0, "2001<2000 2002<2001 "},
      {"a climate cycled from before the record", y2000_2010, 1975, 50, 0, ""},
      {"a run no longer than the record, a year early", y2000_2002, 1999, 3, 0,
       "2000<2001 2001<2002 "},
      {"lined up from 1975 but for the kept met year", y2000_2004, 1975, 50, 2,
       "2000<2002 2001<2003 2002<2004 2003<2000 2004<2001 "},
      {"lined up from 1975 and kept at 0", y2000_2004, 1975, 50, 0, ""},
      {"the run ends before the record", y2000_2004, 1900, 50, 1, ""},
      {"no simulated years", y2000_2002, 2000, 0, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(years_of(pindor::met_year_mismatches(c.met, c.start, c.years, c.first_index)),
              c.found)
        << c.what;
  const std::vector<met_year_mismatch> shifted =
      pindor::met_year_mismatches(y2000_2002, 2000, 3, 1);
  ASSERT_EQ(shifted.size(), 3u);
  EXPECT_EQ(shifted[2].met_index, 0);
  EXPECT_EQ(shifted[2].held_index, 2);
  EXPECT_TRUE(pindor::met_year_mismatches({}, 2000, 3, 0).empty());
}

TEST(InputReview, AnnualPairsAreComparedWithTheYearsTheyAreUsedFor) {
  const std::vector<double> from_1975 = {1975, 1976, 1977};
  EXPECT_TRUE(pindor::annual_year_mismatches(from_1975, 1975).empty());
  const auto early = pindor::annual_year_mismatches(from_1975, 1850);
  ASSERT_EQ(early.size(), 3u);
  EXPECT_EQ(early[0].year, 1975.0);
  EXPECT_EQ(early[0].simulated, 1850);
  const auto gap = pindor::annual_year_mismatches({1975, 1977, 1978.5}, 1975);
  ASSERT_EQ(gap.size(), 2u);
  EXPECT_EQ(gap[0].index, 1u);
  EXPECT_EQ(gap[1].year, 1978.5);
}

TEST(InputReview, ValuesOutsideThePlausibleRangeWithTheirLines) {
  FixtureDir site;
  // A flag of 3, a light extinction of 0, and a maximum of spinup years
  // that a normal run does not use.
  const pindor::run_inputs in =
      site.inputs({{"epc.woody", "3"}, {"epc.ext_coef", "0"}, {"time.maxspinyears", "1"}});
  std::vector<std::string> found;
  for (const pindor::range_finding& f : pindor::values_outside_plausible(in))
    found.push_back(pindor::range_finding_text(f));
  EXPECT_EQ(found, (std::vector<std::string>{
                       "epc.woody is 3 (enf.epc, line 2), outside its plausible range 0 to 1",
                       "epc.int_coef is 0.041 (enf.epc, line 32), outside its plausible range "
                       "0.005 to 0.03",
                       "epc.ext_coef is 0 (enf.epc, line 33), outside its plausible range 0.4 "
                       "to 0.55 for an evergreen needleleaf forest",
                   }));
}

// The values that a reader checks against each other, each named at the
// line of the first of them with what it must be. Sums are those the readers
// make: (0.82 + 0.1) + 0.08 falls short of 1 by 1e-16, within the leaf
// litter's tolerance and not the fine-root litter's exact 1.
TEST(InputReview, ValuesThatBreakARuleBetweenThemAreNamedAtTheirLines) {
  FixtureDir site;
  const struct {
    std::vector<pindor::parameter_setting> settings;
    std::vector<std::string> problems;  // "file:line: message"
  } cases[] = {
      {{}, {}},
      {{{"site.sand", "30.5"}},
       {"run.ini:34: site.sand + site.silt + site.clay is 100.5 (lines 34 to 36); it must be "
        "exactly 100"}},
      {{{"time.simstartyear", "2147483647"}, {"time.simyears", "2"}},
       {"run.ini:16: time.simstartyear 2147483647 with time.simyears 2 runs past the year "
        "2147483647; the first year must be at most 2147483646"}},
      {{{"time.simstartyear", "2147483646"}, {"time.simyears", "2"}}, {}},
      {{{"epc.leaflitr_cn", "44.9"}, {"epc.deadwood_cn", "49"}},
       {"enf.epc:20: epc.leaflitr_cn is 44.9, below epc.leaf_cn 45 (line 19); it must not be "
        "below it",
        "enf.epc:23: epc.deadwood_cn is 49, below epc.livewood_cn 50 (line 22); it must not be "
        "below it"}},
      {{{"epc.leaflitr_cn", "45"}, {"epc.deadwood_cn", "50"}}, {}},
      {{{"epc.leaflitr_flab", "0.08"}, {"epc.leaflitr_fcel", "0.1"}, {"epc.leaflitr_flig", "0.82"}},
       {}},
      {{{"epc.leaflitr_flab", "0.31"}},
       {"enf.epc:24: the leaf litter fractions sum to 1.01 (lines 24 to 26); they must sum to 1 "
        "(within 1e-10)"}},
      {{{"epc.frootlitr_flab", "0.08"},
        {"epc.frootlitr_fcel", "0.1"},
        {"epc.frootlitr_flig", "0.82"},
        {"epc.deadwood_fcel", "0.73"}},
       {"enf.epc:27: the fine-root litter fractions sum to 0.9999999999999999 (lines 27 to 29); "
        "they must sum to exactly 1",
        "enf.epc:30: the dead wood fractions sum to 1.01 (lines 30 to 31); they must sum to "
        "exactly 1"}},
      {{{"epc.phenology_flag", "0"}, {"epc.onday", "280"}, {"epc.offday", "100"}},
       {"enf.epc:7: epc.offday 100 is earlier than epc.onday 280 with fixed phenology days "
        "(epc.phenology_flag 0)"}},
      {{{"epc.phenology_flag", "1"}, {"epc.onday", "280"}, {"epc.offday", "100"}}, {}},
      {{{"epc.phenology_flag", "0"}, {"epc.onday", "100"}, {"epc.offday", "100"}}, {}},
  };
  for (const auto& c : cases) {
    const pindor::run_inputs in = site.inputs(c.settings);
    std::vector<std::string> problems;
    for (const pindor::text_problem& p : pindor::review_texts(in).problems)
      problems.push_back(p.file + ":" + std::to_string(p.line) + ": " + p.message);
    EXPECT_EQ(problems, c.problems) << c.settings.size() << " settings";
  }
}

// A value inside the range of every vegetation type together may lie outside
// the range of the stand's own type, which the epc flags and the all-sided
// to projected leaf area (above 2 for needles) say.
TEST(InputReview, AValueIsJudgedByTheRangeOfTheStandsType) {
  FixtureDir site;
  const struct {
    std::vector<pindor::parameter_setting> settings;
    std::string found;  // after the fixture's interception coefficient
  } cases[] = {
      {{}, ""},
      {{{"epc.livewood_turnover", "0.1"}},
       "epc.livewood_turnover is 0.1 (enf.epc, line 11), outside its plausible range 0.5 to 0.8 "
       "for an evergreen needleleaf forest"},
      {{{"epc.evergreen", "0"}, {"epc.lai_ratio", "2.0"}},
       "epc.leaf_cn is 45 (enf.epc, line 19), outside its plausible range 18 to 32 for a "
       "deciduous broadleaf forest; epc.avg_proj_sla is 10 (enf.epc, line 35), outside its "
       "plausible range 20 to 45 for a deciduous broadleaf forest"},
      {{{"epc.lai_ratio", "2.0"}, {"epc.avg_proj_sla", "8"}},
       "epc.leaf_turnover is 0.28 (enf.epc, line 10), outside its plausible range 0.3 to 1 for "
       "an evergreen broadleaf forest; epc.avg_proj_sla is 8 (enf.epc, line 35), outside its "
       "plausible range 10 to 25 for an evergreen broadleaf forest"},
      {{{"epc.woody", "0"}, {"epc.whole_plant_mortality", "0.01"}},
       "epc.whole_plant_mortality is 0.01 (enf.epc, line 12), outside its plausible range 0.02 "
       "to 0.2 for a C3 grass; epc.leaf_cn is 45 (enf.epc, line 19), outside its plausible "
       "range 15 to 30 for a C3 grass; epc.avg_proj_sla is 10 (enf.epc, line 35), outside its "
       "plausible range 25 to 55 for a C3 grass"},
  };
  for (const auto& c : cases) {
    const pindor::run_inputs in = site.inputs(c.settings);
    std::string found;
    for (const pindor::range_finding& f : pindor::values_outside_plausible(in)) {
      if (std::string(f.p->name) == "epc.int_coef")
        continue;
      found += (found.empty() ? "" : "; ") + pindor::range_finding_text(f);
    }
    EXPECT_EQ(found, c.found);
  }
}

TEST(InputReview, EachKindOfWarningIsGivenOnceAndNoneWhenTheyAreOff) {
  capture_sink sink;
  pindor::run_warnings on(sink, true);
  on.warn(pindor::warning_kind::met_year, "one");
  on.warn(pindor::warning_kind::met_year, "two");
  on.warn(pindor::warning_kind::co2_year, "three");
  EXPECT_EQ(sink.warnings, "warning: one\nwarning: three\n");
  EXPECT_EQ(sink.messages, "");
  capture_sink quiet;
  pindor::run_warnings off(quiet, false);
  off.warn(pindor::warning_kind::met_year, "one");
  EXPECT_EQ(quiet.warnings, "");
}

// The runs' warnings, each after the inputs were read and before the first
// day, the spinup's after its end; the messages and outputs are the same
// with the warnings off.
TEST(RunWarnings, ATransientRunDrivenByTheWeatherOfTheWrongYears) {
  FixtureDir site;
  const std::vector<pindor::parameter_setting> three_years = {
      {"met.file", "met_3yr.mtc"}, {"time.metyears", "3"}, {"time.simstartyear", "2000"}};
  // One year, so that the restart record continues with met year 1.
  std::vector<pindor::parameter_setting> first = three_years;
  first.push_back({"time.simyears", "1"});
  first.push_back({"restart.write_restart", "1"});
  const pindor::run_result a = run_quietly(site.inputs(first));
  ASSERT_EQ(a.status, 0) << a.messages;
  EXPECT_EQ(a.warnings, kFixtureRange);

  std::vector<pindor::parameter_setting> next = three_years;
  next.push_back({"time.simyears", "3"});
  next.push_back({"restart.keep_metyr", "1"});
  pindor::run_inputs in = site.inputs(next);
  ASSERT_EQ(in.set_restart(a.restart), "");
  const pindor::run_result b = run_quietly(in);
  ASSERT_EQ(b.status, 0) << b.messages;
  EXPECT_EQ(b.warnings,
            kFixtureRange +
                "warning: simulated year 2000 is driven by the weather of 2001 in met_3yr.mtc, "
                "which holds 2000 as well (3 simulated years of the met file driven by another "
                "of its years; the met cycle starts at met year 1 of the restart record "
                "(restart.keep_metyr))\n");
  const pindor::run_result quiet = run_quietly(in, false);
  EXPECT_EQ(quiet.warnings, "");
  EXPECT_EQ(quiet.messages, b.messages);
  // Without the kept met year the run follows the file's years.
  ASSERT_EQ(in.set("restart.keep_metyr", "0"), "");
  EXPECT_EQ(run_quietly(in).warnings, kFixtureRange);
}

TEST(RunWarnings, AnnualSeriesOfOtherYears) {
  FixtureDir site;
  std::ofstream(site.path("co2_1975.txt")) << "1975 331.13\n1976 332.03\n";
  std::ofstream(site.path("ndep_1975.txt")) << "1975 0.0008\n1976 0.0008\n";
  const pindor::run_result r = run_quietly(site.inputs({{"time.simstartyear", "1850"},
                                                        {"co2.varco2", "1"},
                                                        {"co2.file", "co2_1975.txt"},
                                                        {"ndep.doramp", "1"},
                                                        {"ndep.file", "ndep_1975.txt"}}));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.warnings,
            kFixtureRange +
                "warning: the CO2 of simulated year 1850 is the value of year 1975 in "
                "co2_1975.txt (2 pairs of 2 with another year than the simulated year it is "
                "used for; the pairs are taken in order from time.simstartyear 1850)\n"
                "warning: the N deposition of simulated year 1850 is the value of year 1975 in "
                "ndep_1975.txt (2 pairs of 2 with another year than the simulated year it is "
                "used for; the pairs are taken in order from time.simstartyear 1850)\n");
  const pindor::run_result aligned = run_quietly(site.inputs(
      {{"time.simstartyear", "1975"}, {"co2.varco2", "1"}, {"co2.file", "co2_1975.txt"}}));
  EXPECT_EQ(aligned.warnings, kFixtureRange);
}

TEST(RunWarnings, ASpinupStoppedAtItsMaximumNamesTheTrendAndTheTolerance) {
  FixtureDir site;
  const pindor::run_result r = run_quietly(
      site.inputs({{"time.spinup", "1"}, {"time.maxspinyears", "1"}, {"epc.int_coef", "0.02"}}));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.warnings,
            "warning: time.maxspinyears is 1 (run.ini, line 18), outside its plausible range 500 "
            "to 10000\n"
            "warning: the spinup stopped after 300 years, at its maximum of 1 "
            "(time.maxspinyears), without reaching the steady state: the soil carbon trend of "
            "its last test is 0.006840 kgC m-2 yr-1, 13.7 times the tolerance of 0.0005\n");
  EXPECT_EQ(r.spinup_years, 300);
}

// What a run saw of its stand, each kind on one line after the warnings of
// the inputs: a stand that died, soil mineral N that kept rising, a leaf
// area no canopy holds; nothing for the fixture's own stand.
TEST(RunWarnings, TheStandsFaultsAreNamedWithTheirYearsAndLikelyCause) {
  FixtureDir site;
  const struct {
    std::vector<pindor::parameter_setting> settings;
    std::string warning;  // after the first line (a value outside its range)
    bool dead;
  } cases[] = {
      {{}, "", false},
      {{{"epc.whole_plant_mortality", "3"}},
       "warning: dead stand: the leaf and fine-root carbon stayed 0 from 1929 to the end of the "
       "run (6 years of 10); see whether the weather suits the stand and which values lie "
       "outside the plausible range of its type (pindor-check)\n",
       true},
      {{{"site.ndep", "0.05"}},
       "warning: soil mineral N rose at each of the last 9 year ends, to 0.449 kgN m-2 at the "
       "end of 1934, above 0.1 kgN m-2; the soil-water outflow that leaches it was 0.0 % of the "
       "precipitation of the last year, the likely cause\n",
       false},
      {{{"epc.avg_proj_sla", "150"}},
       "warning: the projected leaf area index reached 22.9 m2 m-2 in 1925, above 15, more than "
       "any canopy holds (epc.avg_proj_sla is 150 m2 kgC-1)\n",
       false},
  };
  for (const auto& c : cases) {
    std::vector<pindor::parameter_setting> settings = c.settings;
    settings.push_back({"time.simyears", "10"});
    const pindor::run_result r = run_quietly(site.inputs(settings));
    ASSERT_EQ(r.status, 0) << r.messages;
    const std::size_t first = r.warnings.find('\n') + 1;
    EXPECT_EQ(r.warnings.substr(first), c.warning);
    EXPECT_EQ(r.dead_stand, c.dead);
    EXPECT_EQ(run_quietly(site.inputs(settings), false).warnings, "");
  }
}

// A spinup whose last test passed but was not yet confirmed when it reached
// its maximum years has not converged either, and says which it was.
TEST(RunWarnings, ASpinupStoppedBeforeItsConfirmingTestSaysSo) {
  FixtureDir site;
  const pindor::run_result r = run_quietly(site.inputs(
      {{"time.spinup", "1"}, {"time.maxspinyears", "600"}, {"epc.whole_plant_mortality", "3"}}));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_NE(r.warnings.find("warning: the spinup stopped after 600 years, at its maximum of 600 "
                            "(time.maxspinyears), before the test that confirms its steady state: "
                            "the soil carbon trend of its last test is "),
            std::string::npos)
      << r.warnings;
  EXPECT_FALSE(r.spinup_converged);
  EXPECT_LT(std::fabs(r.spinup_soilc_trend), r.spinup_tolerance);
  EXPECT_EQ(r.diagnostics, (std::vector<std::string>{"dead_stand", "spinup_not_converged"}));
}

// A spinup that reaches the steady state of a dead stand says so; its
// verdict is in the result and in the run record, beside its warnings.
TEST(RunWarnings, ASpinupConvergedOnADeadStandSaysSo) {
  FixtureDir site;
  pindor::run_options o;
  const pindor::run_result r =
      pindor::run(site.inputs({{"time.spinup", "1"}, {"epc.whole_plant_mortality", "3"}}), o);
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string dead =
      "dead stand: the leaf and fine-root carbon stayed 0 from spinup year 4 to the end of the "
      "run (896 years of 900); the steady state the spinup reached is that of a dead stand; see "
      "whether the weather suits the stand and which values lie outside the plausible range of "
      "its type (pindor-check)";
  EXPECT_NE(r.warnings.find("warning: " + dead + "\n"), std::string::npos) << r.warnings;
  EXPECT_TRUE(r.spinup_converged);
  EXPECT_TRUE(r.dead_stand);
  EXPECT_EQ(r.spinup_tolerance, 0.0005);
  EXPECT_LT(std::fabs(r.spinup_soilc_trend), r.spinup_tolerance);
  const nlohmann::json record = nlohmann::json::parse(r.run_record);
  const nlohmann::json& spinup = record.at("spinup_result");
  EXPECT_EQ(spinup.at("converged"), true);
  EXPECT_EQ(spinup.at("dead_stand"), true);
  EXPECT_EQ(spinup.at("years"), 900);
  EXPECT_EQ(spinup.at("tolerance"), 0.0005);
  EXPECT_EQ(spinup.at("trend").get<double>(), r.spinup_soilc_trend);
  EXPECT_EQ(record.at("warnings").back(), dead);
}

// A balance failure is explained by the values that are 0 or outside their
// plausible range, zeros first, also with the warnings off.
TEST(RunWarnings, ABalanceFailureNamesTheLikelyCause) {
  FixtureDir site;
  const pindor::run_result r = run_quietly(site.inputs({{"epc.sla_ratio", "0"}}), false);
  ASSERT_EQ(r.status, 1);
  EXPECT_NE(r.messages.find("FATAL ERRROR: carbon balance error:\n"), std::string::npos);
  EXPECT_EQ(r.warnings,
            "The carbon balance failed; the likely cause is a value that is 0 or outside its "
            "plausible range: epc.sla_ratio is 0 (enf.epc, line 36), outside its plausible range "
            "1.5 to 3; epc.int_coef is 0.041 (enf.epc, line 32), outside its plausible range "
            "0.005 to 0.03\n");
}

// A reader's refusal is followed, on the warning channel, by the file, the
// line and the value it refused, as the reader noted them.
TEST(RunExplanations, ARefusedBlockNamesItsLineAndValue) {
  FixtureDir site;
  const std::string ini = pindor_test::read_file(site.path("run.ini"));
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = ini;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(site.path("edited.ini")) << text;
  };
  const struct {
    std::vector<pindor::parameter_setting> settings;
    const char* from;  // an edit of run.ini, into edited.ini
    const char* to;
    std::string explanation;
  } cases[] = {
      {{{"site.lat", "141.8"}},
       "",
       "",
       "run.ini:38: site.lat is 141.8; it must be from -90 to 90\n"},
      // The reader refuses the texture, read after the soil depth that is
      // wrong as well (a guess at the block's first wrong value named the
      // depth).
      {{{"site.soil_depth", "0"}, {"site.sand", "-10"}, {"site.silt", "60"}, {"site.clay", "50"}},
       "",
       "",
       "run.ini:34: site.sand is -10; it must be from 0 to 100\n"},
      {{{"epc.leaflitr_cn", "20"}},
       "",
       "",
       "enf.epc:20: epc.leaflitr_cn is 20, below epc.leaf_cn 45 (line 19); it must not be below "
       "it\n"},
      {{}, "\n0.0008 ", "\nabc ", "edited.ini:40: site.ndep holds \"abc\", not a finite number\n"},
      {{},
       "\nSITE ",
       "\nSITES ",
       "edited.ini:32: line 32 holds \"SITES\" where the keyword SITE is expected\n"},
  };
  for (const auto& c : cases) {
    const bool edit = *c.from != '\0';
    if (edit)
      edited(c.from, c.to);
    pindor::run_inputs in;
    ASSERT_EQ(pindor::read_inputs(edit ? "edited.ini" : "run.ini", c.settings, site.dir.path(), in),
              "");
    const pindor::run_result r = run_quietly(in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.warnings, c.explanation) << r.messages;
  }
}
