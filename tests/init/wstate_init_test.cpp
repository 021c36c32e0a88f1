/*
 * Runs wstate_init() on small init-file texts and checks the status, the messages and the two
 * water amounts it stores. The snowpack is taken as read, while the second number is a proportion
 * of saturation that becomes kg/m2 through the site's soilw_sat. The first test walks a table of
 * good and bad blocks; the second checks that full saturation gives the site's own value on
 * several soils.
 */
#include <gtest/gtest.h>

#include "block_reader_support.h"
#include "init.h"
#include "test_support.h"

using block_test::read_block;
using pindor_test::TempDir;

namespace {

// Keeps soilw_sat consistent with the other two fields: m3/m3 times m times 1000 kg/m3 of water,
// so 0.45 and 1.0 give 450 kg/m2.
siteconst site(double vwc_sat, double soil_depth) {
  siteconst s;
  s.vwc_sat = vwc_sat;
  s.soil_depth = soil_depth;
  s.soilw_sat = vwc_sat * soil_depth * 1000.0;
  return s;
}

// Expected for numbers that parse but fall outside the range; nan is refused earlier, as an
// unreadable double.
const char* const kRange = "Error: initial soil water proportion must be >= 0.0 and <= 1.0\n";

}  // namespace

TEST(WstateInit, ReadsSnowpackAndSoilWaterOrSaysWhy) {
  struct Case {
    const char* init;
    int status;
    double snowpack;
    double soilwater;
    const char* output;
  } cases[] = {
      // 0.45 m3/m3 x 1 m x 0.5 of saturation = 225 kg/m2.
      {"W_STATE\n12.5  snow\n0.5   of saturation\n", 0, 12.5, 225.0, ""},
      {"W_STATE\n0.0\n0.0\n", 0, 0.0, 0.0, ""},
      {"W_STATE\n-3.0\n1.0\n", 0, -3.0, 450.0, ""},  // the snowpack is not tested
      {"W_STATE\n0.0\n1.01\n", 1, 0.0, 0.0, kRange},
      {"W_STATE\n0.0\n-0.01\n", 1, 0.0, 0.0, kRange},
      {"W_STATE\n0.0\n1e300\n", 1, 0.0, 0.0, kRange},
      {"W_STATE\n0.0\nnan\n", 1, 0.0, 0.0,
       "Error reading double value from @init... exiting\nError reading soilwater, "
       "wstate_init()\n"},
      {"W_STATE\n0.0\n", 1, 0.0, 0.0,
       "Error reading double value from @init... exiting\nError reading soilwater, "
       "wstate_init()\n"},
      {"W_STATE\nlots\n0.5\n", 1, 0.0, 0.0,
       "Error reading double value from @init... exiting\nError reading snowpack, wstate_init()\n"},
      {"W_STATE\n\xff\xfe\x01\n0.5\n", 1, 0.0, 0.0,
       "Error reading double value from @init... exiting\nError reading snowpack, wstate_init()\n"},
      {"W_STATES\n0.0\n0.5\n", 1, 0.0, 0.0, "Expexting keyword --> W_STATE in @init\n"},
      {"", 1, 0.0, 0.0,
       "Error reading string value from @init... exiting\nError reading keyword, wstate_init()\n"},
  };
  TempDir dir;
  const siteconst sitec = site(0.45, 1.0);
  for (const Case& c : cases) {
    // A new wstate for each row, so an amount stored by one row cannot satisfy the next.
    wstate ws;
    const auto o = read_block(dir, c.init, [&](run_context& ctx, const file& f) {
      return wstate_init(ctx.messages, f, sitec, ws);
    });
    EXPECT_EQ(o.status, c.status) << c.init;
    EXPECT_EQ(o.output, c.output) << c.init;
    // The amounts are compared only on success; the zeros in the failing rows are fillers.
    if (c.status == 0) {
      EXPECT_EQ(ws.snowpack, c.snowpack) << c.init;
      EXPECT_EQ(ws.soilwater, c.soilwater) << c.init;
    }
  }
}

TEST(WstateInit, FullSaturationIsTheSitesSaturatedWater) {
  pindor_test::Captured cap;
  TempDir dir;
  // Depths other than 1 m show that the depth counts: 0.37 and 1.7 give about 629 kg/m2, 0.41 and
  // 0.3 about 123.
  for (const siteconst& sitec : {site(0.45, 1.0), site(0.37, 1.7), site(0.41, 0.3)}) {
    wstate ws;
    ASSERT_EQ(
        wstate_init(cap.sink, pindor_test::OpenText(dir.write("w.ini", "W_STATE\n0\n1.0\n")).f,
                    sitec, ws),
        0);
    EXPECT_EQ(ws.soilwater, sitec.soilw_sat);
    // The other water pools and the sources and sinks are left as they were.
    EXPECT_EQ(ws.canopyw, 0.0);
    EXPECT_EQ(ws.prcp_src, 0.0);
    EXPECT_EQ(ws.trans_snk, 0.0);
  }
}
