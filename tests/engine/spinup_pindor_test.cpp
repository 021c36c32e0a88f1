#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine.h"
#include "engine/loop_outputs.h"
#include "engine/stand_fixture.h"

using pindor_test::evergreen_stand;
using pindor_test::LoopRun;
using pindor_test::OutFile;
using pindor_test::Outputs;
using pindor_test::run_captured;

namespace {

LoopRun run_spinup(const simin& in, simout& out) {
  return run_captured(spinup_pindor, in, out);
}

// A spinup of the evergreen stand on one met year (blocks of 100 years).
simin spinup_stand(int maxspinyears) {
  simin in = evergreen_stand(1, 0);
  in.ctrl.spinup = 1;
  in.ctrl.maxspinyears = maxspinyears;
  return in;
}

const int kAnnCodes[] = {311, 638, 639, 18};  // ndep_src, soilc, totalc, co2

// A stand with neither plants nor soil organic matter: its soil carbon stays
// 0, a change below any tolerance.
simin bare_soil(int maxspinyears) {
  simin in = spinup_stand(maxspinyears);
  in.cinit = cinit{};
  in.cs = cstate{};
  in.ns = nstate{};
  return in;
}

std::string year_lines(int years) {
  std::string out;
  char line[32];
  for (int y = 0; y < years; ++y) {
    std::snprintf(line, sizeof line, "Year: %6d\n", y);
    out += line;
  }
  return out;
}

}  // namespace

TEST(SpinupPindor, OneCycleSuppliesNitrogenInItsFirstBlockAndMeasuresTheOtherTwo) {
  // A maximum of one year still runs the whole cycle of three 100-year blocks.
  simin in = spinup_stand(1);
  in.ctrl.onscreen = 1;
  in.ctrl.write_restart = 1;
  in.ctrl.doannual = 1;
  in.ctrl.nannout = 4;
  in.ctrl.anncodes = kAnnCodes;
  const int day_codes[] = {639};  // totalc
  in.ctrl.dodaily = 1;
  in.ctrl.ndayout = 1;
  in.ctrl.daycodes = day_codes;
  Outputs o;
  const LoopRun r = run_spinup(in, o.out);
  ASSERT_EQ(r.status, 0) << r.stdout_text;
  // "Year" lines count the spinup years from 0, with no met reset messages.
  EXPECT_EQ(r.stdout_text, year_lines(300));
  EXPECT_EQ(o.out.spinup_years, 300);
  EXPECT_EQ(o.out.restart.metyr, 1);  // advanced past the last year
  EXPECT_EQ(o.text(), "");            // no annual text lines

  // The N deposition total grows by the site's 0.0008 kgN m-2 a year, and by
  // the supplement as well in the first block, once the stand runs short of
  // mineral N. Every day passed the N balance check with it.
  const std::vector<float> ann = o.annout.floats();
  ASSERT_EQ(ann.size(), 300u * 4);
  double largest_block0 = 0.0;
  for (int y = 1; y < 300; ++y) {
    const double rise = ann[4 * y] - ann[4 * (y - 1)];
    if (y < 100)
      largest_block0 = std::max(largest_block0, rise);
    else
      EXPECT_NEAR(rise, 0.0008, 1e-6) << y;
  }
  EXPECT_GT(largest_block0, 0.0018);

  // The residual trend: the mean daily total carbon of the third block minus
  // that of the second, per year.
  const std::vector<float> days = o.dayout.floats();
  ASSERT_EQ(days.size(), 300u * 365);
  double sum1 = 0.0, sum2 = 0.0;
  for (size_t d = 100 * 365; d < 200 * 365; ++d) sum1 += days[d];
  for (size_t d = 200 * 365; d < 300 * 365; ++d) sum2 += days[d];
  EXPECT_NEAR(o.out.spinup_resid_trend, (sum2 / 36500 - sum1 / 36500) / 100, 1e-6);
  EXPECT_GT(o.out.spinup_resid_trend, 0.0005);  // still far from steady
  // Stopped at the maximum, with the soil carbon trend of its one test.
  EXPECT_EQ(o.out.spinup_steady, 0);
  EXPECT_GT(std::fabs(o.out.spinup_soilc_trend), kSpinupTolerance);
}

TEST(SpinupPindor, ASteadyStandStopsAtTheSecondPassOrAtTheMaximum) {
  const struct {
    int maxspinyears;
    int years;
  } cases[] = {{6000, 600}, {301, 600}, {300, 300}, {-5, 300}};
  for (const auto& c : cases) {
    Outputs o;
    const LoopRun r = run_spinup(bare_soil(c.maxspinyears), o.out);
    ASSERT_EQ(r.status, 0) << r.stdout_text;
    EXPECT_EQ(r.stdout_text, "");
    EXPECT_EQ(o.out.spinup_years, c.years) << c.maxspinyears;
    EXPECT_EQ(o.out.spinup_resid_trend, 0.0);
    // Confirmed by a second pass, or stopped at the maximum after one.
    EXPECT_EQ(o.out.spinup_steady, c.years == 600 ? 1 : 0) << c.maxspinyears;
    EXPECT_EQ(o.out.spinup_soilc_trend, 0.0);
  }
}

TEST(SpinupPindor, EveryBlockRepeatsTheFirstAnnualCo2Values) {
  simin in = spinup_stand(1);
  in.co2.varco2 = 1;
  for (int y = 0; y < 100; ++y) in.co2.co2ppm_array.push_back(300.0 + y);
  in.ctrl.doannual = 1;
  in.ctrl.nannout = 4;
  in.ctrl.anncodes = kAnnCodes;
  Outputs o;
  ASSERT_EQ(run_spinup(in, o.out).status, 0);
  const std::vector<float> ann = o.annout.floats();
  ASSERT_EQ(ann.size(), 300u * 4);
  for (int y = 0; y < 300; ++y) EXPECT_EQ(ann[4 * y + 3], 300.0f + y % 100) << y;
}

TEST(SpinupPindor, FailuresNameTheYearWithinTheBlock) {
  // Too few annual CO2 values for a block: refused before the first day.
  simin in = spinup_stand(1);
  in.co2.varco2 = 1;
  in.co2.co2ppm_array.assign(99, 370.0);
  Outputs o;
  LoopRun r = run_spinup(in, o.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.stdout_text,
            "Error: a spinup with variable CO2 needs 100 annual CO2 values (one per year of its "
            "100-year blocks), but only 99 were read: set simyears in TIME_DEFINE to at least "
            "100\n"
            "Error in call to check_run_inputs() from pindor()\n"
            "ERROR at year -1\nERROR at yday -1\n");

  // An annual record that cannot be written fails at the end of the first year.
  in = spinup_stand(1);
  in.ctrl.doannual = 1;
  in.ctrl.nannout = 4;
  in.ctrl.anncodes = kAnnCodes;
  in.ctrl.write_restart = 1;
  Outputs o2;
  OutFile unwritable = OutFile::unwritable(o2.dir, "ro.annout");
  o2.out.annout = unwritable.f;
  r = run_spinup(in, o2.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.stdout_text, "Error writing to " + unwritable.f.name +
                               ": simyear = 0, simday = 365\nERROR at year 0\nERROR at yday 364\n");
  EXPECT_EQ(o2.out.spinup_years, 1);
  EXPECT_EQ(o2.out.restart.metyr, 0);  // not filled
}

TEST(SpinupPindor, AFailureInALaterBlockNamesTheYearAndDayWithinThatBlock) {
  // An output file with room for a given number of records: the first record
  // past them, in the second 100-year block, stores nothing.
  const struct Case {
    bool daily;
    std::size_t records;  // that fit
    const char* tail;
  } cases[] = {
      {false, 150, ": simyear = 50, simday = 365\nERROR at year 50\nERROR at yday 364\n"},
      {true, 150 * 365 + 40, ": simyear = 50, simday = 40\nERROR at year 50\nERROR at yday 40\n"},
  };
  for (const Case& c : cases) {
    simin in = spinup_stand(1);
    in.ctrl.write_restart = 1;
    in.ctrl.dodaily = c.daily ? 1 : 0;
    in.ctrl.ndayout = 1;
    in.ctrl.doannual = c.daily ? 0 : 1;
    in.ctrl.nannout = 1;
    in.ctrl.daycodes = kAnnCodes + 2;  // totalc
    in.ctrl.anncodes = kAnnCodes + 2;
    // One byte more for the terminator the memory stream keeps after its text.
    std::vector<char> room(c.records * sizeof(float) + 1);
    file full{"full.out", fmemopen(room.data(), room.size(), "w")};
    ASSERT_NE(full.ptr, nullptr);
    std::setvbuf(full.ptr, nullptr, _IONBF, 0);
    Outputs o;
    (c.daily ? o.out.dayout : o.out.annout) = full;
    const LoopRun r = run_spinup(in, o.out);
    std::fclose(full.ptr);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.stdout_text, std::string("Error writing to full.out") + c.tail);
    EXPECT_EQ(o.out.spinup_years, 151);
    EXPECT_EQ(o.out.restart.metyr, 0);  // not filled
  }
}

namespace {

LoopRun run_semi_analytic(const simin& in, simout& out) {
  return run_captured(
      [](message_sink& msg, const simin& i, simout& o) {
        return spinup_pindor(msg, i, o, spinup_method::semi_analytic);
      },
      in, out);
}

double soil_carbon(const restart_data& r) {
  return r.soil1c + r.soil2c + r.soil3c + r.soil4c;
}

}  // namespace

TEST(SpinupPindor, TheSemiAnalyticSpinupEndsAtAStateTheStoppingRuleAccepts) {
  simin in = spinup_stand(6000);
  in.ctrl.onscreen = 1;
  in.ctrl.write_restart = 1;
  const int day_codes[] = {638};  // soilc
  in.ctrl.dodaily = 1;
  in.ctrl.ndayout = 1;
  in.ctrl.daycodes = day_codes;
  Outputs o;
  const LoopRun r = run_semi_analytic(in, o.out);
  ASSERT_EQ(r.status, 0) << r.stdout_text;
  EXPECT_EQ(o.out.spinup_fallback, nullptr);
  EXPECT_GE(o.out.spinup_passes, 2);
  EXPECT_EQ(o.out.spinup_pass_years, 5 * o.out.spinup_passes);  // one met year, 5-year passes
  // The passes, then cycles of three 100-year blocks until a test confirms
  // the steady state; the "Year" lines count them all.
  EXPECT_EQ((o.out.spinup_years - o.out.spinup_pass_years) % 300, 0);
  EXPECT_EQ(r.stdout_text, year_lines(o.out.spinup_years));
  EXPECT_EQ(o.out.spinup_steady, 1);

  // The stopping rule, from the daily soil carbon written: the mean of the
  // last block less that of the one before, per year, within the tolerance.
  const std::vector<float> soilc = o.dayout.floats();
  ASSERT_EQ(soilc.size(), static_cast<std::size_t>(o.out.spinup_years) * 365);
  double sum1 = 0.0, sum2 = 0.0;
  const std::size_t end = soilc.size();
  for (std::size_t d = end - 200 * 365; d < end - 100 * 365; ++d) sum1 += soilc[d];
  for (std::size_t d = end - 100 * 365; d < end; ++d) sum2 += soilc[d];
  const double trend = (sum2 / 36500 - sum1 / 36500) / 100;
  EXPECT_LT(std::fabs(trend), kSpinupTolerance);
  EXPECT_NEAR(o.out.spinup_soilc_trend, trend, 1e-6);

  // In fewer years than the specified spinup, to nearly its end state.
  Outputs specified;
  ASSERT_EQ(run_spinup(in, specified.out).status, 0);
  EXPECT_LT(o.out.spinup_years, specified.out.spinup_years);
  EXPECT_NEAR(soil_carbon(o.out.restart) / soil_carbon(specified.out.restart), 1.0, 0.01);
}

TEST(SpinupPindor, ASteadyStateThatCannotBeSolvedLeavesTheSpecifiedLoopToGoOn) {
  // Soil carbon and no plants: the soil pools lose carbon and gain none, so
  // the first pass finds no steady state and the block loop goes on from
  // the stand as it is, its first block supplemented, and stops by its own
  // rule (here at the maximum, after one cycle).
  simin in = spinup_stand(1);
  in.cinit = cinit{};
  in.cs = cstate{};
  in.ns = nstate{};
  in.cs.soil3c = 2.0;
  in.cs.soil4c = 5.0;
  in.ns.soil3n = 0.2;
  in.ns.soil4n = 0.5;
  in.ctrl.write_restart = 1;
  Outputs o;
  const LoopRun r = run_semi_analytic(in, o.out);
  ASSERT_EQ(r.status, 0) << r.stdout_text;
  ASSERT_NE(o.out.spinup_fallback, nullptr);
  EXPECT_EQ(std::string(o.out.spinup_fallback), "a slow pool with a loss and no input");
  EXPECT_EQ(o.out.spinup_passes, 0);
  EXPECT_EQ(o.out.spinup_pass_years, 5);
  EXPECT_EQ(o.out.spinup_years, 5 + 300);
  EXPECT_EQ(o.out.spinup_steady, 0);
  EXPECT_GT(std::fabs(o.out.spinup_soilc_trend), kSpinupTolerance);
  // The pools went on decaying from where the pass left them.
  EXPECT_GT(o.out.restart.soil4c, 0.0);
  EXPECT_LT(o.out.restart.soil4c, 5.0);
}
