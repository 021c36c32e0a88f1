// The day lines of a met file's text, one day a line with its nine numbers,
// each day the next of the calendar of 365-day met years.
#include <cstring>
#include <string>

#include "init.h"
#include "met.h"

namespace {

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* skip_space(const char* p, const char* end) {
  while (p < end && is_space(*p)) ++p;
  return p;
}

// The end of the white-space-free word at p.
const char* word_end(const char* p, const char* end) {
  while (p < end && !is_space(*p)) ++p;
  return p;
}

// The field of v that column c fills, and how scan_number reads it.
void* field_of(met_day_values& v, const met_column& c) {
  return c.is_whole() ? static_cast<void*>(&(v.*c.whole)) : static_cast<void*>(&(v.*c.real));
}

char scan_type(const met_column& c) {
  return c.is_whole() ? 'i' : 'd';
}

}  // namespace

met_day_lines::met_day_lines(const char* begin, const char* end, int first_line)
    : begin_(begin), next_(begin), end_(end), next_line_(first_line) {}

bool met_day_lines::next_line(const char*& begin, const char*& end) {
  // Blank lines are passed over.
  while (next_ < end_ && is_space(*next_)) {
    if (*next_ == '\n')
      ++next_line_;
    ++next_;
  }
  if (next_ == end_)
    return false;
  const void* nl = std::memchr(next_, '\n', static_cast<std::size_t>(end_ - next_));
  begin = next_;
  end = nl != nullptr ? static_cast<const char*>(nl) : end_;
  next_ = nl != nullptr ? end + 1 : end_;
  line_ = next_line_++;
  return true;
}

bool met_day_lines::is_next_day(int year, int yday) const {
  if (days_ % 365 == 0)
    return yday == 1;
  return year == year_ && yday == yday_ + 1;
}

namespace {

// The nine fields of a day line [begin, end): the first one that is missing
// or not a number ending at white space or the line end, or 9 when all are
// numbers; at: where the reading stopped (the field that failed, or the
// rest of the line).
int day_fields(const char* begin, const char* end, met_day_values& v, const char*& at) {
  text_cursor line{begin, end};
  for (std::size_t f = 0; f < kMetColumns.size(); ++f) {
    at = line.next;
    if (scan_number(line, field_of(v, kMetColumns[f]), scan_type(kMetColumns[f])) != 0 ||
        (line.next < end && !is_space(*line.next)))
      return static_cast<int>(f);
  }
  at = line.next;
  return static_cast<int>(kMetColumns.size());
}

}  // namespace

met_day_lines::fault met_day_lines::read(met_day_values& v) {
  field_ = 0;
  word_ = {};
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!next_line(begin, end)) {
    // The line where the text ended: its last one.
    line_ = next_line_ - (end_ > begin_ && end_[-1] == '\n' ? 1 : 0);
    return fault::ended;
  }
  // The common case in one pass: nine numbers, each ending at white space
  // or the line end, then nothing but white space.
  text_cursor line{begin, end};
  bool nine = true;
  for (const met_column& c : kMetColumns) {
    if (scan_number(line, field_of(v, c), scan_type(c)) != 0 ||
        (line.next != end && !is_space(*line.next))) {
      nine = false;
      break;
    }
  }
  const char* rest = nine ? skip_space(line.next, end) : nullptr;
  if (!nine || rest != end) {
    const char* at = nullptr;
    field_ = day_fields(begin, end, v, at);
    at = skip_space(at, end);
    word_ = {at, static_cast<std::size_t>(word_end(at, end) - at)};
    return field_ < static_cast<int>(kMetColumns.size()) ? fault::field : fault::extra;
  }
  if (!is_next_day(v.year, v.yday))
    return fault::not_next_day;
  ++days_;
  year_ = v.year;
  yday_ = v.yday;
  return fault::none;
}

bool met_day_lines::repeats_a_day(met_day_values& v) {
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!next_line(begin, end))
    return false;
  const char* at = nullptr;
  return day_fields(begin, end, v, at) >= 2 && !is_next_day(v.year, v.yday);
}

std::string met_day_lines::next_day_text() const {
  if (days_ % 365 == 0)
    return "yearday 1, the first day of met year " + std::to_string(days_ / 365 + 1);
  return "yearday " + std::to_string(yday_ + 1) + " of " + std::to_string(year_);
}
