/*
 * Checks that dayphen() copies one day's five counters from the calendar into a phenvar, and
 * refuses a day the calendar does not hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "phenology.h"
#include "test_support.h"

namespace {

// The tens digit tells the array and the units digit the day, so a mixed-up copy can be
// recognised.
phenarray three_days() {
  phenarray a;
  a.remdays_curgrowth = {10, 11, 12};
  a.remdays_transfer = {20, 21, 22};
  a.remdays_litfall = {30, 31, 32};
  a.predays_transfer = {40, 41, 42};
  a.predays_litfall = {50, 51, 52};
  return a;
}

}  // namespace

TEST(Dayphen, CopiesTheCountersOfTheDay) {
  pindor_test::Captured cap;
  const phenarray a = three_days();
  phenvar phen;
  EXPECT_EQ(dayphen(cap.sink, a, phen, 2), 0);
  EXPECT_EQ(phen.remdays_curgrowth, 12.0);
  EXPECT_EQ(phen.remdays_transfer, 22.0);
  EXPECT_EQ(phen.remdays_litfall, 32.0);
  EXPECT_EQ(phen.predays_transfer, 42.0);
  EXPECT_EQ(phen.predays_litfall, 52.0);
}

TEST(Dayphen, RejectsADayOutsideTheCalendar) {
  // Only one array is short, so day 2 must be checked against that array too.
  phenarray shortened = three_days();
  shortened.predays_litfall.pop_back();
  const struct {
    const phenarray& cal;
    int metday;
  } cases[] = {{three_days(), -1}, {three_days(), 3}, {shortened, 2}};
  for (const auto& c : cases) {
    phenvar phen;
    pindor_test::Captured cap;
    EXPECT_EQ(dayphen(cap.sink, c.cal, phen, c.metday), 1);
    EXPECT_EQ(cap.sink.messages, "Error: met day " + std::to_string(c.metday) +
                                     " lies outside the phenological calendar, dayphen()\n");
    // The default value remains: a refused day copies nothing, not even from arrays that hold it.
    EXPECT_EQ(phen.remdays_curgrowth, 0.0);
  }
}
