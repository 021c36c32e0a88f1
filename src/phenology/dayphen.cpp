// The day's phenological counters, taken from the calendar.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "phenology.h"

namespace {

struct Counter {
  std::vector<int> phenarray::*calendar;
  double phenvar::*today;
};

constexpr Counter kCounters[] = {
    {&phenarray::remdays_curgrowth, &phenvar::remdays_curgrowth},
    {&phenarray::remdays_transfer, &phenvar::remdays_transfer},
    {&phenarray::remdays_litfall, &phenvar::remdays_litfall},
    {&phenarray::predays_transfer, &phenvar::predays_transfer},
    {&phenarray::predays_litfall, &phenvar::predays_litfall},
};

}  // namespace

int dayphen(message_sink& msg, const phenarray& phenarr, phenvar& phen, int metday) {
  for (const Counter& c : kCounters) {
    if (metday < 0 || static_cast<std::size_t>(metday) >= (phenarr.*c.calendar).size()) {
      msg.print("Error: met day %d lies outside the phenological calendar, dayphen()\n", metday);
      return 1;
    }
  }
  for (const Counter& c : kCounters)
    phen.*c.today = static_cast<double>((phenarr.*c.calendar)[metday]);
  return 0;
}
