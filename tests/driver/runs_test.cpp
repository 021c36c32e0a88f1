// Whole runs of the pindor program: the bundled examples and the driver
// fixtures run for a century with the binary outputs read back, the record
// layout of every output file, the met cycle, and a run that fails on a
// given day. A run that ends with status 0 has passed the water, carbon and
// nitrogen balance checks on every day.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/site.h"
#include "pindor_output_table.h"
#include "pindor_records.h"
#include "test_support.h"

using pindor_test::kEpcSumLine;
using pindor_test::read_file;
using pindor_test::Site;

namespace {

constexpr int kDays = 365;
constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Codes the runs read back.
constexpr int kCodePrcp = 0, kCodeTmax = 1, kCodeTmin = 2, kCodeVpd = 7, kCodeSwavgfd = 8,
              kCodeCo2 = 18, kCodeSoilwater = 20, kCodeNdepSrc = 311,
              kCodeLeafLitfallIncrement = 500, kCodeProjLai = 509, kCodeMaxLai = 545,
              kCodeNpp = 620, kCodeCumNpp = 628, kCodeVegc = 636, kCodeLitrc = 637,
              kCodeSoilc = 638, kCodeTotalc = 639, kCodeLitfallc = 640;

// The annual codes of the bundled examples, and so of every long run here.
const std::vector<int> kExampleAnnCodes = {kCodeVegc, kCodeLitrc, kCodeSoilc, kCodeTotalc,
                                           kCodeMaxLai};
constexpr int kAnnVegc = 0, kAnnSoilc = 2;

Site example(const std::string& ini) {
  return Site(PINDOR_EXAMPLES, {"epc", "met", "co2", ini.c_str()}, ini, "outputs");
}

// A site of the driver fixtures on the three met years of met_3yr.mtc.
struct ThreeMetYears : Site {
  explicit ThreeMetYears(int simyears)
      : Site(pindor_test::kDriverFixtures, {"met_3yr.mtc", "enf.epc"}, "run.ini", "out") {
    set("meteorology input filename", "met_3yr.mtc");
    set("(int) number of meteorological data years", "3");
    set("(int) number of simulation years", std::to_string(simyears));
  }
};

// The on-screen lines of a run of years years from first_year cycling
// metyears met years from the first.
std::string progress_lines(int first_year, int years, int metyears) {
  std::string out = kEpcSumLine;
  char line[32];
  for (int y = 0; y < years; ++y) {
    if (y > 0 && y % metyears == 0)
      out += "Resetting met data for cyclic input\n";
    std::snprintf(line, sizeof line, "Year: %6d\n", first_year + y);
    out += line;
  }
  return out;
}

// One day of a met file: year yday tmax tmin tday prcp vpd swavgfd dayl.
using MetDay = std::array<double, 9>;
enum { kMetTmax = 2, kMetTmin = 3, kMetPrcp = 5, kMetVpd = 6, kMetSwavgfd = 7 };

std::vector<MetDay> read_met(const std::string& path) {
  std::istringstream in(read_file(path));
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  std::vector<MetDay> days;
  MetDay d;
  while (in >> d[0] >> d[1] >> d[2] >> d[3] >> d[4] >> d[5] >> d[6] >> d[7] >> d[8])
    days.push_back(d);
  return days;
}

// One data line of the annual text file.
struct AnnualLine {
  int year = 0;
  std::array<double, 7> v{};  // PRCP, Tavg, max LAI, ET, OF, NPP, NBP
};
enum { kTxtPrcp, kTxtTavg, kTxtMaxLai, kTxtEt, kTxtOf, kTxtNpp, kTxtNbp };

// The data lines after the header, each checked to be a 6-character year
// and seven 10-character fields with one decimal.
std::vector<AnnualLine> annual_lines(const std::string& text) {
  const std::string header = pindor_test::kAnnualTextHeader;
  EXPECT_EQ(text.substr(0, header.size()), header);
  std::vector<AnnualLine> lines;
  std::istringstream in(text.substr(std::min(header.size(), text.size())));
  std::string s;
  char field[32];
  while (std::getline(in, s)) {
    EXPECT_EQ(s.size(), 76u) << s;
    if (s.size() != 76u)
      break;
    AnnualLine l;
    l.year = std::stoi(s.substr(0, 6));
    std::snprintf(field, sizeof field, "%6d", l.year);
    EXPECT_EQ(s.substr(0, 6), field);
    for (int k = 0; k < 7; ++k) {
      const std::string f = s.substr(6 + 10 * k, 10);
      l.v[k] = std::stod(f);
      std::snprintf(field, sizeof field, "%10.1f", l.v[k]);
      EXPECT_EQ(f, field) << s;
    }
    lines.push_back(l);
  }
  return lines;
}

// Every output file holds exactly the records of years years: 365 daily,
// 12 monthly, one annual-average and one annual record a year, and one line
// a year of the annual text file.
void expect_record_counts(const Site& site, const std::string& prefix, int years, int ndayout,
                          int nannout) {
  namespace fs = std::filesystem;
  const auto size = [&](const char* suffix) { return fs::file_size(site.path(prefix + suffix)); };
  const std::uintmax_t day_record = 4u * static_cast<std::uintmax_t>(ndayout);
  EXPECT_EQ(size(".dayout"), 365u * years * day_record);
  EXPECT_EQ(size(".monavgout"), 12u * years * day_record);
  EXPECT_EQ(size(".annavgout"), 1u * years * day_record);
  EXPECT_EQ(size(".annout"), 4u * years * nannout);
  EXPECT_EQ(annual_lines(site.contents(prefix + "_ann.txt")).size(), static_cast<size_t>(years));
}

// Runs the site and expects a complete run of years years that prints
// output, with every output file holding its records.
void expect_complete_run(Site& site, const std::string& prefix, int years, int ndayout, int nannout,
                         const std::string& output = kEpcSumLine) {
  const auto r = site.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, output);
  expect_record_counts(site, prefix, years, ndayout, nannout);
}

// Value i of record r of a file of n-float records.
float at(const std::vector<float>& f, int n, int r, int i) {
  return f[static_cast<size_t>(r) * n + i];
}

// Plausible magnitudes of a century-long run, for one vegetation type.
struct Plausible {
  double lai_lo, lai_hi;      // yearly maximum projected LAI, m2 m-2
  double npp_lo, npp_hi;      // mean NPP of the last 20 years, gC m-2 yr-1
  double soilc_lo, soilc_hi;  // soil carbon at every year end, kgC m-2
  double vegc_hi;             // vegetation carbon at every year end, kgC m-2
};

// Checks the text lines and the annual records of the example codes against
// the ranges, and the water of the text lines: over the whole run the
// precipitation leaves as evapotranspiration and outflow but for the change
// of soil water and snow, which stays within a few hundred mm.
void expect_plausible(const Site& site, const std::string& prefix, int years, const Plausible& p) {
  const auto lines = annual_lines(site.contents(prefix + "_ann.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(years));
  const auto ann = site.floats(prefix + ".annout");
  const int nann = static_cast<int>(kExampleAnnCodes.size());
  ASSERT_EQ(ann.size(), static_cast<size_t>(years) * nann);
  double npp = 0.0, water_in = 0.0, water_out = 0.0;
  for (int y = 0; y < years; ++y) {
    const AnnualLine& l = lines[y];
    EXPECT_GE(l.v[kTxtMaxLai], p.lai_lo) << l.year;
    EXPECT_LE(l.v[kTxtMaxLai], p.lai_hi) << l.year;
    EXPECT_NEAR(at(ann, nann, y, 4), l.v[kTxtMaxLai], 0.05 + 1e-6) << l.year;
    EXPECT_GE(at(ann, nann, y, kAnnSoilc), p.soilc_lo) << l.year;
    EXPECT_LE(at(ann, nann, y, kAnnSoilc), p.soilc_hi) << l.year;
    EXPECT_GT(at(ann, nann, y, kAnnVegc), 0.0f) << l.year;
    EXPECT_LE(at(ann, nann, y, kAnnVegc), p.vegc_hi) << l.year;
    if (y >= years - 20)
      npp += l.v[kTxtNpp] / 20;
    water_in += l.v[kTxtPrcp] * 10.0;
    water_out += l.v[kTxtEt] + l.v[kTxtOf];
  }
  EXPECT_GE(npp, p.npp_lo);
  EXPECT_LE(npp, p.npp_hi);
  EXPECT_NEAR(water_in, water_out, 500.0 + years * 0.5);
}

const std::vector<int> kExampleDayCodes = {20, 509, 623, 620, 621, 626, 43, 307};

}  // namespace

// Evergreen needleleaf forest at Oak Ridge, 100 years on 11 met years:
// maximum projected LAI 1 to 10 (the pine stand grows from the 1.6 of the
// init file's leaves to about 2.5; southern pine stands 2 to 5), NPP 300 to
// 1500 gC m-2 yr-1 (temperate conifers 400 to 1200), soil carbon 5 to 20
// kgC m-2 (about 8 at the start), vegetation carbon below 60 kgC m-2. The
// canopy keeps its leaves: the projected LAI never falls below 1 after the
// first year.
TEST(Runs, EvergreenForestExampleRunsACentury) {
  Site site = example("enf_oakridge.ini");
  expect_complete_run(site, "outputs/enf_oakridge", 100, 9, 5, progress_lines(1925, 100, 11));
  expect_plausible(site, "outputs/enf_oakridge", 100, {1.0, 10.0, 300.0, 1500.0, 5.0, 20.0, 60.0});
  const auto day = site.floats("outputs/enf_oakridge.dayout");
  float least_lai = 100.0f;
  for (int d = kDays; d < 100 * kDays; ++d) least_lai = std::min(least_lai, at(day, 9, d, 1));
  EXPECT_GE(least_lai, 1.0f);
}

// The bundled chain: the evergreen example spun up on its 11 met years
// (blocks of 99 years) to a steady state of soil carbon, then a transient run
// 1975-2024 with rising CO2 from the spinup's restart record. The spinup ends
// with a residual trend below 0.0005 kgC m-2 yr-1 after whole cycles of three
// blocks; the transient run starts from the steady soil carbon, above the
// 8.2 kgC m-2 of the init file's states, and its CO2 is the file's.
TEST(Runs, EvergreenExampleSpinsUpThenRunsTransientlyFromTheRestartRecord) {
  Site site(PINDOR_EXAMPLES,
            {"epc", "met", "co2", "enf_oakridge_spinup.ini", "enf_oakridge_transient.ini"},
            "enf_oakridge_spinup.ini", "outputs");
  const auto spinup = site.run();
  ASSERT_EQ(spinup.status, 0) << spinup.output;
  EXPECT_EQ(spinup.output, std::string(kEpcSumLine) +
                               "SPINUP: residual trend  = 0.000000\n"
                               "SPINUP: number of years = 1188\n");
  EXPECT_EQ(1188 % (3 * 99), 0);
  const auto spun = site.floats("outputs/enf_oakridge_spinup.annout");
  ASSERT_EQ(spun.size(), 1188u * 5);
  EXPECT_EQ(site.contents("outputs/enf_oakridge_spinup.rst").size(), 584u);

  const auto transient = pindor_test::run_pindor("enf_oakridge_transient.ini", site.path(""));
  ASSERT_EQ(transient.status, 0) << transient.output;
  EXPECT_EQ(transient.output, kEpcSumLine);
  const auto ann = site.floats("outputs/enf_oakridge_transient.annout");
  ASSERT_EQ(ann.size(), 50u * 5);
  const float steady_soilc = spun[1187 * 5 + kAnnSoilc];
  EXPECT_GT(steady_soilc, 9.0f);
  EXPECT_NEAR(ann[kAnnSoilc], steady_soilc, 0.05);
}

// Deciduous broadleaf forest with its leaf-on and leaf-off days modelled
// from the weather, 100 years: maximum projected LAI 2.5 to 9 (temperate
// deciduous forests 3 to 7), NPP 300 to 1500 gC m-2 yr-1, soil carbon 5 to
// 20 kgC m-2, vegetation carbon below 60 kgC m-2. Every year the trees are
// bare in mid-January and in leaf (LAI above 1.5) in mid-July.
TEST(Runs, DeciduousForestExampleLeafsOutAndDropsItsLeavesEveryYear) {
  Site site = example("dbf_oakridge.ini");
  expect_complete_run(site, "outputs/dbf_oakridge", 100, 8, 5, progress_lines(1925, 100, 11));
  expect_plausible(site, "outputs/dbf_oakridge", 100, {2.5, 9.0, 300.0, 1500.0, 5.0, 20.0, 60.0});
  const auto day = site.floats("outputs/dbf_oakridge.dayout");
  for (int y = 1; y < 100; ++y) {
    EXPECT_EQ(at(day, 8, y * kDays + 14, 1), 0.0f) << y;
    EXPECT_GT(at(day, 8, y * kDays + 195, 1), 1.5f) << y;
  }
}

// C3 pasture grass at Hamilton, Victoria (latitude -37.6), 100 years on 5
// met years with an annual CO2 file rising from 300 to 399 ppm: maximum
// projected LAI 0.5 to 8 (productive pastures 1 to 6), NPP 100 to 1200 gC
// m-2 yr-1, soil carbon 4 to 15 kgC m-2, and no wood: vegetation carbon
// below 1.5 kgC m-2. The CO2 of every day is the value of its year. The
// pasture is evergreen and stays green (LAI above 1) after its first year;
// in the southern hemisphere its phenological year starts in July, so the
// daily leaf litterfall of the coming year is set on day 182 (1 July), the
// last litterfall day, and on no other day.
TEST(Runs, SouthernHemisphereGrassWithAnnualCo2) {
  Site site = example("c3grass_hamilton.ini");
  constexpr int kYears = 100;
  std::string co2;
  for (int k = 0; k < kYears; ++k)
    co2 += std::to_string(1925 + k) + " " + std::to_string(300 + k) + ".25\n";
  site.write("co2/rising.txt", co2);
  site.set("(int) number of simulation years", std::to_string(kYears));
  site.set("(int) first year of simulation", "1925");
  site.set("(file) annual variable CO2 filename", "co2/rising.txt");
  site.set("(flag) for on-screen progress indicator", "0");
  std::vector<int> daily = kExampleDayCodes;
  daily.push_back(kCodeCo2);
  daily.push_back(kCodeLeafLitfallIncrement);
  site.set_codes(daily, kExampleAnnCodes);
  expect_complete_run(site, "outputs/c3grass_hamilton", kYears, 10, 5);
  expect_plausible(site, "outputs/c3grass_hamilton", kYears,
                   {0.5, 8.0, 100.0, 1200.0, 4.0, 15.0, 1.5});
  const auto day = site.floats("outputs/c3grass_hamilton.dayout");
  for (int y = 0; y < kYears; ++y) {
    for (int d = 0; d < kDays; ++d)
      ASSERT_EQ(at(day, 10, y * kDays + d, 8), static_cast<float>(300.25 + y)) << y << " " << d;
  }
  float least_lai = 100.0f;
  for (int d = kDays; d < kYears * kDays; ++d) least_lai = std::min(least_lai, at(day, 10, d, 1));
  EXPECT_GT(least_lai, 1.0f);
  for (int d = 1; d < kYears * kDays; ++d) {
    const bool set = at(day, 10, d, 9) != at(day, 10, d - 1, 9);
    ASSERT_EQ(set, d % kDays == 182) << d / kDays << " " << d % kDays;
  }
}

// The evergreen fixture site on its one met year, 100 years with an annual
// N-deposition file rising from 0.2 to 2.18 gN m-2 yr-1: the run-long
// deposition source at each year end is the sum of the values so far (each
// year's value comes in as 365 daily shares). Magnitudes as for the
// evergreen example, soil carbon 5 to 20 kgC m-2.
TEST(Runs, RampedNitrogenDepositionComesInYearByYear) {
  Site site;
  constexpr int kYears = 100;
  std::string ndep;
  std::vector<double> values;
  for (int k = 0; k < kYears; ++k) {
    values.push_back(0.0002 + 0.00002 * k);
    char line[64];
    std::snprintf(line, sizeof line, "%d %.5f\n", 1925 + k, values.back());
    ndep += line;
  }
  site.write("ndep.txt", ndep);
  site.set("(int) number of simulation years", std::to_string(kYears));
  site.set("(flag) do a ramped N-deposition run?", "1");
  site.set("(file) annual N-deposition filename", "ndep.txt");
  std::vector<int> annual = kExampleAnnCodes;
  annual.push_back(kCodeNdepSrc);
  site.set_codes(kExampleDayCodes, annual);
  expect_complete_run(site, "out/run", kYears, 8, 6);
  const auto ann = site.floats("out/run.annout");
  double sum = 0.0;
  for (int y = 0; y < kYears; ++y) {
    sum += values[y];
    EXPECT_NEAR(at(ann, 6, y, 5), sum, sum * 1e-6) << y;
  }
  site.set_codes(kExampleDayCodes, kExampleAnnCodes);
  ASSERT_EQ(site.run().status, 0);
  expect_plausible(site, "out/run", kYears, {2.0, 10.0, 300.0, 1500.0, 5.0, 20.0, 60.0});
}

// The deciduous example in a warmer, drier, brighter climate: Tmax +2.0 and
// Tmin +1.0 deg C, precipitation x 0.8, VPD x 1.2, shortwave x 0.9. The met
// values of every day are those of the met file changed by the scalars, and
// so are the annual precipitation and mean temperature of the text lines.
// Magnitudes as for the deciduous example (LAI 2 to 9, NPP 200 to 1500,
// soil carbon 5 to 20).
TEST(Runs, ClimateChangeScalarsChangeEveryMetDay) {
  Site site = example("dbf_oakridge.ini");
  site.set("(deg C) offset for Tmax", "2.0");
  site.set("(deg C) offset for Tmin", "1.0");
  site.set("(DIM) multiplier for Prcp", "0.8");
  site.set("(DIM) multiplier for VPD", "1.2");
  site.set("(DIM) multiplier for shortwave radiation", "0.9");
  site.set("(flag) for on-screen progress indicator", "0");
  const std::vector<int> daily = {kCodeTmax, kCodeTmin, kCodePrcp, kCodeVpd, kCodeSwavgfd};
  site.set_codes(daily, kExampleAnnCodes);
  expect_complete_run(site, "outputs/dbf_oakridge", 100, 5, 5);
  expect_plausible(site, "outputs/dbf_oakridge", 100, {2.0, 9.0, 200.0, 1500.0, 5.0, 20.0, 60.0});

  const auto met = read_met(site.path("met/oakridge_2000_2010.mtc"));
  ASSERT_GE(met.size(), 11u * kDays);
  const auto day = site.floats("outputs/dbf_oakridge.dayout");
  const auto lines = annual_lines(site.contents("outputs/dbf_oakridge_ann.txt"));
  ASSERT_EQ(lines.size(), 100u);
  for (int y = 0; y < 100; ++y) {
    double prcp = 0.0, tavg = 0.0;
    for (int d = 0; d < kDays; ++d) {
      const MetDay& m = met[(y % 11) * kDays + d];
      const int r = y * kDays + d;
      ASSERT_EQ(at(day, 5, r, 0), static_cast<float>(m[kMetTmax] + 2.0)) << y << " " << d;
      ASSERT_EQ(at(day, 5, r, 1), static_cast<float>(m[kMetTmin] + 1.0)) << y << " " << d;
      ASSERT_EQ(at(day, 5, r, 2), static_cast<float>(m[kMetPrcp] * 0.8 * 10.0)) << y << " " << d;
      ASSERT_EQ(at(day, 5, r, 3), static_cast<float>(m[kMetVpd] * 1.2)) << y << " " << d;
      ASSERT_EQ(at(day, 5, r, 4), static_cast<float>(m[kMetSwavgfd] * 0.9)) << y << " " << d;
      prcp += m[kMetPrcp] * 0.8;
      tavg += ((m[kMetTmin] + 1.0) + (m[kMetTmax] + 2.0)) * 0.5 / kDays;
    }
    EXPECT_NEAR(lines[y].v[kTxtPrcp], prcp, 0.05 + 1e-9) << y;
    EXPECT_NEAR(lines[y].v[kTxtTavg], tavg, 0.05 + 1e-9) << y;
  }
}

// Three years of the evergreen fixture site with every binary file: the
// daily records hold the selected values; each monthly record is the
// single-precision sum of its days divided by the month's length (February
// 28 days); the annual-average record is the single-precision sum of the
// year scaled by 1/365; the annual record holds the values of the year's
// last day. Code 628 (cumulative NPP) is the running sum of code 620 (daily
// NPP), code 640 (litterfall) the sum of the 26 mortality fluxes to litter
// and dead wood and the 8 litterfall fluxes, and the text lines agree.
TEST(Runs, OutputFilesHoldTheirRecordsAndAverages) {
  Site site;
  constexpr int kYears = 3;
  site.set("(int) number of simulation years", std::to_string(kYears));
  std::vector<int> daily = {kCodeTmax,   kCodeSoilwater, kCodeProjLai, kCodeNpp,
                            kCodeCumNpp, kCodeSoilc,     kCodeLitfallc};
  for (int c = 120; c <= 145; ++c) daily.push_back(c);  // mortality to litter and dead wood
  for (int c = 177; c <= 184; ++c) daily.push_back(c);  // leaf and fine-root litterfall
  const std::vector<int> annual = {kCodeSoilc, kCodeLitfallc, kCodeCumNpp, kCodeProjLai,
                                   kCodeSoilwater};
  site.set_codes(daily, annual);
  const auto r = site.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kEpcSumLine);
  const int n = static_cast<int>(daily.size());
  expect_record_counts(site, "out/run", kYears, n, 5);
  const auto day = site.floats("out/run.dayout");
  const auto mon = site.floats("out/run.monavgout");
  const auto avg = site.floats("out/run.annavgout");
  const auto ann = site.floats("out/run.annout");
  const auto lines = annual_lines(site.contents("out/run_ann.txt"));
  ASSERT_EQ(day.size(), static_cast<size_t>(kYears) * kDays * n);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kYears));

  const auto met = read_met(site.path("met_1yr.mtc"));
  ASSERT_EQ(met.size(), static_cast<size_t>(kDays));
  double cum_npp = 0.0, npp_size = 0.0, cum_npp_year_start = 0.0;
  for (int y = 0; y < kYears; ++y) {
    int d = y * kDays;
    for (int m = 0; m < 12; ++m) {
      for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < kDaysInMonth[m]; ++k) sum = sum + at(day, n, d + k, i);
        EXPECT_EQ(at(mon, n, y * 12 + m, i), sum / static_cast<float>(kDaysInMonth[m]))
            << y << " " << m << " " << i;
      }
      d += kDaysInMonth[m];
    }
    float year_max_lai = 0.0f, litterfall = 0.0f;
    for (int i = 0; i < n; ++i) {
      float sum = 0.0f;
      for (int k = 0; k < kDays; ++k) sum = sum + at(day, n, y * kDays + k, i);
      EXPECT_EQ(at(avg, n, y, i), static_cast<float>(sum * 0.0027397260273972603)) << y << i;
    }
    for (int k = 0; k < kDays; ++k) {
      const int rec = y * kDays + k;
      EXPECT_EQ(at(day, n, rec, 0), static_cast<float>(met[k][kMetTmax])) << rec;
      cum_npp += at(day, n, rec, 3);
      npp_size += std::fabs(at(day, n, rec, 3));
      EXPECT_NEAR(at(day, n, rec, 4), cum_npp, 1e-6 * npp_size + 1e-7 * std::fabs(cum_npp)) << rec;
      double fluxes = 0.0, fluxes_size = 0.0;
      for (int i = 7; i < n; ++i) {
        fluxes += at(day, n, rec, i);
        fluxes_size += std::fabs(at(day, n, rec, i));
      }
      EXPECT_NEAR(at(day, n, rec, 6), fluxes, 1e-6 * fluxes_size + 1e-12) << rec;
      year_max_lai = std::max(year_max_lai, at(day, n, rec, 2));
      litterfall += at(day, n, rec, 6);
    }
    EXPECT_GT(litterfall, 0.0f) << y;
    // The annual record: soil carbon, litterfall, cumulative NPP, LAI and
    // soil water as they were after day 364.
    const int last = y * kDays + kDays - 1;
    for (auto [a, i] : {std::pair{0, 5}, {1, 6}, {2, 4}, {3, 2}, {4, 1}})
      EXPECT_EQ(at(ann, 5, y, a), at(day, n, last, i)) << y << " " << a;
    EXPECT_EQ(lines[y].year, 1925 + y);
    EXPECT_NEAR(lines[y].v[kTxtMaxLai], year_max_lai, 0.05 + 1e-6) << y;
    const double year_npp = (at(day, n, last, 4) - cum_npp_year_start) * 1000.0;
    EXPECT_NEAR(lines[y].v[kTxtNpp], year_npp, 0.05 + 1e-3) << y;
    cum_npp_year_start = at(day, n, last, 4);
  }
}

// Three met years over seven simulated years: met years 0, 1, 2, 0, 1, 2,
// 0, with the reset message before the fourth and the seventh year; the
// restart record stores met year 1 to continue with. Without the on-screen
// switch only the line of the constants file is printed.
TEST(Runs, MetYearsCycleThreeOverSeven) {
  ThreeMetYears site(7);
  site.set("(flag) for on-screen progress indicator", "1");
  site.set("(flag) 1 = write restart file", "1");
  site.set_codes({kCodeTmax, kCodeTmin}, {kCodeSoilc});
  const auto r = site.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "sum 1.0000000000\n"
            "Year:   1925\n"
            "Year:   1926\n"
            "Year:   1927\n"
            "Resetting met data for cyclic input\n"
            "Year:   1928\n"
            "Year:   1929\n"
            "Year:   1930\n"
            "Resetting met data for cyclic input\n"
            "Year:   1931\n");
  const auto met = read_met(site.path("met_3yr.mtc"));
  ASSERT_EQ(met.size(), 3u * kDays);
  const auto day = site.floats("out/run.dayout");
  ASSERT_EQ(day.size(), 7u * kDays * 2);
  const int metyr[] = {0, 1, 2, 0, 1, 2, 0};
  for (int y = 0; y < 7; ++y) {
    for (int d = 0; d < kDays; ++d) {
      const MetDay& m = met[metyr[y] * kDays + d];
      ASSERT_EQ(at(day, 2, y * kDays + d, 0), static_cast<float>(m[kMetTmax])) << y << " " << d;
      ASSERT_EQ(at(day, 2, y * kDays + d, 1), static_cast<float>(m[kMetTmin])) << y << " " << d;
    }
  }
  const std::string restart = site.contents("out/run_out.rst");
  ASSERT_EQ(restart.size(), sizeof(restart_data));
  int stored_metyr = -1;
  std::memcpy(&stored_metyr, restart.data() + offsetof(restart_data, metyr), sizeof(int));
  EXPECT_EQ(stored_metyr, 1);

  site.set("(flag) for on-screen progress indicator", "0");
  const auto quiet = site.run();
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output, kEpcSumLine);
}

// No simulated years: the run succeeds and writes no record and no line.
TEST(Runs, ZeroYearsSucceedWithEmptyOutputs) {
  Site site;
  site.set("(int) number of simulation years", "0");
  const auto r = site.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kEpcSumLine);
  for (const char* name :
       {"out/run.dayout", "out/run.monavgout", "out/run.annavgout", "out/run.annout"})
    EXPECT_EQ(site.contents(name), "") << name;
  EXPECT_EQ(site.contents("out/run_ann.txt"), pindor_test::kAnnualTextHeader);
}

// A negative shortwave flux on day 100 of the third met year leaves a
// negative share for the shaded canopy: the run stops on day 100 of its
// third year. The radiation routine's two lines come first, then the loop's
// and the driver's; the annual text file keeps the two whole years and the
// third year's line summed over days 0 to 100; the binary files hold every
// record written before that day, the same as a run without the fault.
TEST(Runs, NegativeShortwaveStopsTheRunOnItsDay) {
  ThreeMetYears good(5);
  ASSERT_EQ(good.run().status, 0);

  ThreeMetYears site(5);
  std::string met = site.contents("met_3yr.mtc");
  // The 831st data line: day 101 (yday 100) of 2002, shortwave 8th column.
  size_t at_line = 0;
  for (int i = 0; i < 4 + 2 * kDays + 100; ++i) at_line = met.find('\n', at_line) + 1;
  const size_t end = met.find('\n', at_line);
  std::istringstream fields(met.substr(at_line, end - at_line));
  std::vector<std::string> f(9);
  for (auto& w : f) fields >> w;
  ASSERT_EQ(f[0] + " " + f[1], "2002 101");
  f[kMetSwavgfd] = "-10.0";
  std::string line;
  for (const auto& w : f) line += w + " ";
  met.replace(at_line, end - at_line, line);
  site.write("met_3yr.mtc", met);

  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  std::istringstream out(r.output);
  std::vector<std::string> printed;
  for (std::string l; std::getline(out, l);) printed.push_back(l);
  ASSERT_EQ(printed.size(), 7u) << r.output;
  EXPECT_EQ(printed[0], "sum 1.0000000000");
  EXPECT_EQ(printed[1].rfind("FATAL ERROR: negative swabs_plaishade (-", 0), 0u) << printed[1];
  EXPECT_EQ(printed[2].rfind("FATAL ERROR: negative parabs_plaishade (-", 0), 0u) << printed[2];
  EXPECT_EQ(printed[3], "Error in radtrans() from pindor()");
  EXPECT_EQ(printed[4], "ERROR at year 2");
  EXPECT_EQ(printed[5], "ERROR at yday 100");
  EXPECT_EQ(printed[6], "Error in call to pindor()");

  const auto lines = annual_lines(site.contents("out/run_ann.txt"));
  ASSERT_EQ(lines.size(), 3u);
  const auto whole = annual_lines(good.contents("out/run_ann.txt"));
  for (int y = 0; y < 2; ++y) EXPECT_EQ(lines[y].v, whole[y].v) << y;
  const auto days = read_met(good.path("met_3yr.mtc"));
  double prcp = 0.0;
  for (int d = 0; d <= 100; ++d) prcp += days[2 * kDays + d][kMetPrcp];
  EXPECT_EQ(lines[2].year, 1927);
  EXPECT_NEAR(lines[2].v[kTxtPrcp], prcp, 0.05 + 1e-9);

  // 8 daily codes, 5 annual codes; the failing day writes nothing.
  const struct {
    const char* name;
    size_t records, floats;
  } files[] = {{"out/run.dayout", 2 * kDays + 100, 8},
               {"out/run.monavgout", 2 * 12 + 3, 8},
               {"out/run.annavgout", 2, 8},
               {"out/run.annout", 2, 5}};
  for (const auto& file : files) {
    const std::string written = site.contents(file.name);
    EXPECT_EQ(written.size(), file.records * file.floats * 4) << file.name;
    EXPECT_EQ(written, good.contents(file.name).substr(0, written.size())) << file.name;
  }
}

// The annual binary file on a full device, with a record larger than any
// stream buffer so that the first annual record reaches the device: the run
// stops at the end of its first year, naming day 364. The year's text line
// is written and the daily-based files hold the whole year.
TEST(Runs, AnnualRecordThatCannotBeWrittenStopsTheRunAtTheYearEnd) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  Site site;
  site.set_codes(kExampleDayCodes, std::vector<int>(20000, kCodeSoilc));
  std::filesystem::create_symlink("/dev/full", site.path("out/run.annout"));
  const auto r = site.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "sum 1.0000000000\n"
            "Error writing to out/run.annout: simyear = 0, simday = 365\n"
            "ERROR at year 0\n"
            "ERROR at yday 364\n"
            "Error in call to pindor()\n");
  EXPECT_EQ(annual_lines(site.contents("out/run_ann.txt")).size(), 1u);
  EXPECT_EQ(site.contents("out/run.dayout").size(), 365u * 8 * 4);
  EXPECT_EQ(site.contents("out/run.monavgout").size(), 12u * 8 * 4);
  EXPECT_EQ(site.contents("out/run.annavgout").size(), 8u * 4);
}

// A run of seven years split in two by a restart file: three years that
// write it, then four that read it and keep its met year. The stored met
// year is 3, one past the last, so the second run begins with the reset
// message; it goes on with met years 0, 1, 2, 0 and gives, bit for bit, the
// daily water, carbon and nitrogen pools and the annual text lines of the
// last four years of the whole run.
TEST(Runs, RestartChainContinuesTheRunBitForBit) {
  std::vector<int> pools = {kCodeSoilwater, 21, 22, kCodeProjLai};
  for (int c = 50; c <= 79; ++c) pools.push_back(c);    // carbon pools
  for (int c = 280; c <= 309; ++c) pools.push_back(c);  // nitrogen pools
  const auto configure = [&](Site& site) {
    site.set_codes(pools, {kCodeSoilc});
    site.set("(flag) for on-screen progress indicator", "1");
  };
  ThreeMetYears whole(7);
  configure(whole);
  ASSERT_EQ(whole.run().status, 0);

  ThreeMetYears first(3);
  configure(first);
  first.set("(flag) 1 = write restart file", "1");
  ASSERT_EQ(first.run().status, 0);

  ThreeMetYears rest(4);
  configure(rest);
  rest.write("out/run_in.rst", first.contents("out/run_out.rst"));
  rest.set("(flag) 1 = read restart file", "1");
  rest.set("(flag) 1 = use restart metyear", "1");
  rest.set("(int) first year of simulation", "1928");
  const auto r = rest.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "sum 1.0000000000\n"
            "Resetting met data for cyclic input\n"
            "Year:   1928\n"
            "Year:   1929\n"
            "Year:   1930\n"
            "Resetting met data for cyclic input\n"
            "Year:   1931\n");
  const std::string days = whole.contents("out/run.dayout");
  const size_t three_years = 3u * kDays * pools.size() * 4;
  ASSERT_EQ(days.size(), 7u * kDays * pools.size() * 4);
  EXPECT_TRUE(days.substr(three_years) == rest.contents("out/run.dayout"));
  const std::string text = whole.contents("out/run_ann.txt");
  const std::string header = pindor_test::kAnnualTextHeader;
  const size_t line = 77;  // 76 characters and the line end
  EXPECT_EQ(header + text.substr(header.size() + 3 * line), rest.contents("out/run_ann.txt"));
}

namespace {

// The variables, by label, whose daily values differ between the last three
// years of a 5-year run and a 2 + 3-year chain through a restart file, each
// run set up by configure (and started from record when it is not empty).
// Every variable is written every day. The run totals of sources and sinks
// and the summary's running sums (named in restart_from_zero) must start
// again from 0 in the restarted run: on every day they hold the long run's
// value less the one it had when the record was written.
std::string differing_after_restart(const std::function<void(Site&, int years)>& configure,
                                    const std::string& record,
                                    const std::string& restart_from_zero) {
  std::vector<int> all;
  for (const output_var& v : output_vars) all.push_back(v.code);
  ThreeMetYears whole(5), first(2), rest(3);
  for (auto [site, years] : {std::pair<Site*, int>{&whole, 5}, {&first, 2}, {&rest, 3}}) {
    configure(*site, years);
    site->set_codes(all, {kCodeSoilc});
  }
  if (!record.empty()) {
    for (Site* site : {&whole, &first}) {
      site->write("out/run_in.rst", record);
      site->set("(flag) 1 = read restart file", "1");
      site->set("(flag) 1 = use restart metyear", "1");
    }
  }
  EXPECT_EQ(whole.run().status, 0);
  first.set("(flag) 1 = write restart file", "1");
  EXPECT_EQ(first.run().status, 0);
  rest.write("out/run_in.rst", first.contents("out/run_out.rst"));
  rest.set("(flag) 1 = read restart file", "1");
  rest.set("(flag) 1 = use restart metyear", "1");
  EXPECT_EQ(rest.run().status, 0);

  const std::vector<float> a = whole.floats("out/run.dayout");
  const std::vector<float> b = rest.floats("out/run.dayout");
  const size_t n = all.size();
  EXPECT_EQ(a.size(), 5u * kDays * n);
  EXPECT_EQ(b.size(), 3u * kDays * n);
  if (a.size() != 5u * kDays * n || b.size() != 3u * kDays * n)
    return "";
  const size_t restart_day = 2 * kDays;  // the first day of the restarted run
  std::string differing;
  for (size_t i = 0; i < n; ++i) {
    const std::string label = output_var_label(output_vars[i]);
    const bool from_zero = (" " + restart_from_zero).find(" " + label + " ") != std::string::npos;
    const float at_restart = a[(restart_day - 1) * n + i];
    bool differs = false;
    for (size_t day = 0; day < 3u * kDays; ++day) {
      const float whole_value = a[(restart_day + day) * n + i];
      const float rest_value = b[day * n + i];
      differs = differs || std::memcmp(&whole_value, &rest_value, sizeof(float)) != 0;
      // Each float rounds its double by at most half a unit of 2^-23.
      const double since = static_cast<double>(whole_value) - at_restart;
      const double tolerance =
          1.2e-7 * (std::fabs(whole_value) + std::fabs(at_restart) + std::fabs(rest_value));
      if (from_zero && !(std::fabs(rest_value - since) <= tolerance)) {
        ADD_FAILURE() << label << " on day " << day << " of the restarted run: " << rest_value
                      << ", while the long run gained " << since << " since the restart";
        break;
      }
    }
    if (differs)
      differing += label + " ";
  }
  return differing;
}

// In code order: the water, carbon and nitrogen totals, then the summary's
// running sums.
const std::string kRunTotals =
    "prcp_src outflow_snk soilevap_snk snowsubl_snk canopyevap_snk trans_snk psnsun_src "
    "psnshade_src leaf_mr_snk leaf_gr_snk froot_mr_snk froot_gr_snk livestem_mr_snk "
    "livestem_gr_snk deadstem_gr_snk livecroot_mr_snk livecroot_gr_snk deadcroot_gr_snk "
    "litr1_hr_snk litr2_hr_snk litr4_hr_snk soil1_hr_snk soil2_hr_snk soil3_hr_snk "
    "soil4_hr_snk cs_fire_snk nfix_src ndep_src nleached_snk nvol_snk ns_fire_snk ";
const std::string kRunningSums = "cum_npp cum_nep cum_nbp cum_gpp cum_mr cum_gr cum_hr cum_fire ";

}  // namespace

// Every output variable, day by day: runs of 2 + 3 years through a restart
// file against one run of 5 years, for the evergreen stand of the fixtures
// and for a deciduous stand. Only what the record does not carry may differ:
// the run totals of sources and sinks and the summary's running sums start
// again from 0, and a few variables that steps write only on some days keep,
// in the long run, a value from before the restart where the restarted run
// still has 0 (the deciduous stand restarts leafless in winter: the canopy
// conductances and multipliers of the last leafy day, and the photosynthesis
// inputs that are not cleared on leafless days).
TEST(Runs, RestartChainDiffersOnlyInRunTotalsAndValuesKeptFromEarlierDays) {
  // In code order, between the totals and the running sums.
  const std::string leafy_day =
      "gl_t_wv_sun gl_t_wv_shade m_tmin m_psi m_co2 m_vpd m_final_sun m_final_shade gl_bl gl_c "
      "gl_s_sun gl_s_shade gl_e_wv gl_sh gc_e_wv gc_sh psn_sun_pa psn_sun_co2 psn_sun_t "
      "psn_sun_flnr psn_sun_ppfd psn_sun_o2 psn_sun_ca psn_sun_gamma psn_sun_kc psn_sun_ko "
      "psn_sun_j psn_sun_av psn_sun_aj psn_shade_pa psn_shade_co2 psn_shade_t psn_shade_flnr "
      "psn_shade_ppfd psn_shade_o2 psn_shade_ca psn_shade_gamma psn_shade_kc psn_shade_ko "
      "psn_shade_j psn_shade_av psn_shade_aj ";
  struct Case {
    const char* stand;
    const char* epc;  // constants file of the fixtures, or of the examples
    std::string differing;
  } cases[] = {
      {"evergreen", "enf.epc", kRunTotals + kRunningSums},
      {"deciduous", PINDOR_EXAMPLES "/epc/dbf.epc", kRunTotals + leafy_day + kRunningSums},
  };
  for (const Case& c : cases) {
    const auto configure = [&](Site& site, int years) {
      site.set("(int) number of simulation years", std::to_string(years));
      site.set("forest constants", c.epc);
    };
    EXPECT_EQ(differing_after_restart(configure, "", kRunTotals + kRunningSums), c.differing)
        << c.stand;
  }
}

// The spinup -> transient chain. A spinup's restart record holds the state
// of its last day exactly: its 72 values are, as floats, the annual output
// of the last spinup year for the same variables. A transient run continued
// from that record through a restart of its own gives, day by day, the
// variables of one transient run from the record, but for the run totals and
// running sums, which start from 0 at each restart.
TEST(Runs, SpinupRecordHoldsItsLastDayAndTheTransientChainContinuesIt) {
  std::vector<int> record_codes;
  for (int c : {20, 21, 22}) record_codes.push_back(c);        // ws
  for (int c = 50; c <= 79; ++c) record_codes.push_back(c);    // cs
  for (int c = 280; c <= 309; ++c) record_codes.push_back(c);  // ns
  for (int c = 500; c <= 508; ++c) record_codes.push_back(c);  // epv
  ASSERT_EQ(record_codes.size() * sizeof(double), offsetof(restart_data, metyr));

  ThreeMetYears spinup(3);
  spinup.set("(flag) 1 = spinup simulation", "1");
  spinup.set("(int) maximum number of spinup years", "1");
  spinup.set("(flag) 1 = write restart file", "1");
  for (const char* flag :
       {"1 = write daily output", "1 = monthly avg of daily", "1 = annual avg of daily"})
    spinup.set(flag, "0");
  spinup.set_codes({}, record_codes);
  const auto r = spinup.run();
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string record = spinup.contents("out/run_out.rst");
  ASSERT_EQ(record.size(), sizeof(restart_data));
  const std::vector<float> ann = spinup.floats("out/run.annout");
  const size_t n = record_codes.size();
  ASSERT_EQ(ann.size() % n, 0u);
  ASSERT_GE(ann.size(), n);
  for (size_t i = 0; i < n; ++i) {
    double v;
    std::memcpy(&v, record.data() + i * sizeof(double), sizeof v);
    EXPECT_EQ(static_cast<float>(v), ann[ann.size() - n + i]) << "code " << record_codes[i];
  }

  const auto configure = [](Site& site, int years) {
    site.set("(int) number of simulation years", std::to_string(years));
  };
  EXPECT_EQ(differing_after_restart(configure, record, kRunTotals + kRunningSums),
            kRunTotals + kRunningSums);
}
