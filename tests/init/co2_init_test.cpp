/*
 * Runs co2_init on small init files in a temporary directory and checks its status, its messages
 * and the co2control it fills. The block is a keyword, a flag, a constant and the name of an
 * annual file, which is opened only when the flag asks for it. Rows given to expect_reader_cases
 * also state the word that should come next in the init file, so a reader stopping on the wrong
 * line is noticed.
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

TEST(Co2Init, ConstantCo2OnlyReadsTheFileName) {
  TempDir dir;
  // The named file does not exist, so status 0 shows that flag 0 keeps co2_init from opening it.
  // The name line is still required, and words after a value, such as ppm, are skipped.
  pindor_test::OpenText in(
      dir.write("init.txt", "CO2_CONTROL\n0 constant\n294.8 ppm\nno/such/co2.txt\nSITE\n"));
  co2control co2;
  pindor_test::Captured cap;
  EXPECT_EQ(co2_init(cap.ctx, in.f, co2, 3), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_EQ(co2.varco2, 0);
  EXPECT_EQ(co2.co2ppm, 294.8);
  EXPECT_TRUE(co2.co2ppm_array.empty());
}

TEST(Co2Init, AnnualValuesArePairsWhateverTheLineBreaks) {
  TempDir dir;
  // Two pairs on one line, one split over two lines, and more pairs than years.
  const std::string annual = dir.write("co2.txt", "1950 310.5 1951 311.0\n1952\n0.0\n1953 -1\n");
  pindor_test::OpenText in(dir.write("init.txt", "CO2_CONTROL\n1\n350\n" + annual + "\nSITE\n"));
  co2control co2;
  pindor_test::Captured cap;
  EXPECT_EQ(co2_init(cap.ctx, in.f, co2, 3), 0);
  EXPECT_EQ(cap.sink.messages, "");
  // With 3 years the pairs 1950 310.5, 1951 311.0 and 1952 0.0 are taken and reading ends. The -1
  // of 1953 is not reached, so it raises no error, and 0.0 counts as valid.
  EXPECT_EQ(co2.co2ppm_array, (std::vector<double>{310.5, 311.0, 0.0}));
}

TEST(Co2Init, FailureRows) {
  TempDir dir;
  dir.write("short.txt", "1950 310.5\n1951 311.0\n");
  dir.write("negative.txt", "1950 310.5\n1951 -0.1\n1952 312\n");
  dir.write("garbage.txt", "1950 310.5\n1951 abc\n1952 312\n");
  dir.write("nan.txt", "1950 310.5 1951 nan 1952 312\n");
  dir.write("ok.txt", "1950 310.5 1951 311 1952 312\n");
  // 1951's value left out: 1952 would be its CO2 and 312.5 a year.
  dir.write("value_left_out.txt", "1950 310.5\n1951\n1952 312.5\n1953 313\n");
  // The length is given because the text holds a zero byte, where a plain literal would end: 11
  // bytes of first line, 4 odd bytes and 5 more make 20.
  dir.write("binary.txt", std::string("1950 310.5\n\0\x01\xff\xfe 312\n", 20));
  const char* missing_pair =
      "Error reading annual CO2 array, ctrl_init()\n"
      "Note: file must contain a pair of values for each\n"
      "simyear: year and CO2.\n";
  const char* negative = "Error in co2_init(): co2 (ppm) must be positive\n";
  // After a failed keyword, flag or constant the remaining numbers are skipped, but the file name
  // is still read. A word that is not a number stays unread, so yes or ppm is then taken as the
  // name. A negative constant does not stop the annual file from being read, hence the doubled
  // message when both are negative.
  const std::vector<ReaderCase> cases = {
      {"zero constant accepted", "CO2_CONTROL\n0\n0.0\nnone\nSITE\n", "", 0, "SITE"},
      {"negative constant", "CO2_CONTROL\n0\n-0.1\nnone\nSITE\n", negative, 1, "SITE"},
      {"negative constant with annual values", "CO2_CONTROL\n1\n-5\n$D/ok.txt\nSITE\n", negative, 1,
       "SITE"},
      {"fewer pairs than simyears", "CO2_CONTROL\n1\n350\n$D/short.txt\nSITE\n", missing_pair, 1,
       "SITE"},
      {"negative annual value", "CO2_CONTROL\n1\n350\n$D/negative.txt\nSITE\n", negative, 1,
       "SITE"},
      {"negative annual value and constant", "CO2_CONTROL\n1\n-1\n$D/negative.txt\nSITE\n",
       std::string(negative) + negative, 1, "SITE"},
      {"annual value not a number", "CO2_CONTROL\n1\n350\n$D/garbage.txt\nSITE\n", missing_pair, 1,
       "SITE"},
      {"annual value nan", "CO2_CONTROL\n1\n350\n$D/nan.txt\nSITE\n", missing_pair, 1, "SITE"},
      {"a value left out", "CO2_CONTROL\n1\n350\n$D/value_left_out.txt\nSITE\n", missing_pair, 1,
       "SITE"},
      {"annual file of garbage bytes", "CO2_CONTROL\n1\n350\n$D/binary.txt\nSITE\n", missing_pair,
       1, "SITE"},
      {"annual file missing", "CO2_CONTROL\n1\n350\n$D/none.txt\nSITE\n",
       "Can't open $D/none.txt for binary read ... Exiting\n"
       "Error opening annual CO2 file\n",
       1, "SITE"},
      {"empty file", "",
       "Error reading string value from @... exiting\n"
       "Error reading keyword, co2_init()\n"
       "Error reading string value from @... exiting\n"
       "Error scanning annual co2 filename\n",
       1, ""},
      // The word after a misspelt keyword is read as the file name.
      {"misspelt keyword", "CO2_CONTROLS\n1\n350\n$D/ok.txt\nSITE\n",
       "Expecting keyword --> CO2_CONTROL in @\n", 1, "350"},
      {"flag not a number", "CO2_CONTROL\nyes\n350\n$D/ok.txt\nSITE\n",
       "Error reading int value from @ ... exiting\n"
       "Error reading variable CO2 flag: co2_init()\n",
       1, "350"},
      {"constant not a number", "CO2_CONTROL\n1\nppm\n$D/ok.txt\nSITE\n",
       "Error reading double value from @... exiting\n"
       "Error reading constant CO2 value: co2_init()\n",
       1, "$D/ok.txt"},
      {"constant line missing", "CO2_CONTROL\n0\n",
       "Error reading double value from @... exiting\n"
       "Error reading constant CO2 value: co2_init()\n"
       "Error reading string value from @... exiting\n"
       "Error scanning annual co2 filename\n",
       1, ""},
      {"file name missing with constant CO2", "CO2_CONTROL\n0\n350\n",
       "Error reading string value from @... exiting\n"
       "Error scanning annual co2 filename\n",
       1, ""},
      // The constant is still checked after the file-name line failed.
      {"file name missing with a negative constant", "CO2_CONTROL\n0\n-350\n",
       std::string("Error reading string value from @... exiting\n"
                   "Error scanning annual co2 filename\n") +
           negative,
       1, ""},
  };
  // A fresh co2control for each call keeps one row's values out of the next. The 3 years match the
  // three pairs of ok.txt, while short.txt fails on its third.
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    co2control co2;
    return co2_init(ctx, init, co2, 3);
  });
}

TEST(Co2Init, SimyearsSizesTheArray) {
  TempDir dir;
  dir.write("ok.txt", "1950 310.5 1951 311 1952 312\n");
  // 1951's value left out: 1952 would be its CO2 and 312.5 a year.
  dir.write("value_left_out.txt", "1950 310.5\n1951\n1952 312.5\n1953 313\n");
  // Zero years need no pair, so the array stays empty and the status is 0 even with the annual
  // flag set.
  const std::vector<ReaderCase> zero = {
      {"no simulated years", "CO2_CONTROL\n1\n350\n$D/ok.txt\nSITE\n", "", 0, "SITE"}};
  expect_reader_cases(dir, zero, [](run_context& ctx, const file& init) {
    co2control co2;
    const int status = co2_init(ctx, init, co2, 0);
    EXPECT_TRUE(co2.co2ppm_array.empty());
    return status;
  });
  const std::vector<ReaderCase> refused = {
      {"negative simyears", "CO2_CONTROL\n1\n350\n$D/ok.txt\nSITE\n",
       "Error allocating for annual CO2 array, co2_init()\n", 1, "SITE"},
      // A huge simyears fails at the end of the short file, without a huge array.
      {"huge simyears", "CO2_CONTROL\n1\n350\n$D/ok.txt\nSITE\n",
       "Error reading annual CO2 array, ctrl_init()\n"
       "Note: file must contain a pair of values for each\n"
       "simyear: year and CO2.\n",
       1, "SITE"},
  };
  // The lambda takes one entry per call, so the entries must follow the order of the rows in
  // refused: -4 for the first, 2147483647 for the second.
  int simyears[] = {-4, 2147483647};
  int k = 0;
  expect_reader_cases(dir, refused, [&](run_context& ctx, const file& init) {
    co2control co2;
    return co2_init(ctx, init, co2, simyears[k++]);
  });
}
