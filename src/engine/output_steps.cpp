// The output steps of the daily loop: the binary output records and the annual text line.
#include <array>
#include <cstdio>

#include "engine_internal.h"

namespace {

constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The yearday (0-based) of the last day of each month, from the month lengths.
constexpr std::array<int, 12> kMonthEndYday = [] {
  std::array<int, 12> end{};
  int yday = -1;
  for (std::size_t m = 0; m < end.size(); m++) {
    yday += kDaysInMonth[m];
    end[m] = yday;
  }
  return end;
}();
static_assert(kMonthEndYday.back() == 364, "the months make a year of 365 days");

}  // namespace

int write_output_record(message_sink& msg, const file& out, const float* record, int n, int simyear,
                        int day) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (out.ptr == nullptr || std::fwrite(record, sizeof(float), count, out.ptr) != count) {
    msg.print("Error writing to %s: simyear = %d, simday = %d\n", out.name.c_str(), simyear, day);
    return 1;
  }
  return 0;
}

int daily_output(message_sink& msg, const control& ctrl, const output_map& map, float* dayarr,
                 const file& dayout, int simyear, int yday) {
  if (!ctrl.dodaily && !ctrl.domonavg && !ctrl.doannavg)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) dayarr[i] = static_cast<float>(*map[ctrl.daycodes[i]]);
  if (!ctrl.dodaily)
    return 0;
  return write_output_record(msg, dayout, dayarr, ctrl.ndayout, simyear, yday);
}

int monavg_output(message_sink& msg, const control& ctrl, const float* dayarr, float* monavgarr,
                  const file& monavgout, int simyear, int yday, int* month) {
  if (!ctrl.domonavg)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) monavgarr[i] = monavgarr[i] + dayarr[i];
  if (*month < 0 || *month >= 12 || yday != kMonthEndYday[*month])
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i)
    monavgarr[i] = monavgarr[i] / static_cast<float>(kDaysInMonth[*month]);
  const int status = write_output_record(msg, monavgout, monavgarr, ctrl.ndayout, simyear, yday);
  for (int i = 0; i < ctrl.ndayout; ++i) monavgarr[i] = 0.0f;
  *month = *month + 1;
  return status;
}

int annavg_output(message_sink& msg, const control& ctrl, const float* dayarr, float* annavgarr,
                  const file& annavgout, int simyear, int yday) {
  if (!ctrl.doannavg)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i) annavgarr[i] = annavgarr[i] + dayarr[i];
  if (yday != 364)
    return 0;
  for (int i = 0; i < ctrl.ndayout; ++i)
    annavgarr[i] = static_cast<float>(annavgarr[i] * kDaysPerYearInv);
  const int status = write_output_record(msg, annavgout, annavgarr, ctrl.ndayout, simyear, 364);
  for (int i = 0; i < ctrl.ndayout; ++i) annavgarr[i] = 0.0f;
  return status;
}

int annual_output(message_sink& msg, const control& ctrl, const output_map& map, float* annarr,
                  const file& annout, int simyear) {
  if (!ctrl.doannual)
    return 0;
  for (int i = 0; i < ctrl.nannout; ++i) annarr[i] = static_cast<float>(*map[ctrl.anncodes[i]]);
  return write_output_record(msg, annout, annarr, ctrl.nannout, simyear, 365);
}

int annual_text_accumulate(const metvar& metv, const wflux& wf, const epvar& epv,
                           const summary& summary, annual_text_sums& sums) {
  sums.ann_prcp += metv.prcp;
  sums.ann_tavg += metv.tavg * kDaysPerYearInv;
  if (epv.proj_lai > sums.ann_maxlai)
    sums.ann_maxlai = epv.proj_lai;
  sums.ann_et += ((wf.soilw_trans + wf.soilw_evap) + wf.snoww_subl) + wf.canopyw_evap;
  sums.ann_of += wf.soilw_outflow;
  sums.ann_npp += summary.daily_npp * 1000;
  sums.ann_nbp += summary.daily_nbp * 1000;
  return 0;
}

int annual_text_line(const file& anntext, int year, const annual_text_sums& sums) {
  if (anntext.ptr == nullptr)
    return 0;
  std::fprintf(anntext.ptr, "%6d%10.1lf%10.1lf%10.1lf%10.1lf%10.1lf%10.1lf%10.1lf\n", year,
               sums.ann_prcp / 10.0, sums.ann_tavg, sums.ann_maxlai, sums.ann_et, sums.ann_of,
               sums.ann_npp, sums.ann_nbp);
  return 0;
}
