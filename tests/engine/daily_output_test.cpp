/*
 * Checks that the values selected by output codes are read through the map, rounded to float into
 * the day array and, when daily output is on, appended to the binary file. Monthly averaging alone
 * also fills the array, without a write.
 */
#include <gtest/gtest.h>

#include "output_files.h"
#include "pindor_routines.h"

using pindor_test::OutFile;
using pindor_test::TempDir;

namespace {

struct DailyFixture {
  double a = 0.1;  // needs more than 24 significant bits
  double b = -1234.5;
  output_map map{};
  // Code 7 appears twice and out of numeric order, so the output must follow this list and repeat
  // the value.
  int codes[3] = {7, 3, 7};
  control ctrl;
  // The -9 marks entries that no call has filled.
  float dayarr[3] = {-9.0f, -9.0f, -9.0f};
  DailyFixture() {
    // The map points at this object's own members, so a later change to a is seen by the next
    // call.
    map[3] = &b;
    map[7] = &a;
    ctrl.ndayout = 3;
    ctrl.daycodes = codes;
  }
};

}  // namespace

TEST(DailyOutput, ValuesAreRoundedToFloatInCodeOrderAndWritten) {
  TempDir dir;
  OutFile out(dir, "r.dayout");
  DailyFixture fx;
  fx.ctrl.dodaily = 1;
  EXPECT_EQ(daily_output(fx.ctrl, fx.map, fx.dayarr, out.f, 0, 0), 0);
  fx.a = 2.0;
  EXPECT_EQ(daily_output(fx.ctrl, fx.map, fx.dayarr, out.f, 0, 1), 0);
  const std::vector<float> v = out.floats();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], 0.1f);
  // Confirms that 0.1 lost precision on its way through float.
  EXPECT_NE(static_cast<double>(v[0]), 0.1);
  EXPECT_EQ(v[1], -1234.5f);
  EXPECT_EQ(v[2], 0.1f);
  EXPECT_EQ(v[3], 2.0f);
}

TEST(DailyOutput, FillsTheDayArrayForAveragesWithoutWritingTheDailyFile) {
  TempDir dir;
  OutFile out(dir, "r.dayout");
  DailyFixture fx;
  fx.ctrl.domonavg = 1;
  EXPECT_EQ(daily_output(fx.ctrl, fx.map, fx.dayarr, out.f, 0, 0), 0);
  EXPECT_EQ(fx.dayarr[1], -1234.5f);
  EXPECT_TRUE(out.floats().empty());

  DailyFixture off;  // no daily-based file: the day array is not touched
  EXPECT_EQ(daily_output(off.ctrl, off.map, off.dayarr, out.f, 0, 0), 0);
  EXPECT_EQ(off.dayarr[0], -9.0f);
}
