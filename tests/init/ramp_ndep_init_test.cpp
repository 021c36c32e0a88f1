/*
 * Checks ramp_ndep_init, which reads a keyword, a ramp flag, a reference year, an industrial value
 * and the name of an annual file, and loads that file only when the flag is 1. Its last argument
 * is the number of year and value pairs wanted. After an error the reader still goes on to the
 * file name, so one bad line can cause several messages and shift which line is taken as the name.
 * The failure tables therefore check the next word along with the messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "init.h"
#include "reader_cases.h"
#include "test_support.h"

using pindor_test::expect_reader_cases;
using pindor_test::ReaderCase;
using pindor_test::TempDir;

TEST(RampNdepInit, ReadsTheAnnualSeriesOnlyWhenTheFlagIsOne) {
  TempDir dir;
  // The pairs are read word by word, not line by line: 1852 ends the second line and its value 0.0
  // stands on the third. Only the values are kept, so three pairs give 0.0001, 0.0002 and 0.0.
  const std::string annual = dir.write("ndep.txt", "1850 0.0001\n1851 0.0002 1852\n0.0\n");
  struct Case {
    int doramp;
    std::vector<double> values;
  };
  const Case cases[] = {
      {1, {0.0001, 0.0002, 0.0}}, {0, {}}, {2, {}},  // only 1 turns the ramp on
  };
  for (const Case& c : cases) {
    pindor_test::OpenText in(dir.write("init.txt", "RAMP_NDEP\n" + std::to_string(c.doramp) +
                                                       "\n1990 ref\n0.0012\n" + annual +
                                                       "\nEPC_FILE\n"));
    ndepcontrol ndepctrl;
    pindor_test::Captured cap;
    EXPECT_EQ(ramp_ndep_init(cap.ctx, in.f, ndepctrl, 3), 0);
    EXPECT_EQ(cap.sink.messages, "");
    // The flag is stored as read, so a 2 stays 2 although it loads nothing. The reference year and
    // the industrial value are filled in whatever the flag is.
    EXPECT_EQ(ndepctrl.doramp, c.doramp);
    EXPECT_EQ(ndepctrl.ind_year, 1990);
    EXPECT_EQ(ndepctrl.ind_ndep, 0.0012);
    EXPECT_EQ(ndepctrl.ndep_array, c.values);
  }
}

TEST(RampNdepInit, FailureRowsKeepReading) {
  TempDir dir;
  dir.write("short.txt", "1850 0.0001\n1851\n");
  dir.write("negative.txt", "1850 0.0001\n1851 -0.0001\n1852 0.0003\n");
  dir.write("garbage.txt", "1850 0.0001\n1851 0.0002\n1852 x\n");
  const char* missing_pair =
      "Error reading annual Ndep array, ctrl_init()\n"
      "Note: file must contain a pair of values for each\n"
      "simyear: year and Ndep.\n";
  const char* no_name =
      "Error reading string value from @... exiting\n"
      "Error scanning annual Ndep filename\n";
  // An unreadable word stays in the file for the next read. With the flag "on", the year read is
  // skipped, the industrial value read meets "on" and fails as well, and the file name read then
  // takes "on", which leaves 1990 next. With "lots" as the industrial value, "lots" is taken as
  // the name, and no file is opened after the error. The name line must be present even with the
  // ramp off. A negative value is refused, while the test above shows that zero is accepted.
  const std::vector<ReaderCase> cases = {
      {"ramp off, file need not exist", "RAMP_NDEP\n0\n1990\n0.001\nno/such/file\nEPC_FILE\n", "",
       0, "EPC_FILE"},
      {"fewer pairs than simyears", "RAMP_NDEP\n1\n1990\n0.001\n$D/short.txt\nEPC_FILE\n",
       missing_pair, 1, "EPC_FILE"},
      {"negative value", "RAMP_NDEP\n1\n1990\n0.001\n$D/negative.txt\nEPC_FILE\n",
       "Error in ramp_ndep_init(): Ndep must be positive\n", 1, "EPC_FILE"},
      {"value not a number", "RAMP_NDEP\n1\n1990\n0.001\n$D/garbage.txt\nEPC_FILE\n", missing_pair,
       1, "EPC_FILE"},
      {"annual file missing", "RAMP_NDEP\n1\n1990\n0.001\n$D/none.txt\nEPC_FILE\n",
       "Can't open $D/none.txt for binary read ... Exiting\n"
       "Error opening annual Ndep file\n",
       1, "EPC_FILE"},
      {"empty file", "",
       std::string("Error reading string value from @... exiting\n"
                   "Error reading keyword, ramp_ndep_init()\n"
                   "Error reading double value from @... exiting\n"
                   "Error reading industrial Ndep value: ramp_ndep_init()\n") +
           no_name,
       1, ""},
      // After a misspelt keyword the flag line is read as ind_ndep and the
      // year line as the file name.
      {"misspelt keyword", "RAMP_NDEPS\n1\n1990\n0.001\n$D/short.txt\nEPC_FILE\n",
       "Expecting keyword --> RAMP_NDEP in @\n", 1, "0.001"},
      {"flag not a number", "RAMP_NDEP\non\n1990\n0.001\n$D/short.txt\nEPC_FILE\n",
       std::string("Error reading int value from @ ... exiting\n"
                   "Error reading ramp Ndep flag: ramp_ndep_init()\n"
                   "Error reading double value from @... exiting\n"
                   "Error reading industrial Ndep value: ramp_ndep_init()\n"),
       1, "1990"},
      {"reference year not a number", "RAMP_NDEP\n1\nyear\n0.001\n$D/short.txt\nEPC_FILE\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading year of reference for industrial Ndep: ramp_ndep_init()\n"
       "Error reading double value from @... exiting\n"
       "Error reading industrial Ndep value: ramp_ndep_init()\n",
       1, "0.001"},
      {"industrial value not a number, file not opened",
       "RAMP_NDEP\n1\n1990\nlots\n$D/short.txt\nEPC_FILE\n",
       "Error reading double value from @... exiting\n"
       "Error reading industrial Ndep value: ramp_ndep_init()\n",
       1, "$D/short.txt"},
      {"industrial value line missing", "RAMP_NDEP\n1\n1990\n",
       std::string("Error reading double value from @... exiting\n"
                   "Error reading industrial Ndep value: ramp_ndep_init()\n") +
           no_name,
       1, ""},
      {"file name missing with the ramp off", "RAMP_NDEP\n0\n1990\n0.001\n", no_name, 1, ""},
  };
  // Three pairs are asked for: short.txt breaks off in the second, and garbage.txt fails in the
  // third.
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    ndepcontrol ndepctrl;
    return ramp_ndep_init(ctx, init, ndepctrl, 3);
  });
}

TEST(RampNdepInit, NegativeSimyearsIsRefused) {
  TempDir dir;
  dir.write("ok.txt", "1850 0.0001\n");
  // The flag is 1 and ok.txt exists, so neither a skipped ramp nor a missing file can explain the
  // result. The block has still been read to its end.
  const std::vector<ReaderCase> cases = {
      {"negative simyears", "RAMP_NDEP\n1\n1990\n0.001\n$D/ok.txt\nEPC_FILE\n",
       "Error allocating for annual Ndep array, ramp_Ndep_init()\n", 1, "EPC_FILE"},
  };
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    ndepcontrol ndepctrl;
    return ramp_ndep_init(ctx, init, ndepctrl, -1);
  });
}
