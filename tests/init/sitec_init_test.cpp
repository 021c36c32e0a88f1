/*
 * Checks sitec_init, which reads a SITE block of nine numbers and derives the soil constants from
 * depth and texture. One test follows the derived values for a single soil, first against rounded
 * figures and then bit for bit against the formulas. The other runs a table of bad blocks: range
 * errors come after the whole block has been read, while an unreadable line ends the reading with
 * a message for that field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "init.h"
#include "reader_cases.h"
#include "test_support.h"

using pindor_test::expect_reader_cases;
using pindor_test::ReaderCase;
using pindor_test::TempDir;

namespace {

// Builds a complete block in the order the reader expects, varying the fields that are
// range-checked. The trailing RAMP_NDEP is the word the stream must stand at once the nine values
// are consumed.
std::string site_block(const std::string& depth, const std::string& sand, const std::string& silt,
                       const std::string& clay, const std::string& lat = "-44.2") {
  return "SITE\n" + depth + " (m) depth\n" + sand + " sand\n" + silt + " silt\n" + clay +
         " clay\n977.0 elev\n" + lat + " lat\n0.2 albedo\n0.0008 ndep\n0.0002 nfix\nRAMP_NDEP\n";
}

}  // namespace

TEST(SitecInit, PedotransferConstantsForSand30Silt40Clay30) {
  TempDir dir;
  pindor_test::OpenText in(dir.write("init.txt", site_block("1.0", "30", "40", "30")));
  siteconst sitec;
  pindor_test::Captured cap;
  ASSERT_EQ(sitec_init(cap.sink, in.f, sitec), 0);
  EXPECT_EQ(cap.sink.messages, "");
  EXPECT_NEAR(sitec.soil_b, -7.72, 1e-12);
  EXPECT_NEAR(sitec.vwc_sat, 0.4513, 1e-12);
  // For 30% sand and 40% silt the exponent is 1.54 - 0.285 + 0.252 = 1.507, and 9.8e-05 times
  // 10^1.507 is about 0.00315, with the sign turned negative.
  EXPECT_NEAR(sitec.psi_sat, -3.15e-3, 0.005e-3);
  EXPECT_NEAR(sitec.vwc_fc, 0.37, 0.005);
  EXPECT_NEAR(sitec.soilw_sat, 451.3, 1e-9);
  EXPECT_NEAR(sitec.soilw_fc, 369.0, 0.5);
  // The constants in the order and grouping that make runs reproducible.
  EXPECT_EQ(sitec.psi_sat, -(9.8e-05 * std::pow(10.0, 1.54 - 0.0095 * 30.0 + 0.0063 * 40.0)));
  // Exact equality holds only while the reader evaluates in this same order. Here -0.015 /
  // -0.00315 is about 4.76, which raised to 1 / -7.72 gives about 0.817; times 0.4513 that is
  // about 0.369, or 369 once multiplied by the depth of 1.0 and by 1000.
  EXPECT_EQ(sitec.vwc_fc, sitec.vwc_sat * std::pow(-0.015 / sitec.psi_sat, 1.0 / sitec.soil_b));
  EXPECT_EQ(sitec.soilw_fc, sitec.vwc_fc * 1.0 * 1000.0);
  EXPECT_EQ(sitec.soil_depth, 1.0);
  EXPECT_EQ(sitec.elev, 977.0);
  EXPECT_EQ(sitec.lat, -44.2);
  EXPECT_EQ(sitec.sw_alb, 0.2);
  EXPECT_EQ(sitec.ndep, 0.0008);
  EXPECT_EQ(sitec.nfix, 0.0002);
}

TEST(SitecInit, FailureRows) {
  TempDir dir;
  const char* texture =
      "Error: %sand + %silt + %clay  MUST EQUAL 100%\n"
      "Check values in initialization file.\n";
  const char* range =
      "Error: %sand, %silt and %clay must each be between 0 and 100%\n"
      "Check values in initialization file.\n";
  // The vector isn't const because the rows for unreadable lines are appended below. Three times
  // 33.3 makes 99.9 and fails the sum, while 110, -10 and 0 add up to 100 and so reach the range
  // message. Latitudes of exactly 90 and -90 are accepted, but a depth of 0 is not.
  std::vector<ReaderCase> cases = {
      {"40 40 20 passes", site_block("1.5", "40", "40", "20"), "", 0, "RAMP_NDEP"},
      {"pure sand passes", site_block("1.5", "100", "0", "0"), "", 0, "RAMP_NDEP"},
      {"33.3 x 3", site_block("1.0", "33.3", "33.3", "33.3"), texture, 1, "RAMP_NDEP"},
      {"sum above 100", site_block("1.0", "40", "40", "21"), texture, 1, "RAMP_NDEP"},
      {"negative fraction summing to 100", site_block("1.0", "110", "-10", "0"), range, 1,
       "RAMP_NDEP"},
      {"zero depth", site_block("0.0", "30", "40", "30"),
       "Error: soil depth must be greater than 0.0 m, sitec_init()\n", 1, "RAMP_NDEP"},
      {"negative depth", site_block("-1", "30", "40", "30"),
       "Error: soil depth must be greater than 0.0 m, sitec_init()\n", 1, "RAMP_NDEP"},
      {"latitude 90 passes", site_block("1.0", "30", "40", "30", "90"), "", 0, "RAMP_NDEP"},
      {"latitude -90 passes", site_block("1.0", "30", "40", "30", "-90.0"), "", 0, "RAMP_NDEP"},
      {"latitude beyond the pole", site_block("1.0", "30", "40", "30", "141.8"),
       "Error: site latitude must be from -90.0 to 90.0 degrees, not 141.8, sitec_init()\n", 1,
       "RAMP_NDEP"},
      {"latitude beyond the south pole", site_block("1.0", "30", "40", "30", "-90.5"),
       "Error: site latitude must be from -90.0 to 90.0 degrees, not -90.5, sitec_init()\n", 1,
       "RAMP_NDEP"},
      {"empty file", "",
       "Error reading string value from @... exiting\n"
       "Error reading keyword, sitec_init()\n",
       1, ""},
      {"misspelt keyword", "SITES\n1.0\n", "Expecting keyword --> SITE in @\n", 1, "1.0"},
  };
  // Each value line in turn replaced by a word.
  const char* errors[] = {
      "Error reading soil depth, sitec_init()\n",
      "Error reading percent sand, sitec_init()\n",
      "Error reading percent silt, sitec_init()\n",
      "Error reading percent clay, sitec_init()\n",
      "Error reading elevation, sitec_init()\n",
      "Error reading site latitude, sitec_init()\n",
      "Error reading shortwave albedo, sitec_init()\n",
      "Error reading N deposition, sitec_init()\n",
      "Error reading N fixation, sitec_init()\n",
  };
  // These are valid values in file order, and entry k belongs to errors[k]; the two arrays must
  // stay in step.
  const char* values[] = {"1.0", "30", "40", "30", "977", "45", "0.2", "0.0008", "0.0002"};
  for (int line = 0; line < 9; ++line) {
    std::string text = "SITE\n";
    for (int k = 0; k < 9; ++k) text += std::string(k == line ? "bad" : values[k]) + "\n";
    cases.push_back({errors[line], text,
                     std::string("Error reading double value from @... exiting\n") + errors[line],
                     1, "bad"});
  }
  expect_reader_cases(dir, cases, [](run_context& ctx, const file& init) {
    siteconst sitec;
    return sitec_init(ctx.messages, init, sitec);
  });
}
