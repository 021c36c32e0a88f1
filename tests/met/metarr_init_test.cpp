#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "met.h"
#include "test_support.h"

using pindor_test::OpenText;
using pindor_test::TempDir;

namespace {

// The nine fields of one day line.
std::string day_line(int d, const std::string& tmax, const std::string& dayl) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d %d %s %.2f %.2f %.2f %.1f %.1f %s\n", 2001 + d / 365,
                d % 365 + 1, tmax.c_str(), -2.0 + 0.01 * d, 4.0 + 0.02 * d, 0.1 * (d % 7),
                300.0 + d, 150.0 + 0.5 * d, dayl.c_str());
  return buf;
}

std::string day_line(int d) {
  char tmax[32];
  std::snprintf(tmax, sizeof tmax, "%.2f", 8.0 + 0.03 * d);
  return day_line(d, tmax, "43200");
}

std::string day_lines_text(int ndays) {
  std::string text;
  for (int d = 0; d < ndays; ++d) text += day_line(d);
  return text;
}

climchange neutral() {
  climchange scc;
  scc.s_prcp = 1.0;
  scc.s_vpd = 1.0;
  scc.s_swavgfd = 1.0;
  return scc;
}

struct Read {
  int status;
  std::string output;
  metarr arrays;
};

Read read_met(const TempDir& dir, const std::string& text, const climchange& scc, int metyears) {
  OpenText metf(dir.write("site.mtc", text));
  Read r;
  pindor_test::Captured cap;
  r.status = metarr_init(cap.sink, metf.f, r.arrays, scc, metyears);
  r.output = cap.sink.messages;
  return r;
}

}  // namespace

TEST(MetarrInit, OneMetYearReads365Days) {
  TempDir dir;
  // A trailing line beyond the met years is not read.
  const Read r = read_met(dir, day_lines_text(365) + "garbage\n", neutral(), 1);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  const metarr& m = r.arrays;
  for (const std::vector<double>* a :
       {&m.tmax, &m.tmin, &m.prcp, &m.vpd, &m.swavgfd, &m.par, &m.dayl, &m.tavg, &m.tavg_ra})
    EXPECT_EQ(a->size(), 365u);
  EXPECT_EQ(m.tmax[0], 8.0);
  EXPECT_EQ(m.tmin[10], -1.9);
  EXPECT_EQ(m.prcp[3], 0.3);
  EXPECT_EQ(m.vpd[364], 664.0);
  EXPECT_EQ(m.swavgfd[2], 151.0);
  EXPECT_EQ(m.par[2], 151.0 * 0.45);
  EXPECT_EQ(m.dayl[100], 43200.0);
  EXPECT_EQ(m.tavg[5], (m.tmin[5] + m.tmax[5]) * 0.5);
  EXPECT_EQ(m.tavg_ra[0], m.tavg[0]);
  EXPECT_EQ(m.tavg_ra[1], (10.0 * m.tavg[0] + 11.0 * m.tavg[1]) / 21.0);
}

TEST(MetarrInit, ClimateChangeScalars) {
  TempDir dir;
  const std::string text = day_lines_text(730);
  const Read base = read_met(dir, text, neutral(), 2);
  climchange scc = neutral();
  scc.s_tmax = 2.0;
  scc.s_prcp = 0.0;
  scc.s_vpd = 1.5;
  scc.s_swavgfd = 0.5;
  const Read r = read_met(dir, text, scc, 2);
  ASSERT_EQ(base.status, 0);
  ASSERT_EQ(r.status, 0);
  for (int d : {0, 1, 364, 365, 729}) {
    EXPECT_EQ(r.arrays.tmax[d], base.arrays.tmax[d] + 2.0) << d;
    EXPECT_EQ(r.arrays.tmin[d], base.arrays.tmin[d]) << d;
    EXPECT_NEAR(r.arrays.tavg[d], base.arrays.tavg[d] + 1.0, 1e-12) << d;
    EXPECT_EQ(r.arrays.prcp[d], 0.0) << d;
    EXPECT_EQ(r.arrays.vpd[d], base.arrays.vpd[d] * 1.5) << d;
    EXPECT_EQ(r.arrays.swavgfd[d], base.arrays.swavgfd[d] * 0.5) << d;
    EXPECT_EQ(r.arrays.par[d], base.arrays.par[d] * 0.5) << d;
  }
}

TEST(MetarrInit, FailureRows) {
  struct Case {
    const char* what;
    std::string text;
    int metyears;
    const char* output;
  };
  const std::string year = "Error reading year field: metarr_init()\n";
  const std::string fields = "Error reading met file, metarr_init()\n";
  const std::string dayl = "Error reading met file, metv_init()\n";
  const std::string days364 = day_lines_text(364);
  const std::vector<Case> cases = {
      {"364 day lines", days364, 1, year.c_str()},
      {"empty met file", "", 1, year.c_str()},
      {"last line short of two fields", days364 + "2001 365 10.0 2.0 6.0 0.0 400\n", 1,
       fields.c_str()},
      {"last line without its day length", days364 + "2001 365 10.0 2.0 6.0 0.0 400 200\n", 1,
       dayl.c_str()},
      {"year not a number", days364 + "year 365 10 2 6 0 400 200 43200\n", 1, year.c_str()},
      {"year too large for an int", days364 + "99999999999 365 10 2 6 0 400 200 43200\n", 1,
       year.c_str()},
      {"tmax not a number", days364 + day_line(364, "warm", "43200"), 1, fields.c_str()},
      {"tmax nan", days364 + day_line(364, "nan", "43200"), 1, fields.c_str()},
      {"tmax huge", days364 + day_line(364, "1e999", "43200"), 1, fields.c_str()},
      {"day length inf", days364 + day_line(364, "10", "inf"), 1, dayl.c_str()},
      {"day length garbage bytes", days364 + day_line(364, "10", "\x01\xff\xfe"), 1, dayl.c_str()},
      {"tavg overflows", days364 + "2001 365 1.7e308 1.7e308 6 0 400 200 43200\n", 1,
       "Error: met values of day 365 out of range with the climate-change scalars: "
       "metarr_init()\n"},
      {"negative precipitation", days364 + "2001 365 10 2 6 -0.5 400 200 43200\n", 1,
       "Error: precipitation of met day 365 is -0.5 cm, it must not be negative: "
       "metarr_init()\n"},
      {"negative vapour pressure deficit", days364 + "2001 365 10 2 6 0 -1 200 43200\n", 1,
       "Error: vapour pressure deficit of met day 365 is -1 Pa, it must not be negative: "
       "metarr_init()\n"},
      {"metyears 0", day_lines_text(365), 0,
       "Error: averaging window longer than input array\n"
       "Error: run_avg() in metv_init \n"},
      {"metyears negative", day_lines_text(365), -3,
       "Error: metyears is -3, it must be from 1 to 5883516: metarr_init()\n"},
      {"metyears beyond an int day count", day_lines_text(365), 5883517,
       "Error: metyears is 5883517, it must be from 1 to 5883516: metarr_init()\n"},
      // The largest metyears is accepted and fails at the end of the short file.
      {"metyears largest", day_lines_text(365), 5883516, year.c_str()},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Read r = read_met(dir, c.text, neutral(), c.metyears);
    EXPECT_EQ(r.output, c.output) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
  }
}

// The day lines are read from the met file's text in memory: a regular file
// in one piece from where its header ends, a stream without a file behind it
// (a pipe, a file served from memory) in pieces. Both give the same days, bit
// for bit, over texts longer than one piece.
TEST(MetarrInit, DaysFromAStreamAsFromAFile) {
  TempDir dir;
  std::string text = "header line\n" + day_lines_text(5 * 365);
  ASSERT_GT(text.size(), 65536u);
  OpenText from_file(dir.write("site.mtc", text));
  file from_memory{"memory", fmemopen(text.data(), text.size(), "r")};
  ASSERT_NE(from_memory.ptr, nullptr);
  met_days days[2];
  const file* streams[] = {&from_file.f, &from_memory};
  for (int k = 0; k < 2; ++k) {
    char header[64];
    ASSERT_NE(std::fgets(header, sizeof header, streams[k]->ptr), nullptr);
    std::string error = "not read";
    EXPECT_EQ(met_days_read(*streams[k], 5 * 365, days[k], error), 0);
    EXPECT_EQ(error, "");
  }
  std::fclose(from_memory.ptr);
  ASSERT_EQ(days[0].size(), 5u * 365);
  EXPECT_EQ(days[0].year, days[1].year);
  EXPECT_EQ(days[0].yday, days[1].yday);
  for (auto field : {&met_days::tmax, &met_days::tmin, &met_days::tday, &met_days::prcp,
                     &met_days::vpd, &met_days::swavgfd, &met_days::dayl}) {
    const std::vector<double>& a = days[0].*field;
    const std::vector<double>& b = days[1].*field;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
  }
  EXPECT_EQ(days[0].tmax[0], 8.0);
  EXPECT_EQ(days[0].year[1824], 2005);
  EXPECT_EQ(days[0].yday[1824], 365);
}

// Where a refusal of the days stopped, as the reader notes it: the file line
// (after two header lines), the kind, the column and the day count, with the
// first refused value ahead of a later line that cannot be read; nothing at a
// day the climate-change scalars refuse, though a later line is broken.
TEST(MetarrInit, WhereTheReaderStopped) {
  using kind = met_stop::kind;
  struct Case {
    const char* what;
    std::string days;
    double s_tmax;
    kind fault;
    int line, column;
    long days_read;
    const char* word;
  };
  const std::string d9 = day_lines_text(9);
  const std::string broken = "2001 10 10 x 6 0 400 200 43200\n";
  const std::vector<Case> cases = {
      {"tmin not a number", d9 + broken, 0.0, kind::field, 12, 3, 9, "x"},
      {"line short of dayl", d9 + "2001 10 10 2 6 0 400 200\n", 0.0, kind::field, 12, 8, 9, ""},
      {"a tenth number", d9 + "2001 10 10 2 6 0 400 200 43200 7\n", 0.0, kind::extra, 12, 9, 9,
       "7"},
      {"ends after blank lines", d9 + "\n\n", 0.0, kind::ended, 13, 0, 9, ""},
      {"ends without a line end", d9.substr(0, d9.size() - 1), 0.0, kind::ended, 11, 0, 9, ""},
      {"header only", "", 0.0, kind::ended, 2, 0, 0, ""},
      {"a day out of order", d9 + "2001 12 10 2 6 0 400 200 43200\n", 0.0, kind::not_next_day, 12,
       0, 9, ""},
      {"negative vpd before a broken line",
       day_lines_text(4) + "2001 5 10 2 6 0 -1 200 43200\n" +
           day_lines_text(9).substr(day_lines_text(5).size()) + broken,
       0.0, kind::negative, 7, 6, 4, ""},
      {"scalars refuse a day before a broken line", d9 + broken,
       std::numeric_limits<double>::infinity(), kind::none, 0, 0, 0, ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    OpenText metf(dir.write("site.mtc", "header one\nheader two\n" + c.days));
    char header[64];
    for (int k = 0; k < 2; ++k) ASSERT_NE(std::fgets(header, sizeof header, metf.f.ptr), nullptr);
    climchange scc = neutral();
    scc.s_tmax = c.s_tmax;
    pindor_test::Captured cap;
    metarr arrays;
    met_stop stop;
    EXPECT_EQ(metarr_init(cap.sink, metf.f, arrays, scc, 1, nullptr, &stop), 1) << c.what;
    EXPECT_EQ(stop.fault, c.fault) << c.what;
    EXPECT_EQ(stop.line, c.line) << c.what;
    if (c.fault != kind::ended && c.fault != kind::not_next_day) {
      EXPECT_EQ(stop.column, c.column) << c.what;
    }
    EXPECT_EQ(stop.days, c.days_read) << c.what;
    EXPECT_EQ(stop.word, c.word) << c.what;
  }
  // A day repeated after the last one read: the line after it, with the last day.
  OpenText metf(dir.write("site.mtc", day_lines_text(365) + day_line(364)));
  pindor_test::Captured cap;
  metarr arrays;
  met_stop stop;
  EXPECT_EQ(metarr_init(cap.sink, metf.f, arrays, neutral(), 1, nullptr, &stop), 1);
  EXPECT_EQ(stop.fault, kind::repeated);
  EXPECT_EQ(stop.line, 366);
  EXPECT_EQ(stop.days, 365);
  EXPECT_EQ(stop.yday, 365);
  EXPECT_EQ(stop.next_day, "yearday 1, the first day of met year 2");
}
