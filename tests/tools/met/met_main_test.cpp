#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "met_support.h"

using met_test::first_difference;
using met_test::kData;
using met_test::run_met;
using pindor_test::read_file;
using pindor_test::TempDir;

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: pindor-met daymet FILE.csv [options]\n"
    "       pindor-met silo FILE.met [options]\n"
    "       pindor-met csv FILE --columns LIST [options]\n"
    "       pindor-met netcdf FILE.nc... (--lat LAT --lon LON | --sites SITES.csv --out DIR)\n"
    "       pindor-met --help\n";

// The command of a met file's MADE_BY line, without the program's name.
std::string made_by_arguments(const std::string& met) {
  const std::string line = met_test::line_of(met, 2);
  const std::string head = "MADE_BY: pindor-met ";
  EXPECT_EQ(line.substr(0, head.size()), head);
  const size_t end = line.rfind("; tday=");
  EXPECT_NE(end, std::string::npos);
  return line.substr(head.size(), end - head.size());
}

// Every met file made from the raw downloads, the bundled examples and the
// test fixtures, is what the command of its MADE_BY line makes, byte for
// byte: run from a copy of the source tree's layout.
TEST(MetMain, EveryConvertedFileIsRemadeByItsMadeByCommand) {
  const std::vector<std::string> files = {
      "examples/met/oakridge_2000_2010.mtc", "examples/met/roma_2020_2024.mtc",
      "examples/met/hamilton_2020_2024.mtc", "tests/driver/fixtures/met_1yr.mtc",
      "tests/driver/fixtures/met_3yr.mtc",   "tests/tools/met/data/lisle_2018_2019.mtc",
  };
  const fs::path source = fs::path(PINDOR_TEST_DATA).parent_path();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    TempDir tree;
    fs::create_directories(tree.path() / "tests/tools/met");
    fs::copy(kData, tree.path() / "tests/tools/met/data");
    fs::create_directories((tree.path() / file).parent_path());
    const std::string want = read_file((source / file).string());
    const std::string args = made_by_arguments(want);
    const met_test::MetRun r = run_met(args, tree.path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 6 + file.size()), "Wrote " + file);
    const std::string got = read_file((tree.path() / file).string());
    EXPECT_EQ(first_difference(got, want), "");
  }
}

// --years keeps whole years out of a longer record: the days are those of
// the longer file, and the header names the years kept.
TEST(MetMain, YearsCutsTheRecordToWholeYears) {
  struct Case {
    const char* args;
    const char* whole;  // the bundled file holding the years
    int first_year, last_year;
  };
  const Case cases[] = {
      {"daymet oakridge_tn_daymet_2000_2010.csv --years 2005-2008",
       "examples/met/oakridge_2000_2010.mtc", 2005, 2008},
      {"silo roma_qld_silo_2020_2025.met --years 2020-2023", "examples/met/roma_2020_2024.mtc",
       2020, 2023},
      {"silo hamilton_vic_silo_2020_2025.met --years 2024", "examples/met/hamilton_2020_2024.mtc",
       2024, 2024},
  };
  const fs::path source = fs::path(PINDOR_TEST_DATA).parent_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const met_test::MetRun r = run_met(c.args, kData);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = met_test::lines_of(r.out);
    std::string want_days;
    for (const std::string& line : met_test::lines_of(read_file((source / c.whole).string()))) {
      const int year = std::atoi(line.substr(0, 4).c_str());
      if (line.size() > 4 && year >= c.first_year && year <= c.last_year)
        want_days += line + "\n";
    }
    std::string got_days;
    for (size_t i = 4; i < got.size(); i++) got_days += got[i] + "\n";
    EXPECT_EQ(first_difference(got_days, want_days), "");
    const std::string years = "years " + std::to_string(c.first_year) + "-" +
                              std::to_string(c.last_year) + ", 365-day years";
    EXPECT_NE(got[0].find(years), std::string::npos) << got[0];
  }
}

// Without -o the met file goes to standard output and nothing else does;
// with -o the same bytes go to the file and one line says so.
TEST(MetMain, StandardOutputOrTheFileOfMinusO) {
  TempDir dir;
  fs::copy(met_test::kDaymetLisle, dir.path() / "lisle.csv");
  const met_test::MetRun to_stdout = run_met("daymet lisle.csv", dir.path().string());
  ASSERT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.err, "");
  const met_test::MetRun to_file = run_met("daymet lisle.csv -o lisle.mtc", dir.path().string());
  ASSERT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "Wrote lisle.mtc: years 2018-2019, 730 days\n");
  EXPECT_EQ(to_file.err, "");
  // The header names the command as given, so the two differ in line 2 only.
  const std::string file = read_file((dir.path() / "lisle.mtc").string());
  EXPECT_EQ(first_difference(met_test::with_lines(file, {{2, "-"}}),
                             met_test::with_lines(to_stdout.out, {{2, "-"}})),
            "");
  EXPECT_EQ(met_test::line_of(to_stdout.out, 2).substr(0, 36),
            "MADE_BY: pindor-met daymet lisle.csv");
  EXPECT_EQ(met_test::line_of(file, 2).substr(0, 50),
            "MADE_BY: pindor-met daymet lisle.csv -o lisle.mtc;");
  EXPECT_EQ(met_test::lines_of(file).size(), 4u + 730u);
}

// The input file is never written over, however -o names it; a run that
// fails leaves the file of -o as it was and no temporary file.
TEST(MetMain, MinusONeverWritesOverTheInput) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"daymet in.csv -o in.csv",
       "Error: -o in.csv is the input file: choose another name (the input is never written "
       "over)\n"},
      {"daymet in.csv -o ./sub/../in.csv",
       "Error: -o ./sub/../in.csv is the input file: choose another name (the input is never "
       "written over)\n"},
      {"daymet link.csv -o in.csv",
       "Error: -o in.csv is the input file: choose another name (the input is never written "
       "over)\n"},
      {"daymet in.csv -o hard.csv",
       "Error: -o hard.csv is the input file: choose another name (the input is never written "
       "over)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    const std::string input = dir.write("in.csv", read_file(met_test::kDaymetLisle));
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("in.csv", dir.path() / "link.csv");
    fs::create_hard_link(input, dir.path() / "hard.csv");
    const met_test::MetRun r = run_met(c.args, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(read_file(input), read_file(met_test::kDaymetLisle));
  }

  TempDir dir;
  dir.write("broken.csv", met_test::first_lines(read_file(met_test::kDaymetLisle), 400));
  dir.write("old.mtc", "an earlier met file\n");
  const met_test::MetRun r = run_met("daymet broken.csv -o old.mtc", dir.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file((dir.path() / "old.mtc").string()), "an earlier met file\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"broken.csv", "old.mtc"}));
}

TEST(MetMain, HelpDescribesTheSourcesOptionsAndUnits) {
  const met_test::MetRun r = run_met("--help", ".");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* part : {kUsage, "  -o OUT ", "  --years Y1-Y2 ", "  --columns LIST ",
                           "  --calendar gregorian|noleap", "  tmax:degC|K|degF ",
                           "  prcp:mm|cm|m|in ", "  srad:MJ/m2|kJ/m2|J/m2 ", "  swmean:W/m2 ",
                           "  swavgfd:W/m2 ", "  vp:Pa|hPa|kPa ", "  dayl:s|h "})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

// Command lines that cannot run: the reason, then the usage lines.
TEST(MetMain, RefusesCommandLinesThatCannotRun) {
  struct Case {
    const char* args;
    const char* reason;
  };
  const Case cases[] = {
      {"", "no source given (daymet, silo, csv or netcdf)"},
      {"apsim x.met", "unknown source apsim (daymet, silo, csv or netcdf)"},
      {"daymet", "no input file given"},
      {"daymet a.csv b.csv", "one input file only (a.csv and b.csv)"},
      {"daymet a.csv --site", "--site needs a value"},
      {"daymet a.csv -o x --output y", "--output is given twice"},
      {"daymet a.csv --columns year", "--columns applies to csv tables only"},
      {"silo a.met --calendar noleap", "--calendar applies to csv tables only"},
      {"csv a.csv", "csv needs --columns (see pindor-met --help)"},
      {"daymet a.csv --years 2020-2010",
       "--years 2020-2010: expected Y1-Y2 (e.g. 2020-2024) or one year"},
      {"daymet a.csv --years 20x0", "--years 20x0: expected Y1-Y2 (e.g. 2020-2024) or one year"},
      {"daymet a.csv --lat north", "--lat north: expected a number of degrees"},
      {"csv a.csv --columns date --calendar julian",
       "--calendar julian: expected gregorian or noleap"},
      {"csv a.csv --columns date,tmax:degC,tmin:degC,prcp:mm,srad:MJ/m2,vp:Pa --skip -1",
       "--skip -1: expected a number of lines"},
      {"daymet a.csv --site \"$(printf 'two\\nlines')\"",
       "argument 4 holds a control character (the met file's header names the command)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const met_test::MetRun r = run_met(c.args, ".");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + std::string(c.reason) + "\n" + kUsage);
  }
}

// Failures after the arguments are read: the reason alone.
TEST(MetMain, RefusesInputsItCannotUse) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"daymet missing.csv", "Error: cannot read missing.csv: No such file or directory\n"},
      {"daymet sub", "Error: cannot read sub: it is a directory, not a regular file\n"},
      {"daymet lisle.csv -o sub", "Error: -o sub is a directory\n"},
      {"daymet lisle.csv -o nodir/x.mtc",
       "Error: cannot write nodir/x.mtc: No such file or directory\n"},
      {"daymet lisle.csv --lat 40",
       "Error: lisle.csv: --lat 40.0000 differs from the file's latitude 41.8141\n"},
      {"daymet lisle.csv --lon 191", "Error: --lon 191.0000 is not a longitude (-180 to 180)\n"},
      {"daymet lisle.csv --years 2017-2018",
       "Error: lisle.csv: --years 2017-2018 asks for years the file lacks: it holds 2018-2019\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    fs::copy(met_test::kDaymetLisle, dir.path() / "lisle.csv");
    fs::create_directory(dir.path() / "sub");
    const met_test::MetRun r = run_met(c.args, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

}  // namespace
