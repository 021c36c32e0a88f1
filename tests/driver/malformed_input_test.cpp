// Malformed lines of the inputs are refused, each naming its file, its line
// and what was expected there: a met day line that is not the next day with
// its nine numbers, an integer value line that is not a whole integer, a
// restart file that is not exactly one record of finite values, and a start
// year whose run would leave the range of calendar years. Every refusal
// prints the reader's own failure chain on standard output, the explanation
// on standard error, and exits with 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "driver/checked_run.h"
#include "driver/site.h"
#include "pindor_records.h"
#include "test_support.h"

using pindor_test::kDriverFixtures;
using pindor_test::Site;
using pindor_test::TempDir;

namespace {

// A run of the site with standard error kept apart.
pindor_test::CheckedRun run_site(Site& site) {
  site.write("run.ini", site.ini());
  TempDir logs;
  return pindor_test::run_checked(PINDOR_BINARY, "run.ini", site.path(""),
                                  (logs.path() / "stderr").string());
}

// The evergreen site on the first met year of the three of met_3yr.mtc: the
// days after the first year are never read, so a day line that lacks a
// number, or one too many, is not caught by the end of the file.
struct FirstOfThreeMetYears : Site {
  FirstOfThreeMetYears() : Site(kDriverFixtures, {"met_3yr.mtc", "enf.epc"}, "run.ini", "out") {
    set("meteorology input filename", "met_3yr.mtc");
  }
};

// Line n (from 1) of text replaced by line.
std::string with_line(std::string text, int n, const std::string& line) {
  size_t at = 0;
  for (int i = 1; i < n; ++i) at = text.find('\n', at) + 1;
  text.replace(at, text.find('\n', at) - at, line);
  return text;
}

}  // namespace

// Found: a met line with a missing number shifted every later field (day 1
// got 6,180 kg m-2 of precipitation, 34,560 W m-2 of shortwave radiation and
// a day of 2,000 s); a duplicated met line shifted the calendar by a day.
TEST(MalformedInput, AMetDayLineMustBeTheNextDayWithItsNineNumbers) {
  const std::string failed = "Error in call to metarr_init() from pointpindor... Exiting\n";
  const std::string nine =
      "; a day line holds nine numbers: year yday tmax tmin tday prcp vpd swavgfd dayl\n";
  struct Case {
    const char* what;
    int line;              // of the met file, from 1 (the first day line is 5)
    std::string replaced;  // its new content
    std::string out;       // the reader's line, before the failure of metarr_init()
    std::string err;       // after "met_3yr.mtc:"
  } cases[] = {
      {"precipitation missing", 5, "2000   1   17.00    2.50   11.29       618.0   310.4  34560.0",
       "Error reading met file, metv_init()\n",
       "5: day 1: the line ends after 8 numbers, before dayl" + nine},
      {"a number too many", 5,
       "2000   1   17.00    2.50   11.29   0.00    618.0   310.4  34560.0  1.0",
       "Error reading met file, metarr_init()\n",
       "5: day 1: the line goes on after dayl with \"1.0\"" + nine},
      {"a day repeated", 6, "2000   1   17.00    2.50   11.29   0.00    618.0   310.4  34560.0",
       "Error: met file met_3yr.mtc, line 6: year 2000 yearday 1 is not the next day (yearday 2 "
       "of 2000): metarr_init()\n",
       "6: day 2: year 2000 yearday 1 is not the next day, yearday 2 of 2000 (a day repeated or "
       "left out, or the days out of order?)\n"},
      {"a day left out", 6, "2000   3   17.00    2.50   11.29   0.00    618.0   310.4  34560.0",
       "Error: met file met_3yr.mtc, line 6: year 2000 yearday 3 is not the next day (yearday 2 "
       "of 2000): metarr_init()\n",
       "6: day 2: year 2000 yearday 3 is not the next day, yearday 2 of 2000 (a day repeated or "
       "left out, or the days out of order?)\n"},
      {"a yearday that is not whole", 6,
       "2000   2.5 17.00    2.50   11.29   0.00    618.0   310.4  34560.0",
       "Error reading met file, metarr_init()\n",
       "6: day 2: yday is \"2.5\", not a whole number" + nine},
      {"letters after a number", 5,
       "2000   1   17.00x   2.50   11.29   0.00    618.0   310.4  "
       "34560.0",
       "Error reading met file, metarr_init()\n",
       "5: day 1: tmax is \"17.00x\", not a number" + nine},
      {"the last day read repeated after it", 370,
       "2000 365    0.50   -9.00   -3.24   0.00    160.8   272.0  34560.0",
       "Error: met file met_3yr.mtc, line 370: year 2000 yearday 365 is not the next day "
       "(yearday 1, the first day of met year 2): metarr_init()\n",
       "370: the line after the last day read (day 365, year 2000 yearday 365) is not the next "
       "day, yearday 1, the first day of met year 2 (a day repeated?)\n"},
  };
  for (const Case& c : cases) {
    FirstOfThreeMetYears site;
    site.write("met_3yr.mtc", with_line(site.contents("met_3yr.mtc"), c.line, c.replaced));
    const auto r = run_site(site);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, std::string(pindor_test::kEpcSumLine) + c.out + failed) << c.what;
    EXPECT_EQ(r.err, "met_3yr.mtc:" + c.err) << c.what;
  }
}

// A met file too short for its met years is followed by the counts of
// lines expected and found.
TEST(MalformedInput, AShortMetFileNamesTheLinesExpectedAndFound) {
  FirstOfThreeMetYears site;
  site.set("(int) number of meteorological data years", "4");
  const auto r = run_site(site);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, std::string(pindor_test::kEpcSumLine) +
                       "Error reading year field: metarr_init()\n"
                       "Error in call to metarr_init() from pointpindor... Exiting\n");
  EXPECT_EQ(r.err,
            "met_3yr.mtc:1099: the file ends after day 1095: 4 header lines + 365 x 4 met years "
            "= 1464 lines expected, 1099 found\n");
}

// Found: 1.5, 3x and 0x10 in an integer field were read as 1, 3 and 0
// (simyears 0x10 gave a 0-year run that exited 0 and wrote a restart file).
TEST(MalformedInput, AnIntegerValueLineMustHoldAWholeInteger) {
  struct Case {
    const char* file;
    const char* comment;  // of the line, as the file has it
    const char* value;
    int line;
    const char* chain;        // the reader's lines after the int read's own
    const char* explanation;  // on standard error, after "FILE:LINE: "
  } cases[] = {
      {"run.ini", "(int) number of simulation years", "0x10", 15,
       "Error reading simyears: time_init(), time_init\n"
       "Error in call to time_init() from pointpindor... Exiting\n",
       "time.simyears holds \"0x10\", not a whole number"},
      {"run.ini", "(int) number of simulation years", "1.5", 15,
       "Error reading simyears: time_init(), time_init\n"
       "Error in call to time_init() from pointpindor... Exiting\n",
       "time.simyears holds \"1.5\", not a whole number"},
      {"run.ini", "(int) number of meteorological data years", "3x", 14,
       "Error reading number of met years: time_init()\n"
       "Error in call to time_init() from pointpindor... Exiting\n",
       "time.metyears holds \"3x\", not a whole number"},
      {"run.ini", "(flag) 1 = write daily output", "1e300", 75,
       "Error reading daily output flag: output_init()\n"
       "Error in call to output_init() from pointpindor... Exiting\n",
       "output.dodaily holds \"1e300\", not a whole number"},
      {"run.ini", "0 ws.soilwater", "20.5", 83,
       "Error reading daily output #0: output_init()\n"
       "Error in call to output_init() from pointpindor... Exiting\n",
       "line 83 holds \"20.5\" where code #0 of DAILY_OUTPUT, a whole number, is expected"},
      {"enf.epc", "leaf habit: 1 = evergreen", "1.5", 3,
       "Error reading evergreen/deciduous flag, epc_init()\n"
       "Error in call to epc_init() from pointpindor... Exiting\n",
       "epc.evergreen holds \"1.5\", not a whole number"},
  };
  for (const auto& c : cases) {
    Site site;
    site.set("(flag) 1 = write restart file", "1");
    const std::string file = c.file;
    if (file == "run.ini") {
      site.set(c.comment, c.value);
    } else {
      std::string epc = site.contents(c.file);
      const size_t at = epc.rfind('\n', epc.find(c.comment)) + 1;
      epc.replace(at, epc.find_first_of(" \t", at) - at, c.value);
      site.write(c.file, epc);
    }
    const auto r = run_site(site);
    const std::string line = std::to_string(c.line);
    // The epc file is read before the output block.
    const std::string sum = c.line >= 75 ? pindor_test::kEpcSumLine : "";
    EXPECT_EQ(r.status, 1) << c.comment << " " << c.value;
    EXPECT_EQ(r.out, sum + "Error: " + file + ", line " + line + " holds \"" + c.value +
                         "\", not a whole integer; an integer value line holds a whole "
                         "integer, then its comment after white space\n"
                         "Error reading int value from " +
                         file + " ... exiting\n" + c.chain)
        << c.value;
    EXPECT_EQ(r.err, file + ":" + line + ": " + c.explanation + "\n") << c.value;
    // No restart record is written, nor an empty file in its place.
    EXPECT_FALSE(site.exists("out/run_out.rst")) << c.value;
  }
}

// Found: restart files of 585, 1,168 and 4,096 bytes were accepted, and a
// restart snowpack of 1e308 ran to exit 0 with 4,380 infinite values in the
// daily output.
TEST(MalformedInput, ARestartFileMustBeOneRecordOfFiniteValues) {
  Site first;
  first.set("(flag) 1 = write restart file", "1");
  ASSERT_EQ(first.run().status, 0);
  const std::string record = first.contents("out/run_out.rst");
  ASSERT_EQ(record.size(), sizeof(restart_data));
  const auto with_snowpack = [&](double v) {
    std::string r = record;
    std::memcpy(r.data() + offsetof(restart_data, snowpack), &v, sizeof v);
    return r;
  };
  const std::string read = "Error reading restart record from out/run_in.rst: ";
  const std::string in_record = "Error in restart record from out/run_in.rst: ";
  const std::string one =
      " bytes; a restart file is exactly one 584-byte record, as a run writes it\n";
  const std::string states =
      "; the states of a restart record are finite numbers of at most 1e+10 in size (kg m-2, "
      "kgC m-2, kgN m-2)\n";
  struct Case {
    const char* what;
    std::string content;
    std::string out;  // after the epc file's sum line
    std::string err;  // after "out/run_in.rst: "
  } cases[] = {
      {"585 bytes", record + std::string(1, '\0'),
       read + "the file holds 585 bytes, not one 584-byte record\n", "585" + one},
      {"1168 bytes", record + record, read + "the file holds 1168 bytes, not one 584-byte record\n",
       "1168" + one},
      {"4096 bytes", record + std::string(4096 - record.size(), '\0'),
       read + "the file holds 4096 bytes, not one 584-byte record\n", "4096" + one},
      {"snowpack NaN", with_snowpack(std::nan("")),
       in_record + "value 2 of 72 (bytes 8 to 15) is nan\n",
       "value 2 of the record (snowpack) is nan" + states},
      {"snowpack 1e308", with_snowpack(1e308),
       in_record + "value 2 of 72 (bytes 8 to 15) is 1e+308\n",
       "value 2 of the record (snowpack) is 1e+308" + states},
  };
  for (const Case& c : cases) {
    Site site;
    site.set("(flag) 1 = read restart file", "1");
    site.write("out/run_in.rst", c.content);
    const auto r = run_site(site);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, pindor_test::kEpcSumLine + c.out) << c.what;
    EXPECT_EQ(r.err, "out/run_in.rst: " + c.err) << c.what;
  }
}

// Found: ctrl.simstartyear + simyear overflowed int (a sanitizer report)
// for a start year near 2^31. A run whose last year is the largest int
// still runs.
TEST(MalformedInput, CalendarYearsMustStayWithinTheIntRange) {
  Site last;
  last.set("(int) first year of simulation", "2147483646");
  last.set("(flag) for on-screen progress indicator", "1");
  const auto ok = run_site(last);
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, std::string(pindor_test::kEpcSumLine) +
                        "Year: 2147483646\n"
                        "Resetting met data for cyclic input\n"
                        "Year: 2147483647\n");

  Site beyond;
  beyond.set("(int) first year of simulation", "2147483647");
  const auto r = run_site(beyond);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Error: run.ini, line 16: a first year of 2147483647 with 2 simulation years runs past "
            "the year 2147483647; the first year must be at most 2147483646: time_init()\n"
            "Error in call to time_init() from pointpindor... Exiting\n");
  EXPECT_EQ(r.err,
            "run.ini:16: time.simstartyear 2147483647 with time.simyears 2 runs past the year "
            "2147483647; the first year must be at most 2147483646\n");
  EXPECT_FALSE(r.sanitized) << r.err;
}
