/*
 * Checks scc_init, which reads a keyword line and five doubles into a climchange record and then
 * tests three of them. A line that can't be read stops it at once with a message for that field,
 * while the range checks run after the reading and each reports for itself.
 */
#include <gtest/gtest.h>

#include "init.h"
#include "reader_cases.h"
#include "test_support.h"

using pindor_test::expect_reader_cases;
using pindor_test::ReaderCase;
using pindor_test::TempDir;

TEST(SccInit, ReadsTheFiveScalars) {
  TempDir dir;
  pindor_test::OpenText in(
      dir.write("init.txt", "CLIM_CHANGE\n2.0 tmax\n-1.5\n1.1\n0.0 vpd\n5e-1\nCO2_CONTROL\n"));
  climchange scc;
  pindor_test::Captured cap;
  EXPECT_EQ(scc_init(cap.sink, in.f, scc), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(scc.s_tmax, 2.0);
  EXPECT_EQ(scc.s_tmin, -1.5);
  EXPECT_EQ(scc.s_prcp, 1.1);
  EXPECT_EQ(scc.s_vpd, 0.0);
  EXPECT_EQ(scc.s_swavgfd, 0.5);
}

TEST(SccInit, FailureRowsAndTheThreeIndependentChecks) {
  TempDir dir;
  const char* prcp = "Error in scc_init(): prcp scalar must be positive\n";
  const char* vpd = "Error in scc_init(): vpd scalar must be positive\n";
  const char* sw = "Error in scc_init(): swavgfd scalar must be positive\n";
  // The checks refuse values below zero: -0.01 fails and 0 passes. A range error still leaves X as
  // the next word, because the five lines were read before the checks. A number that is read but
  // not finite, such as nan, is consumed, whereas "#" stays in the stream.
  const std::vector<ReaderCase> cases = {
      {"zero multipliers accepted", "CLIM_CHANGE\n0\n0\n0\n0\n0\nX\n", "", 0, "X"},
      {"negative offsets accepted", "CLIM_CHANGE\n-3\n-3\n1\n1\n1\nX\n", "", 0, "X"},
      {"prcp only", "CLIM_CHANGE\n0\n0\n-1\n1\n1\nX\n", prcp, 1, "X"},
      {"vpd only", "CLIM_CHANGE\n0\n0\n1\n-1\n1\nX\n", vpd, 1, "X"},
      {"swavgfd only", "CLIM_CHANGE\n0\n0\n1\n1\n-0.01\nX\n", sw, 1, "X"},
      {"prcp and vpd", "CLIM_CHANGE\n0\n0\n-1\n-1\n1\nX\n", std::string(prcp) + vpd, 1, "X"},
      {"all three", "CLIM_CHANGE\n0\n0\n-1\n-1\n-1\nX\n", std::string(prcp) + vpd + sw, 1, "X"},
      {"empty file", "",
       "Error reading string value from @... exiting\n"
       "Error reading keyword, scc_init()\n",
       1, ""},
      {"misspelt keyword", "CLIM-CHANGE\n0\n", "Expecting keyword --> CLIM_CHANGE in @\n", 1, "0"},
      {"tmax", "CLIM_CHANGE\nnan\n",
       "Error reading double value from @... exiting\n"
       "Error reading scalar for tmax, scc_init()\n",
       1, ""},
      {"tmin", "CLIM_CHANGE\n0\ninf\n",
       "Error reading double value from @... exiting\n"
       "Error reading scalar for tmin, scc_init()\n",
       1, ""},
      {"prcp", "CLIM_CHANGE\n0\n0\n1e999\n",
       "Error reading double value from @... exiting\n"
       "Error reading scalar for prcp, scc_init()\n",
       1, ""},
      {"vpd", "CLIM_CHANGE\n0\n0\n1\n\n",
       "Error reading double value from @... exiting\n"
       "Error reading scalar for vpd, scc_init()\n",
       1, ""},
      {"swavgfd", "CLIM_CHANGE\n0\n0\n1\n1\n# comment line\n",
       "Error reading double value from @... exiting\n"
       "Error reading scalar for swavgfd, scc_init()\n",
       1, "#"},
  };
  // Each case gets a fresh record, so no value carries over from the case before.
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    climchange scc;
    return scc_init(ctx.messages, init, scc);
  });
}
