// The met record: the met file read into daily arrays, its smoothing, its
// long-term mean temperature, the air pressure of the site and the day's met
// record that every process of the day reads.
//
// A routine that prints takes the run's message sink first (msg) and prints
// its messages there, never on a stream.
#pragma once

#include <string>
#include <string_view>

#include "pindor_messages.h"
#include "pindor_met_table.h"
#include "pindor_records.h"

// Where the reader of a met file's days refused them: the file line, why,
// and the values of that line read up to the refusal. Filled only when the
// reading stops, never a day at a time.
struct met_stop {
  enum class kind {
    none,          // no day line refused (the scalars, an allocation, a success)
    field,         // column is missing or not a number of its kind: word
    extra,         // the line goes on after its ninth number with word
    ended,         // the file ended before the day; line: the file's last line
    negative,      // column of the day holds a negative value that is refused
    not_next_day,  // the day is not the next day of the calendar
    repeated,      // the line after the last day read is not the next day
  };
  kind fault = kind::none;
  int line = 0;            // of the file, from 1; 0 when it cannot be told
  long days = 0;           // the days read before the line
  int column = 0;          // kMetColumns, of field and negative
  std::string word;        // "" when the field is missing
  met_day_values values;   // of the line, up to the refusal
  int year = 0, yday = 0;  // of the last day read before the line
  std::string next_day;    // the next day as the line had to hold it
};

// Reads the met file into the daily met arrays (metyears x 365 days, the
// nine numbers a day of kMetColumns): met_days_read, then metarr_derive and metarr_running_mean.
// The days before a line that cannot be read are checked before that line's failure is reported, in
// file order.
//   msg       the run's messages
//   metf      in: the met file, standing at its first day line (read to its
//             end, left open)
//   metarr    out: tmax, tmin (deg C), prcp (cm), vpd (Pa), swavgfd, par
//             (W m-2), dayl (s), tavg, tavg_ra (deg C)
//   scc       in: the climate-change scalars
//   metyears  years, in: years of 365 days in the met file (at least 1)
//   read      out (may be null): the days as read, after a success
//   stop      out (may be null): where a refusal of the file's days stopped
int metarr_init(message_sink& msg, const file& metf, metarr& metarr, const climchange& scc,
                int metyears, met_days* read = nullptr, met_stop* stop = nullptr);

// The met arrays from met days given as they are (a host's arrays, or a met
// file read before): metarr_derive and metarr_running_mean of the first
// metyears x 365 days.
//   days  in: at least metyears x 365 days of tmax, tmin, prcp, vpd, swavgfd
//         and dayl (year, yday and tday are not used)
int metarr_from_days(message_sink& msg, const met_days& days, metarr& metarr, const climchange& scc,
                     int metyears);

// Reads ndays day lines of nine numbers each, as they are: the rest of the
// file is read into memory at once and its day lines parsed there
// (met_day_lines). Prints nothing: a day that cannot be read ends the
// reading with its message in error (the days before it are kept in days).
// The line after the last day read may not repeat a day of the calendar.
//   metf   in: the met file, standing at its first day line (read to its end)
//   days   out: the days read
//   error  out: "" after ndays days, otherwise the failed read's message
//   stop   out (may be null): the line where the reading stopped, and the first
//          day read with a negative value that metarr_derive refuses
int met_days_read(const file& metf, int ndays, met_days& days, std::string& error,
                  met_stop* stop = nullptr);

// The day lines of a met file's text, read in order: a day is a line of its
// own holding nine numbers separated by white space (year and yday whole
// numbers, the others finite numbers, each ending at white space or the end
// of the line) and nothing else; blank lines are passed over. Each day is the
// next of the calendar: the first day of a met year (every 365 days from the
// first) has yearday 1, any other the yearday after the day before it, in
// the same year. The text is not copied; nothing is allocated.
class met_day_lines {
 public:
  enum class fault {
    none,          // a day read
    ended,         // the text ended before the day
    field,         // field() is missing or not a number of its kind: word()
    extra,         // the line goes on after its ninth number with word()
    not_next_day,  // the day read is not the next day of the calendar
  };

  //   begin, end  in: the text, from the first line that may be a day line
  //   first_line  in: the line number of that line, from 1
  met_day_lines(const char* begin, const char* end, int first_line);

  // Reads the next day line into v (its fields up to a fault).
  fault read(met_day_values& v);

  // True when the next line that is not blank starts with a year and a
  // yearday (then white space) that are not the next day: a day repeated or
  // put out of place after the last day read. Its line becomes line().
  bool repeats_a_day(met_day_values& v);

  int line() const { return line_; }               // of the last line read
  int field() const { return field_; }             // 0 to 8 (kMetColumns), 9: extra
  std::string_view word() const { return word_; }  // "" when the field is missing
  long days() const { return days_; }              // the days read
  // The year and yearday of the last day read.
  int year() const { return year_; }
  int yday() const { return yday_; }
  // The next day as the next day line must hold it: "yearday 2 of 2000", or
  // "yearday 1, the first day of met year 2".
  std::string next_day_text() const;

 private:
  bool next_line(const char*& begin, const char*& end);
  bool is_next_day(int year, int yday) const;

  const char* begin_;
  const char* next_;
  const char* end_;
  int next_line_;
  int line_ = 0;
  int field_ = 0;
  std::string_view word_;
  long days_ = 0;
  int year_ = 0;
  int yday_ = 0;
};

// The met arrays of days 0 .. ndays - 1: tmax and tmin get s_tmax and s_tmin
// added; prcp, vpd and swavgfd are multiplied by their scalars; par =
// adjusted swavgfd x 0.45; tavg = (tmin + tmax) x 0.5 of the adjusted values;
// tavg_ra is left 0 (metarr_running_mean). Refuses a negative prcp or vpd of
// the file and an adjusted value that is not finite, naming the day.
//   days   in: at least ndays days
//   scc    in: the climate-change scalars
//   metarr out: the arrays, ndays values each
int metarr_derive(message_sink& msg, const met_days& days, int ndays, const climchange& scc,
                  metarr& metarr);

// tavg_ra: the 11-day linearly weighted trailing mean of tavg (run_avg).
//   metarr  in-out: tavg in (ndays values), tavg_ra out
int metarr_running_mean(message_sink& msg, metarr& metarr, int ndays);

// Mean daily air temperature of the whole met record: the tavg of its
// metyears x 365 days summed in day order, then divided by their number.
//   metarr    in: tavg (deg C) of at least metyears x 365 days
//   metyears  years, in: years of the met record (at least 1)
// Returns the mean, deg C.
double met_mean_tavg(const metarr& metarr, int metyears);

// Centred moving average: out[i] is the weighted mean of in[i - h] to
// in[i + h] cut to the array, with w = 2h + 1 (an even w grows by one) and the
// triangular weights 1 .. h + 1 .. 1 when weighted, otherwise all 1. Fails
// when w is longer than n / 2 or negative.
//   in        any unit   n daily values
//   out       same unit  out: n smoothed values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: triangular weights
int boxcar_smooth(message_sink& msg, const double* in, double* out, int n, int w, int weighted);

// The share of the day's rise from the mean to the maximum temperature by
// which the daylight temperature lies above the mean (dimensionless): tday =
// tavg + kTdayWeight (tmax - tavg). pindor-met writes the tday column of a met
// file with it.
inline constexpr double kTdayWeight = 0.212;

// Daily met record from the met arrays: precipitation cm -> kg m-2 (x 10),
// daylight temperature tday = tavg + kTdayWeight (tmax - tavg), night temperature
// tnight = (tday + tmin) / 2, soil temperature from the 11-day running mean.
// The radiation fields, pa and co2 are left as they are.
//   metarr  in: per-day met arrays of the whole met record
//   metv    out: prcp kg m-2 d-1, tmax, tmin, tavg, tday, tnight, tsoil deg C,
//           vpd Pa, swavgfd W m-2, par W m-2, dayl s
//   metday  in: index of the day in the met arrays (0 <= metday < size)
int wxfill(const metarr& metarr, metvar& metv, int metday);

// Air pressure of the standard atmosphere at the site elevation:
// pa = 101325 (1 - z 0.0065 / 288.15)^5.255888756257755.
// Fails when the elevation lies at or above the top of that atmosphere
// (about 44.3 km, where the pressure would be 0 or undefined).
//   elev  m    in: site elevation
//   pa    Pa   out: air pressure (left alone on failure)
int atm_pres(message_sink& msg, double elev, double* pa);

// Soil temperature pulled toward the long-term mean air temperature:
// tsoil + k (tair_avg - tsoil), k = 0.83 under snow, 0.2 on bare ground.
//   tsoil     deg C    in: soil temperature from the running mean of tavg
//   tair_avg  deg C    in: mean of tavg over the whole met record
//   snowpack  kg m-2   in: snowpack at the start of the day
// Returns the corrected soil temperature, deg C.
double soil_temperature_correction(double tsoil, double tair_avg, double snowpack);
