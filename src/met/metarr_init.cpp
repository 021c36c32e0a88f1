// Reading the whole met file into the daily met arrays.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "init.h"
#include "met.h"
#include "met_internal.h"

namespace {

constexpr int kDaysPerYear = 365;
// The most met years whose days still fit an int day count.
constexpr int kMaxMetYears = INT_MAX / kDaysPerYear;
// The fewest characters a day line can take: nine fields of two characters
// (below).
constexpr std::size_t kMinDayLineLength = 18;

// Reads what is left of an open file, from its current position to its end,
// into text; a regular file in one piece of the size left of it, then in
// chunks whatever lies beyond (a file that grew, a pipe, a file in memory).
// A read error ends the text where it happened. False when the text cannot
// be allocated.
bool read_rest_of_file(std::FILE* fp, std::string& text) {
  text.clear();
  try {
    struct stat st {};
    const long at = std::ftell(fp);
    const int fd = fileno(fp);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at) {
      text.resize(static_cast<std::size_t>(st.st_size - at));
      text.resize(std::fread(text.data(), 1, text.size(), fp));
    }
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) text.append(chunk, n);
  } catch (const std::bad_alloc&) {
    text = std::string();
    return false;
  }
  return true;
}

// The message of a day line that cannot be read: the reader's own line for a
// field (kMetColumns' read_error, or the line's), the day that is not
// the next one of the calendar with its file line.
std::string read_failure(const file& metf, long start, const met_day_lines& lines,
                         met_day_lines::fault f, const met_day_values& v) {
  using fault = met_day_lines::fault;
  // A text that ends before a day fails at that day's first field.
  if (f == fault::ended || f == fault::field) {
    const char* field_error = kMetColumns[f == fault::ended ? 0 : lines.field()].read_error;
    return field_error != nullptr ? field_error : kMetLineReadError;
  }
  if (f != fault::not_next_day)
    return kMetLineReadError;
  const int first = start >= 0 ? line_of_offset(metf.ptr, start) : 0;
  const std::string where = first > 0 ? ", line " + std::to_string(first - 1 + lines.line()) : "";
  return "Error: met file " + metf.name + where + ": year " + std::to_string(v.year) + " yearday " +
         std::to_string(v.yday) + " is not the next day (" + lines.next_day_text() +
         "): metarr_init()\n";
}

}  // namespace

namespace {

// The lines of a file whose text from offset start is text, a last line
// without its line end counted; first: the line at start.
int lines_of_file(std::FILE* fp, long start, int first, const std::string& text) {
  int last = EOF;
  if (!text.empty())
    last = static_cast<unsigned char>(text.back());
  else if (start > 0 && std::fseek(fp, start - 1, SEEK_SET) == 0)
    last = std::getc(fp);
  return first - 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')) +
         (last != EOF && last != '\n' ? 1 : 0);
}

// Notes in stop where lines stopped at the line it read last (v its values).
void note_stop(met_stop& stop, met_stop::kind k, const met_day_lines& lines,
               const met_day_values& v) {
  stop.fault = k;
  stop.line = lines.line();
  stop.days = lines.days();
  stop.column = lines.field();
  stop.word = std::string(lines.word());
  stop.values = v;
  stop.year = lines.year();
  stop.yday = lines.yday();
  stop.next_day = lines.next_day_text();
}

met_stop::kind stop_kind(met_day_lines::fault f) {
  switch (f) {
    case met_day_lines::fault::field:
      return met_stop::kind::field;
    case met_day_lines::fault::extra:
      return met_stop::kind::extra;
    case met_day_lines::fault::ended:
      return met_stop::kind::ended;
    case met_day_lines::fault::not_next_day:
      return met_stop::kind::not_next_day;
    default:
      return met_stop::kind::none;
  }
}

// The first column of v whose negative value is refused, or -1.
int refused_negative_column(const met_day_values& v) {
  for (std::size_t k = 0; k < kMetColumns.size(); ++k)
    if (kMetColumns[k].refused_negative && v.*kMetColumns[k].real < 0.0)
      return static_cast<int>(k);
  return -1;
}

}  // namespace

int met_days_read(const file& metf, int ndays, met_days& days, std::string& error, met_stop* stop) {
  days = met_days{};
  error.clear();
  met_stop unused;
  met_stop& at = stop != nullptr ? *stop : unused;
  at = met_stop{};
  // The day lines are read from the file's text in memory.
  const long start = std::ftell(metf.ptr);
  std::string text;
  if (!read_rest_of_file(metf.ptr, text)) {
    error = "Error allocating for the met file text: metarr_init()\n";
    return 1;
  }
  met_day_lines lines(text.data(), text.data() + text.size(), 1);
  // The file lines of the lines read, from the line where the text starts.
  auto to_file_line = [&] {
    const int first = start >= 0 ? line_of_offset(metf.ptr, start) : 0;
    if (first <= 0)
      at.line = 0;
    else if (at.fault == met_stop::kind::ended)
      at.line = lines_of_file(metf.ptr, start, first, text);
    else
      at.line += first - 1;
  };
  // The arrays are reserved for the days the text can hold (every field but
  // the first takes at least two characters: a separator or a sign or point
  // before its digits), so a met file shorter than its metyears is not given
  // the whole length.
  const std::size_t can_hold = text.size() / kMinDayLineLength + 1;
  const std::size_t reserved = std::min(static_cast<std::size_t>(std::max(ndays, 0)), can_hold);
  met_day_values v;
  bool negative_seen = false;
  try {
    for (const met_column& c : kMetColumns) {
      if (c.is_whole())
        (days.*c.whole_days).reserve(reserved);
      else
        (days.*c.real_days).reserve(reserved);
    }
    for (int d = 0; d < ndays; ++d) {
      const met_day_lines::fault f = lines.read(v);
      if (f != met_day_lines::fault::none) {
        error = read_failure(metf, start, lines, f, v);
        // A negative value of a day before comes first in the file.
        if (!negative_seen)
          note_stop(at, stop_kind(f), lines, v);
        to_file_line();
        return 1;
      }
      if (!negative_seen) {
        if (const int k = refused_negative_column(v); k >= 0) {
          note_stop(at, met_stop::kind::negative, lines, v);
          at.days = d;
          at.column = k;
          negative_seen = true;
        }
      }
      for (const met_column& c : kMetColumns) {
        if (c.is_whole())
          (days.*c.whole_days).push_back(v.*c.whole);
        else
          (days.*c.real_days).push_back(v.*c.real);
      }
    }
  } catch (const std::bad_alloc&) {
    error = "Error allocating for the met days: metarr_init()\n";
    at = met_stop{};
    return 1;
  }
  // A day repeated after the last one read is a file out of step.
  const bool repeated = lines.repeats_a_day(v);
  if (repeated) {
    error = read_failure(metf, start, lines, met_day_lines::fault::not_next_day, v);
    if (!negative_seen)
      note_stop(at, met_stop::kind::repeated, lines, v);
  }
  if (repeated || negative_seen)
    to_file_line();
  return repeated ? 1 : 0;
}

int metarr_derive(message_sink& msg, const met_days& days, int ndays, const climchange& scc,
                  metarr& metarr) {
  const struct {
    std::vector<double>* array;
    const char* error;
  } arrays[] = {
      {&metarr.tmax, "Error allocating for tmax array\n"},
      {&metarr.tmin, "Error allocating for tmin array\n"},
      {&metarr.prcp, "Error allocating for prcp array\n"},
      {&metarr.vpd, "Error allocating for vpd array\n"},
      {&metarr.tavg, "Error allocating for tavg array\n"},
      {&metarr.tavg_ra, "Error allocating for tavg_ra array\n"},
      {&metarr.swavgfd, "Error allocating for swavgfd array\n"},
      {&metarr.par, "Error allocating for par array\n"},
      {&metarr.dayl, "Error allocating for dayl array\n"},
  };
  for (const auto& a : arrays) a.array->clear();

  for (int d = 0; d < ndays; ++d) {
    // Negative precipitation or vapour pressure deficit has no meaning and
    // would run through interception and evaporation as negative water.
    for (const met_column& c : kMetColumns) {
      if (c.refused_negative && (days.*c.real_days)[d] < 0.0) {
        msg.print("Error: %s of met day %d is %g %s, it must not be negative: metarr_init()\n",
                  c.quantity, d + 1, (days.*c.real_days)[d], c.unit);
        return 1;
      }
    }
    const double prcp = days.prcp[d];
    const double vpd = days.vpd[d];

    const double day_tmax = days.tmax[d] + scc.s_tmax;
    const double day_tmin = days.tmin[d] + scc.s_tmin;
    const double day_swavgfd = days.swavgfd[d] * scc.s_swavgfd;
    // In the order of the arrays above; the running mean is filled below.
    const double values[] = {
        day_tmax,                                  // tmax
        day_tmin,                                  // tmin
        prcp * scc.s_prcp,                         // prcp
        vpd * scc.s_vpd,                           // vpd
        (day_tmin + day_tmax) * 0.5,               // tavg
        0.0,                                       // tavg_ra
        day_swavgfd,                               // swavgfd
        (days.swavgfd[d] * scc.s_swavgfd) * 0.45,  // par
        days.dayl[d],                              // dayl
    };
    for (double v : values) {
      if (!std::isfinite(v)) {
        msg.print(
            "Error: met values of day %d out of range with the climate-change scalars: "
            "metarr_init()\n",
            d + 1);
        return 1;
      }
    }
    for (int j = 0; j < 9; ++j) {
      try {
        arrays[j].array->push_back(values[j]);
      } catch (const std::bad_alloc&) {
        msg.print("%s", arrays[j].error);
        return 1;
      }
    }
  }
  return 0;
}

int metarr_running_mean(message_sink& msg, metarr& metarr, int ndays) {
  if (run_avg(msg, metarr.tavg.data(), metarr.tavg_ra.data(), ndays, 11, 1)) {
    msg.print("Error: run_avg() in metv_init \n");
    return 1;
  }
  return 0;
}

namespace {

// The met years of a run: none leave the arrays empty, and the running mean
// refuses them; a negative count or one beyond an int day count has no arrays.
bool metyears_valid(message_sink& msg, int metyears) {
  if (metyears < 0 || metyears > kMaxMetYears) {
    msg.print("Error: metyears is %d, it must be from 1 to %d: metarr_init()\n", metyears,
              kMaxMetYears);
    return false;
  }
  return true;
}

}  // namespace

int metarr_init(message_sink& msg, const file& metf, metarr& metarr, const climchange& scc,
                int metyears, met_days* read, met_stop* stop) {
  met_stop unused;
  met_stop& at = stop != nullptr ? *stop : unused;
  at = met_stop{};
  if (!metyears_valid(msg, metyears))
    return 1;
  const int n = metyears * kDaysPerYear;
  met_days days;
  std::string read_error;
  met_days_read(metf, n, days, read_error, &at);
  // The days before a line that cannot be read are checked first, as they
  // come first in the file.
  if (metarr_derive(msg, days, static_cast<int>(days.size()), scc, metarr)) {
    // Refused at a day before the negative value (the climate-change
    // scalars), not at the file's line.
    if (at.fault != met_stop::kind::negative ||
        metarr.tmax.size() != static_cast<std::size_t>(at.days))
      at = met_stop{};
    return 1;
  }
  if (!read_error.empty()) {
    msg.print("%s", read_error.c_str());
    return 1;
  }
  if (metarr_running_mean(msg, metarr, n))
    return 1;
  if (read != nullptr)
    *read = std::move(days);
  return 0;
}

int metarr_from_days(message_sink& msg, const met_days& days, metarr& metarr, const climchange& scc,
                     int metyears) {
  if (!metyears_valid(msg, metyears))
    return 1;
  const int n = metyears * kDaysPerYear;
  // The days of the quantities the model uses; year, yday and tday may be left out.
  std::size_t given = days.size();
  for (const met_column& c : kMetColumns)
    if (c.used)
      given = std::min(given, (days.*c.real_days).size());
  if (given < static_cast<std::size_t>(n)) {
    msg.print(
        "Error: the met days given hold %zu days, fewer than the %d of %d met years: "
        "metarr_init()\n",
        given, n, metyears);
    return 1;
  }
  return metarr_derive(msg, days, n, scc, metarr) || metarr_running_mean(msg, metarr, n) ? 1 : 0;
}
