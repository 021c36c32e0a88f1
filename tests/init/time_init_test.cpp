/*
 * Checks time_init, which reads a keyword line and five ints into the control record. The first
 * test confirms the order of the fields and that another field is left alone; the second lists
 * failures, where reading stops at the first bad line with the reader's message followed by one
 * for the field.
 */
#include <gtest/gtest.h>

#include "init.h"
#include "reader_cases.h"
#include "test_support.h"

using pindor_test::expect_reader_cases;
using pindor_test::ReaderCase;
using pindor_test::TempDir;

TEST(TimeInit, ReadsTheFiveValues) {
  TempDir dir;
  pindor_test::OpenText in(dir.write(
      "init.txt",
      "TIME_DEFINE\n30 metyears\n\n100 simyears\n1950 first year\n1  spinup\n6000 max\nNEXT\n"));
  control ctrl;
  // A value other than zero shows up a reader that resets the record.
  ctrl.dodaily = 7;
  pindor_test::Captured cap;
  EXPECT_EQ(time_init(cap.sink, in.f, ctrl), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(ctrl.metyears, 30);
  EXPECT_EQ(ctrl.simyears, 100);
  EXPECT_EQ(ctrl.simstartyear, 1950);
  EXPECT_EQ(ctrl.spinup, 1);
  EXPECT_EQ(ctrl.maxspinyears, 6000);
  EXPECT_EQ(ctrl.dodaily, 7);  // the rest of the record is left alone
}

TEST(TimeInit, FailureRows) {
  TempDir dir;
  // Negative and zero values pass, so any range check is left to the caller. "thirty" stays in the
  // stream, while 1e3 and 99999999999 are consumed before they are refused, leaving nothing.
  // TIME_DEFINED fails although it begins with the keyword, because whole words are compared.
  const std::vector<ReaderCase> cases = {
      {"no values range-checked", "TIME_DEFINE\n-1\n-5\n0\n-3\n-9\nNEXT\n", "", 0, "NEXT"},
      {"empty file", "",
       "Error reading string value from @... exiting\n"
       "Error reading keyword for control data\n",
       1, ""},
      {"misspelt keyword", "TIME_DEFINED\n1\n1\n1\n0\n0\n",
       "Expecting keyword --> TIME_DEFINE in file @\n", 1, "1"},
      {"metyears", "TIME_DEFINE\nthirty\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading number of met years: time_init()\n",
       1, "thirty"},
      {"garbage bytes", "TIME_DEFINE\n\x01\xff\xfe\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading number of met years: time_init()\n",
       1, "\x01\xff\xfe"},
      {"int in exponent notation", "TIME_DEFINE\n1\n1e3\n",
       // An int value is the whole word, not the 1 in front of e3.
       "Error: @, line 3 holds \"1e3\", not a whole integer; an integer value line holds a "
       "whole integer, then its comment after white space\n"
       "Error reading int value from @ ... exiting\n"
       "Error reading simyears: time_init(), time_init\n",
       1, ""},
      {"simyears too large", "TIME_DEFINE\n1\n99999999999\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading simyears: time_init(), time_init\n",
       1, ""},
      {"spinup", "TIME_DEFINE\n1\n1\n1950\nyes\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading spinup flag: time_init(), time_init\n",
       1, "yes"},
      {"max spinup years", "TIME_DEFINE\n1\n1\n1950\n0\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading max spinup years: time_init(), time_init\n",
       1, ""},
  };
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    control ctrl;
    return time_init(ctx.messages, init, ctrl);
  });
}
