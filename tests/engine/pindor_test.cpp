#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "engine.h"
#include "engine/loop_outputs.h"
#include "engine/output_files.h"
#include "engine/stand_fixture.h"
#include "test_support.h"

using pindor_test::LoopRun;
using pindor_test::OutFile;
using pindor_test::Outputs;
using pindor_test::run_captured;
using pindor_test::TempDir;

using pindor_test::evergreen_stand;

namespace {

LoopRun run_loop(const simin& in, simout& out) {
  return run_captured(pindor, in, out);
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
// once it inlines them into code that uses new and delete. GCC names
// AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define PINDOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINDOR_UNDER_ASAN 1
#endif
#endif
#if !defined(PINDOR_UNDER_ASAN)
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
  pindor_test::Captured cap;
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
    const int status = pindor(cap.sink, in, out);
    counting = false;
    ASSERT_EQ(status, 0);
    count[i] = allocations;
  }
  EXPECT_GT(count[0], 0);  // the phenological calendar, at least
  EXPECT_EQ(count[1], count[0]);
}
