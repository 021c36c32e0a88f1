#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/output_files.h"
#include "engine/stand_fixture.h"
#include "pindor_routines.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

using pindor_test::evergreen_stand;

namespace {

// Output files of one loop run in a temporary directory.
struct Outputs {
  TempDir dir;
  OutFile dayout{dir, "t.dayout"};
  OutFile monavgout{dir, "t.monavgout"};
  OutFile annavgout{dir, "t.annavgout"};
  OutFile annout{dir, "t.annout"};
  OutFile anntext{dir, "t_ann.txt"};
  simout out;
  Outputs() {
    out.dayout = dayout.f;
    out.monavgout = monavgout.f;
    out.annavgout = annavgout.f;
    out.annout = annout.f;
    out.anntext = anntext.f;
  }
  std::string text() {
    anntext.close();
    return pindor_test::read_file(anntext.f.name);
  }
};

struct LoopRun {
  int status;
  std::string stdout_text;
};

LoopRun run_loop(const simin& in, simout& out) {
  testing::internal::CaptureStdout();
  const int status = pindor(in, out);
  return {status, testing::internal::GetCapturedStdout()};
}

// Daily codes: tmax, soil water, projected LAI, daily NPP, soil carbon,
// daily litterfall; annual codes: the same soil water, LAI and soil carbon,
// total carbon, cumulative NPP.
const int kDayCodes[] = {1, 20, 509, 620, 638, 640};
const int kAnnCodes[] = {20, 509, 638, 639, 628};

void all_outputs_on(control& ctrl) {
  ctrl.dodaily = ctrl.domonavg = ctrl.doannavg = ctrl.doannual = 1;
  ctrl.ndayout = 6;
  ctrl.daycodes = kDayCodes;
  ctrl.nannout = 5;
  ctrl.anncodes = kAnnCodes;
}

}  // namespace

TEST(Pindor, MetYearsCycleThreeOverSevenWithResetMessagesAndYearLines) {
  simin in = evergreen_stand(3, 7);
  in.ctrl.onscreen = 1;
  in.ctrl.write_restart = 1;
  all_outputs_on(in.ctrl);
  Outputs o;
  const LoopRun r = run_loop(in, o.out);
  ASSERT_EQ(r.status, 0) << r.stdout_text;
  EXPECT_EQ(r.stdout_text,
            "Year:   2000\nYear:   2001\nYear:   2002\n"
            "Resetting met data for cyclic input\n"
            "Year:   2003\nYear:   2004\nYear:   2005\n"
            "Resetting met data for cyclic input\n"
            "Year:   2006\n");
  EXPECT_EQ(o.out.restart.metyr, 1);
  const std::vector<float> day = o.dayout.floats();
  ASSERT_EQ(day.size(), 7u * 365 * 6);
  const int expected_metyr[7] = {0, 1, 2, 0, 1, 2, 0};
  for (int y = 0; y < 7; ++y) {
    const double tmax = in.metarr.tmax[expected_metyr[y] * 365];
    EXPECT_EQ(day[static_cast<std::size_t>(y) * 365 * 6], static_cast<float>(tmax)) << y;
  }
}

TEST(Pindor, OnscreenOffPrintsNothing) {
  simin in = evergreen_stand(1, 3);
  Outputs o;
  const LoopRun r = run_loop(in, o.out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_EQ(o.text().size(), 3u * 77);  // three lines of 6 + 7 x 10 characters
}

TEST(Pindor, OutputRecordsAreCountedAndAveragedAsSpecified) {
  simin in = evergreen_stand(2, 2);
  all_outputs_on(in.ctrl);
  Outputs o;
  ASSERT_EQ(run_loop(in, o.out).status, 0);
  const std::vector<float> day = o.dayout.floats();
  const std::vector<float> mon = o.monavgout.floats();
  const std::vector<float> annavg = o.annavgout.floats();
  const std::vector<float> ann = o.annout.floats();
  const std::size_t n = 6;
  ASSERT_EQ(day.size(), 2 * 365 * n);
  ASSERT_EQ(mon.size(), 2 * 12 * n);
  ASSERT_EQ(annavg.size(), 2 * n);
  ASSERT_EQ(ann.size(), 2 * 5u);
  const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int y = 0; y < 2; ++y) {
    int d0 = y * 365;
    for (int m = 0; m < 12; ++m) {
      for (std::size_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int d = d0; d < d0 + month_days[m]; ++d) sum += day[d * n + i];
        EXPECT_EQ(mon[(y * 12 + m) * n + i], sum / month_days[m]) << y << " " << m << " " << i;
      }
      d0 += month_days[m];
    }
    for (std::size_t i = 0; i < n; ++i) {
      float sum = 0.0f;
      for (int d = y * 365; d < (y + 1) * 365; ++d) sum += day[d * n + i];
      EXPECT_EQ(annavg[y * n + i], static_cast<float>(sum * 0.0027397260273972603));
    }
    // The annual record holds the values after the year's last day.
    const std::size_t last = (static_cast<std::size_t>(y) * 365 + 364) * n;
    EXPECT_EQ(ann[y * 5 + 0], day[last + 1]);  // soil water
    EXPECT_EQ(ann[y * 5 + 1], day[last + 2]);  // LAI
    EXPECT_EQ(ann[y * 5 + 2], day[last + 4]);  // soil carbon
  }
  // Code 628, the running NPP sum, is the sum of the daily NPP (code 620).
  double cum = 0.0;
  for (int d = 0; d < 2 * 365; ++d) cum += day[d * n + 3];
  EXPECT_NEAR(ann[5 + 4], cum, 1e-5);
}

TEST(Pindor, OnlyTheAnnualTextFileWhenTheBinaryOutputsAreOff) {
  simin in = evergreen_stand(1, 2);
  Outputs o;
  ASSERT_EQ(run_loop(in, o.out).status, 0);
  EXPECT_TRUE(o.dayout.floats().empty());
  EXPECT_TRUE(o.monavgout.floats().empty());
  EXPECT_TRUE(o.annavgout.floats().empty());
  EXPECT_TRUE(o.annout.floats().empty());
  const std::string text = o.text();
  EXPECT_EQ(text.substr(0, 6), "  2000");
  EXPECT_EQ(text.substr(77, 6), "  2001");
}

TEST(Pindor, ZeroYearsSucceedsAndFillsTheRestartRecordFromTheInitialState) {
  simin in = evergreen_stand(3, 0);
  in.ctrl.write_restart = 1;
  all_outputs_on(in.ctrl);
  Outputs o;
  const LoopRun r = run_loop(in, o.out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_EQ(o.out.restart.metyr, 0);
  EXPECT_EQ(o.out.restart.soil4c, 6.0);
  EXPECT_EQ(o.out.restart.leafc_transfer, 0.2 * 0.28);  // from firstday
  EXPECT_TRUE(o.dayout.floats().empty());
  EXPECT_EQ(o.text(), "");
}

TEST(Pindor, FailureOnAGivenDayEndsTheRunAndKeepsEarlierOutputs) {
  simin in = evergreen_stand(3, 5);
  all_outputs_on(in.ctrl);
  in.ctrl.write_restart = 1;
  // Day 40 of the third simulated year: met year 2, met day 770. Rain that is
  // not a number makes the water balance of that day not finite.
  in.metarr.prcp[2 * 365 + 40] = std::numeric_limits<double>::quiet_NaN();
  Outputs o;
  const LoopRun r = run_loop(in, o.out);
  EXPECT_EQ(r.status, 1);
  const std::string tail =
      "Exiting...\n"
      "Error in check_water_balance() from pindor()\n"
      "770\n"
      "ERROR at year 2\n"
      "ERROR at yday 40\n";
  ASSERT_GE(r.stdout_text.size(), tail.size());
  EXPECT_EQ(r.stdout_text.substr(r.stdout_text.size() - tail.size()), tail);
  EXPECT_EQ(r.stdout_text.rfind("FATAL ERRROR: Water balance error:\n", 0), 0u);
  EXPECT_EQ(o.dayout.floats().size(), (2u * 365 + 40) * 6);   // every earlier day
  EXPECT_EQ(o.monavgout.floats().size(), (2u * 12 + 1) * 6);  // January of year 2 is complete
  EXPECT_EQ(o.annavgout.floats().size(), 2u * 6);
  EXPECT_EQ(o.annout.floats().size(), 2u * 5);
  const std::string text = o.text();
  ASSERT_EQ(text.size(), 3u * 77);  // the failed year still has its line
  EXPECT_EQ(text.substr(2 * 77, 6), "  2002");
  EXPECT_EQ(o.out.restart.metyr, 0);  // not filled
}

TEST(Pindor, RestartChainContinuesTheMetCycleAndThePools) {
  simin first = evergreen_stand(3, 3);
  first.ctrl.write_restart = 1;
  Outputs o1;
  ASSERT_EQ(run_loop(first, o1.out).status, 0);
  EXPECT_EQ(o1.out.restart.metyr, 3);

  simin second = evergreen_stand(3, 1);
  second.restart = o1.out.restart;
  second.ctrl.read_restart = 1;
  second.ctrl.keep_metyr = 1;
  second.ctrl.onscreen = 1;
  second.ctrl.write_restart = 1;
  second.cs.soil4c = 999.0;  // overwritten by the record
  Outputs o2;
  const LoopRun r = run_loop(second, o2.out);
  ASSERT_EQ(r.status, 0) << r.stdout_text;
  EXPECT_EQ(r.stdout_text, "Resetting met data for cyclic input\nYear:   2000\n");
  EXPECT_EQ(o2.out.restart.metyr, 1);
  EXPECT_LT(std::fabs(o2.out.restart.soil4c - o1.out.restart.soil4c), 0.1);

  // The same four years in one run end in exactly the same pools.
  simin whole = evergreen_stand(3, 4);
  whole.ctrl.write_restart = 1;
  Outputs o3;
  ASSERT_EQ(run_loop(whole, o3.out).status, 0);
  EXPECT_EQ(std::memcmp(&o3.out.restart, &o2.out.restart, 576), 0);
}

TEST(Pindor, HundredYearsKeepEveryBalanceWithPlausibleMagnitudes) {
  // An evergreen needleleaf stand on warm-temperate weather with 1104 mm of
  // rain a year: after 100 years a canopy of about 3.4 m2 m-2 of leaf area,
  // NPP near 460 gC m-2 yr-1, evapotranspiration close to the rainfall and
  // about 9 kgC m-2 in the soil (32 in the whole stand), with every balance
  // check passing daily.
  simin in = evergreen_stand(3, 100);
  in.ctrl.doannual = 1;
  in.ctrl.nannout = 5;
  in.ctrl.anncodes = kAnnCodes;
  Outputs o;
  const LoopRun r = run_loop(in, o.out);
  ASSERT_EQ(r.status, 0) << r.stdout_text.substr(0, 2000);
  const std::string text = o.text();
  ASSERT_EQ(text.size(), 100u * 77);
  const std::string last = text.substr(99 * 77, 77);
  double year, prcp, tavg, lai, et, of, npp, nbp;
  ASSERT_EQ(std::sscanf(last.c_str(), "%lf%lf%lf%lf%lf%lf%lf%lf", &year, &prcp, &tavg, &lai, &et,
                        &of, &npp, &nbp),
            8);
  EXPECT_EQ(year, 2099);
  EXPECT_EQ(prcp, 110.4);  // 92 rain days of 12 mm, shown in cm
  EXPECT_GT(lai, 1.0);
  EXPECT_LT(lai, 8.0);
  EXPECT_GT(npp, 200.0);
  EXPECT_LT(npp, 1200.0);
  EXPECT_GT(et, 500.0);
  EXPECT_LE(et + of, 1104.0 + 200.0);  // no more water out than in, give or take storage
  const std::vector<float> ann = o.annout.floats();
  ASSERT_EQ(ann.size(), 100u * 5);
  const float soilc = ann[99 * 5 + 2], totalc = ann[99 * 5 + 3];
  EXPECT_GT(soilc, 2.0f);
  EXPECT_LT(soilc, 50.0f);
  EXPECT_GT(totalc, soilc);
}

TEST(Pindor, AnnualRatesRunOnTheLastLitterfallDayOnly) {
  // Evergreen litterfall increments are renewed by the annual rates, which run
  // exactly on the days whose remaining litterfall days are 1.
  simin in = evergreen_stand(1, 3);
  const int codes[] = {482, 500};
  in.ctrl.dodaily = 1;
  in.ctrl.ndayout = 2;
  in.ctrl.daycodes = codes;
  Outputs o;
  ASSERT_EQ(run_loop(in, o.out).status, 0);
  const std::vector<float> day = o.dayout.floats();
  ASSERT_EQ(day.size(), 3u * 365 * 2);
  int renewals = 0;
  for (std::size_t d = 1; d < 3 * 365; ++d) {
    if (day[d * 2 + 1] != day[(d - 1) * 2 + 1]) {
      ++renewals;
      EXPECT_EQ(day[d * 2], 1.0f) << d;
    }
  }
  EXPECT_GE(renewals, 2);
}

TEST(Pindor, SnowDaysSkipBareSoilEvaporationAndWarmTheSoilTowardTheMean) {
  // A cold site: on a day that starts with snow the days-since-rain counter
  // keeps its value and the soil temperature closes 0.83 of its gap to the
  // mean air temperature of the met record, 0.2 on a day without snow.
  simin in = evergreen_stand(1, 2, 0.0);
  const int codes[] = {21, 508, 6, 3};  // snowpack, dsr, tsoil, tavg
  in.ctrl.dodaily = 1;
  in.ctrl.ndayout = 4;
  in.ctrl.daycodes = codes;
  double tair_avg = 0.0;
  for (double t : in.metarr.tavg) tair_avg += t;
  tair_avg /= 365;
  Outputs o;
  ASSERT_EQ(run_loop(in, o.out).status, 0);
  const std::vector<float> day = o.dayout.floats();
  ASSERT_EQ(day.size(), 2u * 365 * 4);
  int snow_days = 0, bare_days = 0;
  for (std::size_t d = 1; d < 2 * 365; ++d) {
    const bool snow_at_start = day[(d - 1) * 4] != 0.0f;
    const double tavg = in.metarr.tavg[d % 365];  // the fixture's running mean is tavg itself
    const double f = snow_at_start ? 0.83 : 0.2;
    EXPECT_FLOAT_EQ(day[d * 4 + 2], static_cast<float>(tavg + f * (tair_avg - tavg))) << d;
    if (snow_at_start) {
      ++snow_days;
      EXPECT_EQ(day[d * 4 + 1], day[(d - 1) * 4 + 1]) << d;
    } else {
      ++bare_days;
    }
  }
  EXPECT_GT(snow_days, 30);
  EXPECT_GT(bare_days, 30);
}

TEST(Pindor, AnnualCo2ChangesOnTheFirstDayOfEachYear) {
  simin in = evergreen_stand(1, 3);
  in.co2.varco2 = 1;
  in.co2.co2ppm_array = {300.0, 350.5, 410.25};
  const int codes[] = {18};
  in.ctrl.dodaily = 1;
  in.ctrl.ndayout = 1;
  in.ctrl.daycodes = codes;
  Outputs o;
  ASSERT_EQ(run_loop(in, o.out).status, 0);
  const std::vector<float> day = o.dayout.floats();
  ASSERT_EQ(day.size(), 3u * 365);
  for (std::size_t d = 0; d < day.size(); ++d)
    ASSERT_EQ(day[d], static_cast<float>(in.co2.co2ppm_array[d / 365])) << d;
}

TEST(Pindor, FailuresBeforeTheFirstDayAndAtAYearEndNameTheirYearAndDay) {
  struct Case {
    const char* name;
    void (*spoil)(simin&);
    const char* tail;
  };
  const Case cases[] = {
      {"met record of no years", [](simin& in) { in.ctrl.metyears = 0; },
       "Error: the met record holds 0 years, at least 1 is needed\n"
       "Error in call to check_run_inputs() from pindor()\n"
       "ERROR at year -1\nERROR at yday -1\n"},
      {"restart met year past the met record",
       [](simin& in) {
         in.ctrl.read_restart = 1;
         in.ctrl.keep_metyr = 1;
         in.restart.metyr = 4;
       },
       "Error: restart record met year 4 is outside 0 to 3 (met years of this run)\n"
       "Error in call to restart_input() from pindor()\n"
       "ERROR at year -1\nERROR at yday -1\n"},
  };
  for (const Case& c : cases) {
    simin in = evergreen_stand(3, 2);
    c.spoil(in);
    Outputs o;
    const LoopRun r = run_loop(in, o.out);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.stdout_text, c.tail) << c.name;
    EXPECT_EQ(o.text(), "") << c.name;
  }

  // An annual record that cannot be written fails at the end of the first
  // year, after that year's annual text line.
  simin in = evergreen_stand(3, 2);
  all_outputs_on(in.ctrl);
  Outputs o;
  OutFile unwritable = OutFile::unwritable(o.dir, "ro.annout");
  o.out.annout = unwritable.f;
  const LoopRun r = run_loop(in, o.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.stdout_text, "Error writing to " + unwritable.f.name +
                               ": simyear = 0, simday = 365\nERROR at year 0\nERROR at yday 364\n");
  EXPECT_EQ(o.text().size(), 77u);
  EXPECT_EQ(o.dayout.floats().size(), 365u * 6);
}

namespace {
// Heap allocations made by this test binary while counting is on.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Counting replaces the global allocation functions of the test binary, except
// under AddressSanitizer, whose own ones check that every delete matches its
// new. The replacements pair malloc with free; the compiler cannot see that
// once it inlines them into code that uses new and delete.
#if !defined(__SANITIZE_ADDRESS__)
#define PINDOR_COUNTS_ALLOCATIONS 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting)
    ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
#endif

TEST(Pindor, TheDaysAllocateNothing) {
  // One year or ten: the loop's setup allocates the same, the days nothing.
#if !defined(PINDOR_COUNTS_ALLOCATIONS)
  GTEST_SKIP() << "allocations are counted in the build without AddressSanitizer";
#endif
  long count[2] = {0, 0};
  const int years[2] = {1, 10};
  for (int i = 0; i < 2; ++i) {
    const simin in = evergreen_stand(1, years[i]);
    simout out;
    allocations = 0;
    counting = true;
    const int status = pindor(in, out);
    counting = false;
    ASSERT_EQ(status, 0);
    count[i] = allocations;
  }
  EXPECT_GT(count[0], 0);  // the phenological calendar, at least
  EXPECT_EQ(count[1], count[0]);
}

// ---------------------------------------------------------------------------
// The real program on the bundled examples, in a temporary directory.
// ---------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// Every run prints the sum of the fine-root litter fractions it read.
const std::string kEpcSumLine = "sum 1.0000000000\n";

// A copy of the bundled examples whose init file a test edits by block and
// line before running the program on it.
class ExampleRun {
 public:
  explicit ExampleRun(const std::string& ini_name) {
    const fs::path examples = PINDOR_EXAMPLES;
    for (const char* sub : {"epc", "met", "co2"})
      fs::copy(examples / sub, dir_.path() / sub, fs::copy_options::recursive);
    fs::create_directory(dir_.path() / "outputs");
    std::istringstream in(pindor_test::read_file((examples / ini_name).string()));
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    prefix_ = word_after("OUTPUT_CONTROL", 1);
  }

  // Replaces the value at the start of line offset of the block opened by
  // keyword (offset 1 is the line after the keyword).
  void set(const std::string& keyword, int offset, const std::string& value) {
    std::string& line = lines_.at(block(keyword) + offset);
    line = value + "  " + line.substr(std::min(line.find_first_of(" \t"), line.size()));
  }
  // Replaces both code lists.
  void outputs(const std::vector<int>& daycodes, const std::vector<int>& anncodes) {
    const std::size_t from = block("DAILY_OUTPUT");
    const std::size_t to = block("END_INIT");
    std::vector<std::string> codes = {"DAILY_OUTPUT", std::to_string(daycodes.size())};
    for (int c : daycodes) codes.push_back(std::to_string(c));
    codes.push_back("ANNUAL_OUTPUT");
    codes.push_back(std::to_string(anncodes.size()));
    for (int c : anncodes) codes.push_back(std::to_string(c));
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from),
                 lines_.begin() + static_cast<std::ptrdiff_t>(to));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(from), codes.begin(), codes.end());
  }
  std::string write(const std::string& name, const std::string& content) const {
    return dir_.write(name, content);
  }
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

  pindor_test::RunResult run(const std::string& ini = "run.ini") const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    dir_.write(ini, text);
    return pindor_test::run_pindor(ini, dir_.path().string());
  }
  // An output file of the run, by its suffix (".dayout", "_ann.txt", ...).
  std::string output(const std::string& suffix) const {
    return pindor_test::read_file(path(prefix_ + suffix));
  }
  std::vector<float> floats(const std::string& suffix) const {
    const std::string bytes = output(suffix);
    std::vector<float> v(bytes.size() / sizeof(float));
    if (!v.empty())
      std::memcpy(v.data(), bytes.data(), v.size() * sizeof(float));
    return v;
  }
  // The data lines of the annual text file (after its ten header lines).
  std::vector<std::string> annual_lines() const {
    std::istringstream in(output("_ann.txt"));
    std::vector<std::string> lines;
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (++n > 10)
        lines.push_back(line);
    return lines;
  }

 private:
  std::size_t block(const std::string& keyword) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].rfind(keyword, 0) == 0)
        return i;
    ADD_FAILURE() << "no block " << keyword;
    return 0;
  }
  std::string word_after(const std::string& keyword, int offset) const {
    std::istringstream line(lines_.at(block(keyword) + offset));
    std::string word;
    line >> word;
    return word;
  }

  TempDir dir_;
  std::vector<std::string> lines_;
  std::string prefix_;
};

// The seven columns of one annual text line after the year.
struct AnnualLine {
  int year = 0;
  double prcp = 0, tavg = 0, maxlai = 0, et = 0, of = 0, npp = 0, nbp = 0;
};
AnnualLine parse(const std::string& line) {
  AnnualLine a;
  EXPECT_EQ(line.size(), 76u) << line;
  EXPECT_EQ(std::sscanf(line.c_str(), "%6d%lf%lf%lf%lf%lf%lf%lf", &a.year, &a.prcp, &a.tavg,
                        &a.maxlai, &a.et, &a.of, &a.npp, &a.nbp),
            8)
      << line;
  for (std::size_t col = 6; col + 10 <= line.size(); col += 10)
    EXPECT_EQ(line[col + 8], '.') << line;  // "%10.1lf": one decimal
  return a;
}

// The "Year" and cyclic-reset lines of a run of simyears from firstyear on a
// met record of metyears, starting at met year 0.
std::string year_lines(int firstyear, int simyears, int metyears) {
  std::string s;
  for (int y = 0; y < simyears; ++y) {
    if (y > 0 && y % metyears == 0)
      s += "Resetting met data for cyclic input\n";
    char line[32];
    std::snprintf(line, sizeof line, "Year: %6d\n", firstyear + y);
    s += line;
  }
  return s;
}

// The value of year y of a rising annual series, as an annual file holds it.
std::string annual_value(double first, double step, int y) {
  char value[32];
  std::snprintf(value, sizeof value, "%.7f", first + step * y);
  return value;
}

// "year value" lines of a rising annual series, for the CO2 and N-deposition files.
std::string annual_file(int firstyear, int years, double first, double step) {
  std::string s;
  for (int y = 0; y < years; ++y)
    s += std::to_string(firstyear + y) + " " + annual_value(first, step, y) + "\n";
  return s;
}

}  // namespace

TEST(PindorProgram, EvergreenExampleRunsACenturyWithEveryOutput) {
  // Evergreen needleleaf forest at Oak Ridge on 11 cycled met years: after
  // 100 years a projected LAI of about 4.2, NPP about 550 gC m-2 yr-1 and
  // ET about 1220 mm of 1309 mm of rain; the run ends with status 0, so the
  // three balance checks passed on every one of the 36500 days.
  ExampleRun ex("enf_oakridge.ini");
  const pindor_test::RunResult r = ex.run();
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
  EXPECT_EQ(r.output, kEpcSumLine + year_lines(1925, 100, 11));

  const std::size_t nd = 8, na = 5;  // the example's daily and annual codes
  const std::vector<float> day = ex.floats(".dayout");
  const std::vector<float> mon = ex.floats(".monavgout");
  const std::vector<float> annavg = ex.floats(".annavgout");
  const std::vector<float> ann = ex.floats(".annout");
  ASSERT_EQ(day.size(), 100 * 365 * nd);
  ASSERT_EQ(mon.size(), 100 * 12 * nd);
  ASSERT_EQ(annavg.size(), 100 * nd);
  ASSERT_EQ(ann.size(), 100 * na);
  const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (std::size_t y = 0; y < 100; ++y) {
    std::size_t d0 = y * 365;
    for (std::size_t m = 0; m < 12; ++m) {
      for (std::size_t i = 0; i < nd; ++i) {
        float sum = 0.0f;
        for (std::size_t d = d0; d < d0 + month_days[m]; ++d) sum += day[d * nd + i];
        ASSERT_EQ(mon[(y * 12 + m) * nd + i], sum / month_days[m]) << y << " " << m << " " << i;
      }
      d0 += month_days[m];
    }
    float maxlai = 0.0f;
    for (std::size_t i = 0; i < nd; ++i) {
      float sum = 0.0f;
      for (std::size_t d = y * 365; d < (y + 1) * 365; ++d) sum += day[d * nd + i];
      ASSERT_EQ(annavg[y * nd + i], static_cast<float>(sum * 0.0027397260273972603));
    }
    for (std::size_t d = y * 365; d < (y + 1) * 365; ++d)
      maxlai = std::max(maxlai, day[d * nd + 1]);
    EXPECT_EQ(ann[y * na + 4], maxlai) << y;  // code 545, the year's largest code 509
    const float parts =
        ann[y * na + 2] + ann[y * na + 1] + ann[y * na + 0];  // soil, litter, plants
    EXPECT_NEAR(ann[y * na + 3], parts, 1e-6 * parts) << y;
  }

  const std::vector<std::string> lines = ex.annual_lines();
  ASSERT_EQ(lines.size(), 100u);
  for (std::size_t y = 0; y < 100; ++y) EXPECT_EQ(parse(lines[y]).year, 1925 + static_cast<int>(y));
  const AnnualLine last = parse(lines[99]);
  EXPECT_GT(last.maxlai, 2.0);
  EXPECT_LT(last.maxlai, 8.0);
  EXPECT_GT(last.npp, 200.0);
  EXPECT_LT(last.npp, 1200.0);
  EXPECT_LT(last.et + last.of, last.prcp * 10.0 + 300.0);  // PRCP is in cm, ET and OF in mm
  const float soilc = ann[99 * na + 2];
  EXPECT_GT(soilc, 2.0f);
  EXPECT_LT(soilc, 60.0f);
}

TEST(PindorProgram, DeciduousForestWithModelledPhenologyIsLeaflessEveryWinter) {
  // Deciduous broadleaf forest at Oak Ridge, leaf-on and leaf-off days from
  // the weather: each year after the first has a leafless winter and a
  // summer canopy of about 4 to 5 m2 m-2; NPP is about 680 gC m-2 yr-1 in
  // the last year.
  ExampleRun ex("dbf_oakridge.ini");
  ex.outputs({509, 640}, {638});
  const pindor_test::RunResult r = ex.run();
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
  const std::vector<float> day = ex.floats(".dayout");
  ASSERT_EQ(day.size(), 100u * 365 * 2);
  for (std::size_t y = 1; y < 100; ++y) {
    float lo = 1e9f, hi = 0.0f;
    for (std::size_t d = y * 365; d < (y + 1) * 365; ++d) {
      lo = std::min(lo, day[d * 2]);
      hi = std::max(hi, day[d * 2]);
    }
    EXPECT_LT(lo, 0.05f) << y;
    EXPECT_GT(hi, 2.0f) << y;
    EXPECT_LT(hi, 10.0f) << y;
  }
  const AnnualLine last = parse(ex.annual_lines().at(99));
  EXPECT_GT(last.npp, 200.0);
  EXPECT_LT(last.npp, 1500.0);
}

TEST(PindorProgram, SouthernGrasslandWithAnnualCo2AndNitrogenDeposition) {
  // C3 grassland at Hamilton, Victoria (37.6 S) for 100 years, with annual
  // CO2 rising from 300 to 419 ppm and N deposition ramped from 0.0002 to
  // 0.00219 kgN m-2 yr-1: by the last year a herbaceous canopy of about
  // 6.5 m2 m-2 and NPP about 810 gC m-2 yr-1, every balance closed.
  ExampleRun ex("c3grass_hamilton.ini");
  ex.set("TIME_DEFINE", 2, "100");
  ex.set("TIME_DEFINE", 3, "1925");
  ex.write("co2/rising.txt", annual_file(1925, 100, 300.0, 1.2));
  ex.set("CO2_CONTROL", 1, "1");
  ex.set("CO2_CONTROL", 3, "co2/rising.txt");
  ex.write("ndep.txt", annual_file(1925, 100, 0.0002, 0.0000201));
  ex.set("RAMP_NDEP", 1, "1");
  ex.set("RAMP_NDEP", 4, "ndep.txt");
  ex.outputs({18, 406, 509}, {509});
  const pindor_test::RunResult r = ex.run();
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
  const std::vector<float> day = ex.floats(".dayout");
  ASSERT_EQ(day.size(), 100u * 365 * 3);
  for (int y = 0; y < 100; y += 33) {
    const double co2 = std::stod(annual_value(300.0, 1.2, y));
    const double ndep = std::stod(annual_value(0.0002, 0.0000201, y));
    for (std::size_t d = y * 365u; d < (y + 1) * 365u; d += 73) {
      EXPECT_EQ(day[d * 3], static_cast<float>(co2)) << y;
      EXPECT_EQ(day[d * 3 + 1], static_cast<float>(ndep * 0.0027397260273972603)) << y;
    }
  }
  const AnnualLine last = parse(ex.annual_lines().at(99));
  EXPECT_GT(last.maxlai, 0.5);
  EXPECT_LT(last.maxlai, 10.0);
  EXPECT_GT(last.npp, 50.0);
  EXPECT_LT(last.npp, 1500.0);
}

TEST(PindorProgram, ClimateChangeScalarsShiftTemperatureAndRain) {
  // The evergreen example, 100 years, 1.5 deg C warmer in both extremes with
  // 80 % of the rain, 10 % more VPD and 5 % more shortwave: every year's mean
  // temperature is 1.5 deg C above the neutral run's and its rain 0.8 times;
  // the last year's NPP is about 520 gC m-2 yr-1 with a LAI of 4.
  ExampleRun neutral("enf_oakridge.ini");
  ASSERT_EQ(neutral.run().status, 0);
  ExampleRun warm("enf_oakridge.ini");
  warm.set("CLIM_CHANGE", 1, "1.5");
  warm.set("CLIM_CHANGE", 2, "1.5");
  warm.set("CLIM_CHANGE", 3, "0.8");
  warm.set("CLIM_CHANGE", 4, "1.1");
  warm.set("CLIM_CHANGE", 5, "1.05");
  const pindor_test::RunResult r = warm.run();
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
  const std::vector<std::string> a = neutral.annual_lines(), b = warm.annual_lines();
  ASSERT_EQ(a.size(), 100u);
  ASSERT_EQ(b.size(), 100u);
  for (std::size_t y = 0; y < 100; ++y) {
    const AnnualLine n = parse(a[y]), w = parse(b[y]);
    EXPECT_NEAR(w.tavg - n.tavg, 1.5, 0.1 + 1e-9) << y;
    EXPECT_NEAR(w.prcp, 0.8 * n.prcp, 0.1 + 1e-9) << y;
  }
  const AnnualLine last = parse(b[99]);
  EXPECT_GT(last.npp, 100.0);
  EXPECT_LT(last.npp, 1500.0);
}

TEST(PindorProgram, ThreeMetYearsCycleOverSevenAndTheRestartCarriesTheMetYear) {
  ExampleRun ex("c3grass_hamilton.ini");
  ex.set("TIME_DEFINE", 1, "3");
  ex.set("TIME_DEFINE", 2, "7");
  ex.set("TIME_DEFINE", 3, "2020");
  ex.set("CO2_CONTROL", 1, "0");
  ex.set("RESTART", 2, "1");
  ex.set("RESTART", 5, "chain.rst");
  ex.outputs({1}, {20});
  pindor_test::RunResult r = ex.run();
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kEpcSumLine + year_lines(2020, 7, 3));
  // The first maximum temperature of each simulated year is that of met
  // years 0, 1, 2, 0, 1, 2, 0 (met file rows 0, 365, 730).
  const std::vector<float> day = ex.floats(".dayout");
  ASSERT_EQ(day.size(), 7u * 365);
  const float first_tmax[3] = {26.5f, day[365], day[730]};
  const int metyr[7] = {0, 1, 2, 0, 1, 2, 0};
  EXPECT_EQ(day[0], 26.5f);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(day[y * 365], first_tmax[metyr[y]]) << y;
  EXPECT_NE(day[365], day[730]);
  const std::string record = pindor_test::read_file(ex.path("chain.rst"));
  ASSERT_EQ(record.size(), 584u);
  int stored = -1;
  std::memcpy(&stored, record.data() + 576, sizeof stored);
  EXPECT_EQ(stored, 1);

  // A one-year run from that record, keeping its met year, begins in met year 1.
  ex.set("RESTART", 1, "1");
  ex.set("RESTART", 2, "0");
  ex.set("RESTART", 3, "1");
  ex.set("RESTART", 4, "chain.rst");
  ex.set("TIME_DEFINE", 2, "1");
  r = ex.run();
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kEpcSumLine + "Year:   2020\n");
  const std::vector<float> cont = ex.floats(".dayout");
  ASSERT_EQ(cont.size(), 365u);
  EXPECT_EQ(cont[0], first_tmax[1]);
}

TEST(PindorProgram, OnscreenOffPrintsNothingButTheEpcSum) {
  ExampleRun ex("c3grass_hamilton.ini");
  ex.set("OUTPUT_CONTROL", 6, "0");
  const pindor_test::RunResult r = ex.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kEpcSumLine);
  EXPECT_EQ(ex.annual_lines().size(), 50u);
}

TEST(PindorProgram, FailureOnAGivenDayReportsItAndKeepsEveryEarlierOutput) {
  // A negative shortwave flux on day 40 of met year 2 (the third simulated
  // year) makes the canopy radiation fail on that day.
  ExampleRun clean("enf_oakridge.ini");
  ASSERT_EQ(clean.run().status, 0);

  ExampleRun ex("enf_oakridge.ini");
  std::istringstream met(pindor_test::read_file(ex.path("met/oakridge_2000_2010.mtc")));
  std::string text;
  int row = 0;
  for (std::string line; std::getline(met, line); ++row) {
    if (row == 4 + 2 * 365 + 40) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      ASSERT_EQ(f.size(), 9u);
      ASSERT_EQ(f[0] + " " + f[1], "2002 41");
      f[7] = "-300.0";
      line.clear();
      for (const std::string& w : f) line += w + " ";
    }
    text += line + "\n";
  }
  ex.write("met/oakridge_2000_2010.mtc", text);
  const pindor_test::RunResult r = ex.run();
  EXPECT_EQ(r.status, 1);
  const std::string tail =
      "Error in radtrans() from pindor()\n"
      "ERROR at year 2\n"
      "ERROR at yday 40\n"
      "Error in call to pindor()\n";
  ASSERT_GE(r.output.size(), tail.size()) << r.output;
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail) << r.output;
  EXPECT_NE(r.output.find("Year:   1927\nFATAL ERROR: negative swabs_plaishade"), std::string::npos)
      << r.output;

  // Every record before the failing day is there, byte for byte as in the
  // clean run; the failed year still has its annual text line.
  const std::size_t record = 8 * sizeof(float);
  const std::string day = ex.output(".dayout"), clean_day = clean.output(".dayout");
  EXPECT_EQ(day.size(), (2 * 365 + 40) * record);
  EXPECT_EQ(day, clean_day.substr(0, day.size()));
  EXPECT_EQ(ex.output(".monavgout").size(), (2 * 12 + 1) * record);
  EXPECT_EQ(ex.output(".annavgout").size(), 2 * record);
  EXPECT_EQ(ex.output(".annout").size(), 2 * 5 * sizeof(float));
  const std::vector<std::string> lines = ex.annual_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], clean.annual_lines()[0]);
  EXPECT_EQ(parse(lines[2]).year, 1927);
}

TEST(PindorProgram, ZeroSimulatedYearsSucceedWithOnlyTheHeaders) {
  ExampleRun ex("enf_oakridge.ini");
  ex.set("TIME_DEFINE", 2, "0");
  const pindor_test::RunResult r = ex.run();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kEpcSumLine);
  EXPECT_TRUE(ex.output(".dayout").empty());
  EXPECT_TRUE(ex.output(".annout").empty());
  EXPECT_TRUE(ex.annual_lines().empty());
}

TEST(PindorProgram, LitterfallAndCumulativeNppCodes) {
  // Code 640 is the day's litterfall carbon, code 628 the run's NPP so far.
  ExampleRun ex("enf_oakridge.ini");
  ex.set("TIME_DEFINE", 2, "3");
  ex.outputs({620, 640}, {628, 640});
  ASSERT_EQ(ex.run().status, 0);
  const std::vector<float> day = ex.floats(".dayout");
  const std::vector<float> ann = ex.floats(".annout");
  ASSERT_EQ(day.size(), 3u * 365 * 2);
  ASSERT_EQ(ann.size(), 3u * 2);
  double npp = 0.0;
  int litterfall_days = 0;
  for (std::size_t d = 0; d < 3 * 365; ++d) {
    npp += day[d * 2];
    EXPECT_GE(day[d * 2 + 1], 0.0f);
    if (day[d * 2 + 1] > 0.0f)
      ++litterfall_days;
    if (d % 365 == 364) {
      EXPECT_NEAR(ann[(d / 365) * 2], npp, 1e-4 * std::fabs(npp) + 1e-7) << d;
      EXPECT_EQ(ann[(d / 365) * 2 + 1], day[d * 2 + 1]) << d;
    }
  }
  EXPECT_GT(litterfall_days, 300);  // evergreen: litter falls every day
}
