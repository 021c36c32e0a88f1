/*
 * Writes small hand-made series with write_csv into a temporary directory and compares the text
 * that comes out. The helper series() supplies two fixed codes and leaves the kind, the number of
 * years and the values to each test; the kind decides the leading columns and the records per
 * year. bits() serves the round trip, where equal values are not enough.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "run_outputs.h"
#include "test_support.h"

using pindor_export::kOutputKinds;
using pindor_export::output_series;
using pindor_test::TempDir;

namespace {

// values holds record after record, two values each, so its length must be years x records per
// year x 2: for two years of months, 2 x 12 x 2 = 48.
output_series series(int kind, int years, std::vector<float> values) {
  output_series s;
  s.info = &kOutputKinds[kind];
  s.codes = {20, 17};
  s.names = {"soilwater", "metv_pa"};
  s.years = years;
  s.first_year = 2001;
  s.values = std::move(values);
  return s;
}

// memcpy reads the bits without breaking the aliasing rules. Comparing bits tells -0.0 from 0.0,
// which == does not.
std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

}  // namespace

TEST(CsvExport, HeaderRowAndOneRowPerRecord) {
  TempDir dir;
  const std::string path = (dir.path() / "r.annavgout.csv").string();
  // Nine significant digits are enough to tell any two floats apart: 0.1f shows as 0.100000001,
  // while 1.5 stays short.
  ASSERT_EQ(pindor_export::write_csv(series(2, 2, {1.5f, 0.1f, -2.0f, 1e-10f}), path), 0);
  EXPECT_EQ(pindor_test::read_file(path),
            "year,soilwater,metv_pa\n"
            "2001,1.5,0.100000001\n"
            "2002,-2,1.00000001e-10\n");

  std::vector<float> months(24 * 2, 0.0f);
  ASSERT_EQ(pindor_export::write_csv(series(1, 2, months), path), 0);
  std::istringstream lines(pindor_test::read_file(path));
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // One header row and 24 months: rows[12] ends 2001 and rows[13] begins 2002 with month 1 again.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "year,month,soilwater,metv_pa");
  EXPECT_EQ(rows[1], "2001,1,0,0");
  EXPECT_EQ(rows[12], "2001,12,0,0");
  EXPECT_EQ(rows[13], "2002,1,0,0");

  std::vector<float> days(365 * 2, 0.0f);
  ASSERT_EQ(pindor_export::write_csv(series(0, 1, days), path), 0);
  const std::string text = pindor_test::read_file(path);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "year,yday,soilwater,metv_pa\n2001,1,0,0\n");
  EXPECT_NE(text.find("\n2001,365,0,0\n"), std::string::npos);
}

// Every float, the extreme ones included, reads back to the same bits.
TEST(CsvExport, ValuesReadBackToTheSameFloat) {
  const std::vector<float> values = {0.1f,
                                     1.0f / 3.0f,
                                     16777217.0f,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     FLT_MIN,
                                     std::numeric_limits<float>::denorm_min(),
                                     -0.0f,
                                     std::nextafter(1.0f, 2.0f),
                                     std::numeric_limits<float>::infinity(),
                                     123456.789f,
                                     -9.87654e-5f};
  TempDir dir;
  const std::string path = (dir.path() / "r.annout.csv").string();
  output_series s = series(3, 6, values);
  ASSERT_EQ(pindor_export::write_csv(s, path), 0);
  std::istringstream lines(pindor_test::read_file(path));
  std::string line;
  std::getline(lines, line);
  std::size_t i = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    // Takes the year off the row, so that only values are compared.
    std::getline(fields, field, ',');
    while (std::getline(fields, field, ',')) {
      ASSERT_LT(i, values.size());
      EXPECT_EQ(bits(std::strtof(field.c_str(), nullptr)), bits(values[i])) << field;
      i++;
    }
  }
  // Catches a file that ends early, which the loop alone would let pass.
  EXPECT_EQ(i, values.size());
}

TEST(CsvExport, AFileThatCannotBeCreatedFails) {
  TempDir dir;
  const std::string path = (dir.path() / "no" / "r.annout.csv").string();
  testing::internal::CaptureStdout();
  EXPECT_EQ(pindor_export::write_csv(series(3, 1, {1.0f, 2.0f}), path), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error creating " + path + ": No such file or directory\n");
}
