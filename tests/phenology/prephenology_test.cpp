#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "phenology.h"
#include "test_support.h"

namespace {

constexpr int kDays = 365;

using Season = std::pair<int, int>;  // onday, offday; -1, -1 for a year without growth
constexpr Season kNoSeason{-1, -1};

// A stand and its met record; every met value is a function of the met day.
struct Stand {
  control ctrl;
  epconst epc;
  siteconst sitec;
  metarr met;

  explicit Stand(int metyears) {
    ctrl.metyears = metyears;
    epc.transfer_pdays = 0.3;
    epc.litfall_pdays = 0.2;
    const std::size_t n = static_cast<std::size_t>(metyears) * kDays;
    met.tmax.assign(n, 20.0);
    met.tmin.assign(n, 10.0);
    met.prcp.assign(n, 0.0);
    met.dayl.assign(n, 43200.0);
    met.tavg.assign(n, 0.0);
    met.tavg_ra.assign(n, 0.0);
  }

  void fill(std::vector<double>& values, const std::function<double(int)>& of_day) const {
    for (std::size_t d = 0; d < values.size(); ++d) values[d] = of_day(static_cast<int>(d));
  }

  void user_days(int onday, int offday) {
    epc.phenology_flag = 0;
    epc.onday = onday;
    epc.offday = offday;
  }
};

struct Result {
  int status = -1;
  std::string out;
  phenarray cal;
};

Result run(const Stand& s) {
  Result r;
  pindor_test::Captured cap;
  r.status = prephenology(cap.sink, s.ctrl, s.epc, s.sitec, s.met, r.cal);
  r.out = cap.sink.messages;
  return r;
}

// The growing season of the 365 days of `counts` from `first`: the first day
// with growth and the offday it counts down to.
Season season(const std::vector<int>& counts, int first = 0) {
  for (int g = 0; g < kDays; ++g)
    if (counts[first + g] > 0)
      return {g, g + counts[first + g]};
  return kNoSeason;
}

// With one met year in the south both phenological years are the same; this
// puts their days back in phenological order (day g is met day g + 183, or
// g - 182 from day 182 on).
std::vector<int> southern_year(const std::vector<int>& counts) {
  std::vector<int> year(kDays);
  for (int g = 0; g < kDays; ++g) year[g] = counts[(g + 183) % kDays];
  return year;
}

// Every counter of the calendar on days [first, last] is 0.
void expect_zero(const phenarray& cal, int first, int last) {
  for (int d = first; d <= last; ++d) {
    ASSERT_EQ(cal.remdays_curgrowth[d], 0) << d;
    ASSERT_EQ(cal.remdays_transfer[d], 0) << d;
    ASSERT_EQ(cal.remdays_litfall[d], 0) << d;
    ASSERT_EQ(cal.predays_transfer[d], 0) << d;
    ASSERT_EQ(cal.predays_litfall[d], 0) << d;
  }
}

}  // namespace

TEST(Prephenology, EvergreenCountsDownEveryYearOfTheRecord) {
  for (const double lat : {45.0, 0.0, -30.0}) {
    Stand s(3);
    s.epc.evergreen = 1;
    s.epc.phenology_flag = 1;
    s.sitec.lat = lat;
    const Result r = run(s);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // A southern year starts on met day 183: met days 0 to 182 are its days 182 to 364.
    const int shift = lat < 0.0 ? 182 : 0;
    for (int d = 0; d < 3 * kDays; ++d) {
      const int g = (d + shift) % kDays;
      ASSERT_EQ(r.cal.remdays_curgrowth[d], kDays - g) << lat << " " << d;
      ASSERT_EQ(r.cal.remdays_transfer[d], kDays - g) << lat << " " << d;
      ASSERT_EQ(r.cal.remdays_litfall[d], kDays - g) << lat << " " << d;
      ASSERT_EQ(r.cal.predays_transfer[d], g) << lat << " " << d;
      ASSERT_EQ(r.cal.predays_litfall[d], g) << lat << " " << d;
    }
    const int last_litfall = lat < 0.0 ? 182 : 364;
    for (int y = 0; y < 3; ++y) EXPECT_EQ(r.cal.remdays_litfall[y * kDays + last_litfall], 1);
  }
}

TEST(Prephenology, OndayAndOffdayMinusOneMeanNoSeasonAtAll) {
  for (const int evergreen : {0, 1}) {
    Stand s(2);
    s.epc.evergreen = evergreen;
    s.user_days(-1, -1);
    const Result r = run(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.cal.remdays_curgrowth.size(), 2u * kDays);
    expect_zero(r.cal, 0, 2 * kDays - 1);
  }
}

TEST(Prephenology, UserDaysGiveTheSameCalendarEveryYear) {
  Stand s(2);
  s.user_days(100, 280);
  const Result r = run(s);
  ASSERT_EQ(r.status, 0);
  for (int y = 0; y < 2; ++y) {
    for (int g = 0; g < kDays; ++g) {
      const int d = y * kDays + g;
      ASSERT_EQ(r.cal.remdays_curgrowth[d], g >= 100 && g <= 279 ? 280 - g : 0) << d;
      ASSERT_EQ(r.cal.remdays_transfer[d], g >= 100 && g <= 153 ? 154 - g : 0) << d;
      ASSERT_EQ(r.cal.predays_transfer[d], g >= 100 && g <= 153   ? g - 100
                                           : g >= 154 && g <= 280 ? 54
                                                                  : 0)
          << d;
      ASSERT_EQ(r.cal.remdays_litfall[d], g >= 245 && g <= 280 ? 281 - g : 0) << d;
      ASSERT_EQ(r.cal.predays_litfall[d], g >= 245 && g <= 280 ? g - 245 : 0) << d;
    }
  }
  // In the south the same year starts on met day 183.
  Stand south(1);
  south.user_days(100, 280);
  south.sitec.lat = -0.5;
  const Result rs = run(south);
  ASSERT_EQ(rs.status, 0);
  EXPECT_EQ(season(southern_year(rs.cal.remdays_curgrowth)), Season(100, 280));
  EXPECT_EQ(rs.cal.remdays_transfer[283], 54);
  EXPECT_EQ(rs.cal.remdays_litfall[98], 1);
}

TEST(Prephenology, EqualUserDaysAreMovedOneDayApart) {
  const struct {
    int day;
    Season expected;
  } cases[] = {{150, {149, 150}}, {0, {0, 1}}, {364, {363, 364}}};
  for (const auto& c : cases) {
    Stand s(1);
    s.user_days(c.day, c.day);
    const Result r = run(s);
    EXPECT_EQ(r.status, 0) << c.day;
    EXPECT_EQ(season(r.cal.remdays_curgrowth), c.expected) << c.day;
  }
}

TEST(Prephenology, PeriodsAreRoundedHalfUpAndKeptWithinTheSeason) {
  const struct {
    int onday, offday;
    double transfer_pdays, litfall_pdays;
    int ntransfer, nlitfall;
  } cases[] = {
      {100, 280, 0.3, 0.2, 54, 36},     {100, 253, 0.5, 0.5, 77, 77},  // 76.5 rounds up
      {100, 105, 0.5, 0.1, 3, 1},                                      // 2.5 up, 0.5 up
      {100, 253, 0.4999, 0.004, 76, 1},                                // 76.48, 0.612
      {100, 280, 0.0, 0.0, 1, 1},       {100, 280, 2.0, 1.5, 180, 180},
  };
  for (const auto& c : cases) {
    Stand s(1);
    s.user_days(c.onday, c.offday);
    s.epc.transfer_pdays = c.transfer_pdays;
    s.epc.litfall_pdays = c.litfall_pdays;
    const Result r = run(s);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.cal.remdays_transfer[c.onday], c.ntransfer) << c.transfer_pdays;
    EXPECT_EQ(r.cal.predays_transfer[c.offday], c.ntransfer) << c.transfer_pdays;
    EXPECT_EQ(r.cal.remdays_litfall[c.offday - c.nlitfall + 1], c.nlitfall) << c.litfall_pdays;
    EXPECT_EQ(r.cal.remdays_litfall[c.offday - c.nlitfall], 0) << c.litfall_pdays;
    EXPECT_EQ(r.cal.remdays_litfall[c.offday], 1) << c.litfall_pdays;
  }
}

TEST(Prephenology, RejectsUserDaysWithoutASeason) {
  const struct {
    int onday, offday;
    const char* out;
  } cases[] = {
      {280, 100,
       "FATAL ERROR: ngrowthdays < 1\nngrowthdays = -180\nonday = 280\toffday = 100\tphenyear = "
       "0\n"},
      {-1, 200,
       "Error: onday = -1\toffday = 200\tboth must be days of the year from 0 to 364 (or both -1), "
       "prephenology()\n"},
      {100, 365,
       "Error: onday = 100\toffday = 365\tboth must be days of the year from 0 to 364 (or both "
       "-1), "
       "prephenology()\n"},
  };
  for (const auto& c : cases) {
    Stand s(1);
    s.user_days(c.onday, c.offday);
    const Result r = run(s);
    EXPECT_EQ(r.status, 1) << c.onday;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(Prephenology, NeedsAtLeastOneMetYearAndTheWholeMetRecord) {
  Stand none(0);
  none.epc.evergreen = 1;
  Result r = run(none);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Error: metyears = 0, the phenological calendar needs at least one met year, "
            "prephenology()\n");

  Stand shortmet(2);
  shortmet.epc.phenology_flag = 1;
  shortmet.met.dayl.resize(kDays);
  r = run(shortmet);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error: the met arrays hold fewer than 730 days, prephenology()\n");
}

namespace {

// One woody year: running mean temperature -5 before warm_from, `warm` until
// cool_from, `cool` after; day length 43200 s before short_from, 39000 s after.
struct WoodyYear {
  double tavg;
  int warm_from;
  double warm;
  int cool_from;
  double cool;
  int short_from;
  double tavg_ra(int g) const { return g < warm_from ? -5.0 : g < cool_from ? warm : cool; }
  double dayl(int g) const { return g < short_from ? 43200.0 : 39000.0; }
};

Stand woody_stand(const std::vector<WoodyYear>& years) {
  Stand s(static_cast<int>(years.size()));
  s.epc.woody = 1;
  s.epc.phenology_flag = 1;
  s.fill(s.met.tavg, [&](int d) { return years[d / kDays].tavg; });
  s.fill(s.met.tavg_ra, [&](int d) { return years[d / kDays].tavg_ra(d % kDays); });
  s.fill(s.met.dayl, [&](int d) { return years[d / kDays].dayl(d % kDays); });
  return s;
}

}  // namespace

TEST(Prephenology, WoodyModelFindsOndayByHeatSumAndOffdayByCold) {
  // Mean temperature 0 makes the critical heat sum exp(4.795) = 120.9: ten
  // days at 10 degrees fall short by 0.9, so the onday is the 13th warm day.
  const struct {
    WoodyYear year;
    Season expected;
  } cases[] = {
      {{0.0, 88, 10.0, 250, 1.5, 365}, {85, 265}},   // onday 100 - 15, offday 250 + 15
      {{0.0, 365, 10.0, 365, 1.5, 365}, kNoSeason},  // the heat sum is never reached
      {{0.0, 0, 10.0, 365, 1.5, 365}, {0, 364}},     // onday 12 clipped at 0; no autumn
      {{10.0, 0, 10.0, 365, 1.5, 365}, {28, 364}},   // warmer site: exp(6.085) = 439.1
      {{0.0, 88, 10.0, 334, 1.5, 365}, {85, 349}},
      {{0.0, 88, 10.0, 349, 1.5, 365}, {85, 364}},
      {{0.0, 88, 10.0, 350, 1.5, 365}, {85, 364}},
      // Short days count only when cooler than the autumn mean of days 244 to
      // 304, here (26 x 10 + 35 x 6) / 61 = 7.7.
      {{0.0, 88, 10.0, 270, 6.0, 260}, {85, 285}},
      {{0.0, 88, 10.0, 270, 6.0, 365}, {85, 364}},
      // The onday itself is tested for leaf fall: both fall on day 280.
      {{0.0, 200, 1.5, 365, 1.5, 365}, {265, 295}},
  };
  for (const auto& c : cases) {
    const Result r = run(woody_stand({c.year}));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(season(r.cal.remdays_curgrowth), c.expected)
        << c.year.tavg << " " << c.year.warm_from << " " << c.year.cool_from;
  }

  // Each year of a longer record has its own days; a year without growth has
  // all its counters at 0.
  const Result r = run(woody_stand({cases[0].year, cases[1].year, cases[2].year}));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(season(r.cal.remdays_curgrowth, 0), Season(85, 265));
  EXPECT_EQ(season(r.cal.remdays_curgrowth, kDays), kNoSeason);
  expect_zero(r.cal, kDays, 2 * kDays - 1);
  EXPECT_EQ(season(r.cal.remdays_curgrowth, 2 * kDays), Season(0, 364));
}

TEST(Prephenology, WoodySouthernYearsSpanTwoCalendarYears) {
  // Two met years make three southern phenological years: year 0 takes its
  // first half from the second half of met year 0 and its second half from
  // the first; year 1 runs from met day 183 to 547; year 2 takes its first
  // half from the second half of met year 1 and its second half, like year 1,
  // from the first half of met year 1.
  Stand s(2);
  s.epc.woody = 1;
  s.epc.phenology_flag = 1;
  s.sitec.lat = -35.0;
  s.fill(s.met.tavg_ra, [](int d) {
    const struct {
      int until;
      double t;
    } spells[] = {
        {30, -5.0},  {150, 10.0}, {183, 1.5},  // second half of year 0
        {365, -5.0},                           // no heat in the first half of years 0 and 1
        {400, 5.0},  {500, 10.0}, {548, 1.5},  // second half of years 1 and 2
        {598, -5.0}, {730, 10.0},              // first half of year 2
    };
    for (const auto& spell : spells)
      if (d < spell.until)
        return spell.t;
    return 0.0;
  });
  const Result r = run(s);
  ASSERT_EQ(r.status, 0);
  // Year 0: warm from its day 212, onday 224 - 15, cold on day 332 + 15.
  EXPECT_EQ(r.cal.remdays_curgrowth[26], 0);
  EXPECT_EQ(r.cal.remdays_curgrowth[27], 347 - 209);
  EXPECT_EQ(r.cal.remdays_curgrowth[164], 1);
  EXPECT_EQ(r.cal.remdays_curgrowth[165], 0);
  // Year 1: 25 days at 5 degrees from its day 182 reach the heat sum.
  EXPECT_EQ(season(r.cal.remdays_curgrowth, 183), Season(191, 332));
  // Year 2: warm from its day 50, autumn of year 1.
  EXPECT_EQ(r.cal.remdays_curgrowth[548 + 46], 0);
  EXPECT_EQ(r.cal.remdays_curgrowth[548 + 47], 332 - 47);
  EXPECT_EQ(r.cal.remdays_curgrowth[2 * kDays - 1], 332 - 181);
}

namespace {

// One non-woody year of the cases below, as functions of the day of the year.
struct NonWoodyYear {
  double tavg;
  std::function<double(int)> tavg_ra, prcp, tmax, tmin;
};

double spring_from_60(int g) {
  return g < 60 ? 0.0 : 10.0;
}
double rain_every_day(int) {
  return 1.0;
}
double tmax_20(int) {
  return 20.0;
}
double cold_first_half(int g) {
  return g < 183 ? 0.0 : 10.0;
}

// Dry from day 100 but for 1 cm on day 223, hot on days 220 to 225.
const NonWoodyYear kDryHot{9.0, spring_from_60,
                           [](int g) { return g < 100 || g == 223 ? 1.0 : 0.0; },
                           [](int g) { return g >= 220 && g <= 225 ? 30.0 : 20.0; },
                           [](int g) { return g < 300 ? 10.0 : 0.0; }};

Stand nonwoody_stand(const NonWoodyYear& y, int metyears, bool south) {
  Stand s(metyears);
  s.epc.phenology_flag = 1;
  s.sitec.lat = south ? -20.0 : 20.0;
  // In the south with one met year, phenological day g is met day (g + 183) mod 365.
  auto day = [south](int d) { return south ? (d % kDays + 182) % kDays : d % kDays; };
  s.fill(s.met.tavg, [&](int) { return y.tavg; });
  s.fill(s.met.tavg_ra, [&](int d) { return y.tavg_ra(day(d)); });
  s.fill(s.met.prcp, [&](int d) { return y.prcp(day(d)); });
  s.fill(s.met.tmax, [&](int d) { return y.tmax(day(d)); });
  s.fill(s.met.tmin, [&](int d) { return y.tmin(day(d)); });
  return s;
}

}  // namespace

TEST(Prephenology, NonWoodyModelFindsOndayBySoilHeatAndRainAndOffdayByDroughtOrCold) {
  // Mean temperature 9 makes the critical soil temperature sum 900: reached
  // on day 149 (90 days at 10 degrees); 15 % of the annual rain falls earlier.
  const struct {
    const char* name;
    NonWoodyYear year;
    Season expected;
  } cases[] = {
      // Days 220 to 223 have the 1 cm of day 223 in their coming week; day 224
      // still has it in its month, but 1.0 < 1.14.
      {"dry and hot", kDryHot, {134, 224}},
      // The night minimum drops to 7 on day 200, but its 3-day mean stays at 9
      // above the year's mean of 8.05; the cold spell of days 175 to 177 comes
      // before day 183. Leaf fall when the smoothed minimum reaches 6.67.
      {"cold",
       {9.0, spring_from_60, rain_every_day, tmax_20,
        [](int g) { return g >= 175 && g <= 177 ? -10.0
                           : g == 200           ? 7.0
                           : g < 300            ? 10.0
                                                : 0.0; }},
       {134, 299}},
      {"no autumn", {9.0, spring_from_60, rain_every_day, tmax_20, cold_first_half}, {134, 364}},
      {"never warm",
       {9.0, [](int) { return 0.0; }, rain_every_day, tmax_20, cold_first_half},
       kNoSeason},
      // All the year's rain falls on day 364: onday 364, too late to look for
      // an offday.
      {"rain at the end",
       {9.0, spring_from_60, [](int g) { return g == 364 ? 1.0 : 0.0; }, tmax_20, cold_first_half},
       {349, 364}},
      // Dry from day 300 and hot from day 362: the coming week of the last
      // days is cut at day 364.
      {"hot at the year's end",
       {9.0, spring_from_60, [](int g) { return g < 300 ? 1.0 : 0.0; },
        [](int g) { return g >= 362 ? 30.0 : 20.0; }, cold_first_half},
       {134, 362}},
      // A hot site's critical sum tends to 900 + 481 = 1381: reached on day 138.
      {"hot site",
       {40.0, [](int) { return 10.0; }, rain_every_day, tmax_20, cold_first_half},
       {123, 364}},
  };
  for (const auto& c : cases) {
    const Result r = run(nonwoody_stand(c.year, 1, false));
    ASSERT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(season(r.cal.remdays_curgrowth), c.expected) << c.name;
  }
}

TEST(Prephenology, NonWoodySouthernYearFollowsTheSameWeather) {
  const Result r = run(nonwoody_stand(kDryHot, 1, true));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(season(southern_year(r.cal.remdays_curgrowth)), Season(134, 224));
  EXPECT_EQ(r.cal.remdays_curgrowth[134 + 183], 90);
  EXPECT_EQ(r.cal.remdays_curgrowth[224 - 182], 0);
}
