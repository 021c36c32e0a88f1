/*
 * Checks wxfill(), which copies one day of the met arrays into a metvar and derives the day and
 * night temperatures. The target is first filled with sentinels, so a field that was not written
 * is visible. One test uses that to check the filled fields, another to check that the fields
 * wxfill() does not own keep their values.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "met.h"

namespace {

// Two met days; day 1 is a warm wet day, day 0 a day with tmax = tmin.
metarr two_days() {
  // tavg_ra differs from tavg on both days, so taking the wrong one for the soil temperature would
  // show.
  metarr m;
  m.tmax = {4.0, 20.0};
  m.tmin = {4.0, 10.0};
  m.prcp = {0.0, 1.5};
  m.vpd = {100.0, 800.0};
  m.swavgfd = {200.0, 500.0};
  m.par = {90.0, 225.0};
  m.dayl = {30000.0, 50000.0};
  m.tavg = {4.0, 15.0};
  m.tavg_ra = {3.0, 12.5};
  return m;
}

// Every field set to a value no met day holds.
metvar sentinel_metv() {
  // Member pointers let one loop reach the fields by name, without relying on their order in the
  // struct.
  constexpr double metvar::*kFields[] = {&metvar::prcp,
                                         &metvar::tmax,
                                         &metvar::tmin,
                                         &metvar::tavg,
                                         &metvar::tday,
                                         &metvar::tnight,
                                         &metvar::tsoil,
                                         &metvar::vpd,
                                         &metvar::swavgfd,
                                         &metvar::swabs,
                                         &metvar::swtrans,
                                         &metvar::swabs_per_plaisun,
                                         &metvar::swabs_per_plaishade,
                                         &metvar::ppfd_per_plaisun,
                                         &metvar::ppfd_per_plaishade,
                                         &metvar::par,
                                         &metvar::parabs,
                                         &metvar::pa,
                                         &metvar::co2,
                                         &metvar::dayl};
  // Compares the list with the size of the struct: a double added to metvar stops the build until
  // it is listed here too.
  static_assert(std::size(kFields) == sizeof(metvar) / sizeof(double));
  metvar v;
  double sentinel = -999.0;
  // Each field gets its own value, from -999 down to -1018, so a copy between two fields is
  // noticed as well.
  for (double metvar::*f : kFields) v.*f = sentinel--;
  return v;
}

}  // namespace

TEST(Wxfill, FillsTheDayFromTheArrays) {
  const metarr m = two_days();
  metvar v = sentinel_metv();
  ASSERT_EQ(wxfill(m, v, 1), 0);
  // 1.5 cm of rain is 15 mm, and 1 mm over a square metre weighs 1 kg.
  EXPECT_EQ(v.prcp, 15.0);  // cm to kg m-2
  EXPECT_EQ(v.tmax, 20.0);
  EXPECT_EQ(v.tmin, 10.0);
  EXPECT_EQ(v.tavg, 15.0);
  EXPECT_DOUBLE_EQ(v.tday, 16.06);    // 15 + 0.212 * 5
  EXPECT_DOUBLE_EQ(v.tnight, 13.03);  // (16.06 + 10) / 2
  EXPECT_EQ(v.tsoil, 12.5);           // the running mean, not tavg
  EXPECT_EQ(v.vpd, 800.0);
  EXPECT_EQ(v.swavgfd, 500.0);
  EXPECT_EQ(v.par, 225.0);
  EXPECT_EQ(v.dayl, 50000.0);
}

TEST(Wxfill, EqualExtremesGiveOneTemperature) {
  const metarr m = two_days();
  metvar v = sentinel_metv();
  ASSERT_EQ(wxfill(m, v, 0), 0);
  // With tmax equal to tavg the 0.212 term is 0, so day and night temperatures both stay at 4.0.
  EXPECT_EQ(v.tday, 4.0);
  EXPECT_EQ(v.tnight, 4.0);
  EXPECT_EQ(v.tavg, 4.0);
  EXPECT_EQ(v.prcp, 0.0);
}

TEST(Wxfill, LeavesRadiationPressureAndCo2Alone) {
  const metarr m = two_days();
  // Kept as the reference; the call works on a copy.
  const metvar before = sentinel_metv();
  metvar v = before;
  ASSERT_EQ(wxfill(m, v, 1), 0);
  EXPECT_EQ(v.swabs, before.swabs);
  EXPECT_EQ(v.swtrans, before.swtrans);
  EXPECT_EQ(v.swabs_per_plaisun, before.swabs_per_plaisun);
  EXPECT_EQ(v.swabs_per_plaishade, before.swabs_per_plaishade);
  EXPECT_EQ(v.ppfd_per_plaisun, before.ppfd_per_plaisun);
  EXPECT_EQ(v.ppfd_per_plaishade, before.ppfd_per_plaishade);
  EXPECT_EQ(v.parabs, before.parabs);
  EXPECT_EQ(v.pa, before.pa);
  EXPECT_EQ(v.co2, before.co2);
}
