// The review of a run's inputs beyond the readers' refusals: plausible ranges,
// and the years that the weather and the annual series are meant for.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string_view>

#include "init.h"
#include "input_review_internal.h"
#include "parameter_text_internal.h"
#include "pindor_files.h"
#include "run_internal.h"
#include "run_steps_internal.h"

namespace pindor {

std::string plausible_text(const parameter& p) {
  return plausible_text(p.plausible);
}

std::string plausible_text(const value_bounds& b) {
  if (b.has_min() && b.has_max())
    return format_real(b.min) + " to " + format_real(b.max);
  if (b.has_min())
    return (b.min_open ? "above " : "at least ") + format_real(b.min);
  if (b.has_max())
    return (b.max_open ? "below " : "at most ") + format_real(b.max);
  return "any value";
}

namespace {

std::string bounds_text(const value_bounds& b) {
  if (b.has_min() && b.has_max())
    return "from " + format_real(b.min) + " to " + format_real(b.max);
  if (b.has_min())
    return (b.min_open ? "greater than " : "at least ") + format_real(b.min);
  return (b.max_open ? "less than " : "at most ") + format_real(b.max);
}

void value_review(text_review& r, const run_inputs& inputs, const input_text& text,
                  const parameter& p, const value_place& at,
                  std::map<std::string, double>& numbers) {
  r.lines[p.name] = at.line;
  const std::string word(at.word);
  r.words[p.name] = word;
  if (p.type != parameter_type::integer && p.type != parameter_type::flag &&
      p.type != parameter_type::real)
    return;
  if (!why_line_unread(inputs, p).empty())
    return;
  double v = 0.0;
  if (!number_of(p, word, v)) {
    r.problems.push_back(
        {"value", text.name, at.line, p.name,
         std::string(p.name) + " holds \"" + word + "\", not " +
             (p.type == parameter_type::real ? "a finite number" : "a whole number")});
    return;
  }
  numbers[p.name] = v;
  if (p.hard.bounded() && !p.hard.contains(v))
    r.problems.push_back(
        {"value", text.name, at.line, p.name,
         std::string(p.name) + " is " + format_real(v) + "; it must be " + bounds_text(p.hard)});
}

// The values the readers check against each other, reported at the line
// of the first of them.
void relation_review(text_review& r, const input_text* init_text, const input_text* epc_text,
                     const std::map<std::string, double>& numbers) {
  auto has = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (numbers.count(n) == 0)
        return false;
    return true;
  };
  auto v = [&](const char* n) { return numbers.at(n); };
  auto lines = [&](const char* a, const char* b) {
    return " (lines " + std::to_string(r.lines.at(a)) + " to " + std::to_string(r.lines.at(b)) +
           ")";
  };
  auto i = [&](const char* n) { return static_cast<int>(numbers.at(n)); };  // an int's value
  const std::string init = init_text != nullptr ? init_text->name : "";
  const std::string epc = epc_text != nullptr ? epc_text->name : "";
  if (has({"site.sand", "site.silt", "site.clay"}) &&
      !texture_is_whole(v("site.sand"), v("site.silt"), v("site.clay")))
    r.problems.push_back(
        {"value", init, r.lines.at("site.sand"), "site.sand",
         "site.sand + site.silt + site.clay is " +
             format_real(texture_sum(v("site.sand"), v("site.silt"), v("site.clay"))) +
             lines("site.sand", "site.clay") + "; it must be exactly 100"});
  if (has({"time.simstartyear", "time.simyears", "time.spinup"}) &&
      !calendar_years_hold(i("time.spinup"), i("time.simstartyear"), i("time.simyears")))
    r.problems.push_back({"value", init, r.lines.at("time.simstartyear"), "time.simstartyear",
                          "time.simstartyear " + format_real(v("time.simstartyear")) +
                              " with time.simyears " + format_real(v("time.simyears")) +
                              " runs past the year " + std::to_string(INT_MAX) +
                              "; the first year must be at most " +
                              format_real(latest_first_year(i("time.simyears")))});
  const struct {
    const char* lower;
    const char* higher;
    bool (*holds)(double lower, double higher);
  } ratios[] = {{"epc.leaf_cn", "epc.leaflitr_cn", leaf_litter_cn_holds},
                {"epc.livewood_cn", "epc.deadwood_cn", deadwood_cn_holds}};
  for (const auto& c : ratios) {
    if (has({c.lower, c.higher}) && !c.holds(v(c.lower), v(c.higher)))
      r.problems.push_back({"value", epc, r.lines.at(c.higher), c.higher,
                            std::string(c.higher) + " is " + format_real(v(c.higher)) + ", below " +
                                c.lower + " " + format_real(v(c.lower)) + " (line " +
                                std::to_string(r.lines.at(c.lower)) +
                                "); it must not be below it"});
  }
  const struct {
    const char* labile;
    const char* cellulose;
    const char* lignin;
    bool (*holds)(double labile, double cellulose, double lignin);
    const char* what;
    const char* sum_to;
  } litter[] = {
      {"epc.leaflitr_flab", "epc.leaflitr_fcel", "epc.leaflitr_flig", leaf_litter_fractions_hold,
       "the leaf litter fractions", "1 (within 1e-10)"},
      {"epc.frootlitr_flab", "epc.frootlitr_fcel", "epc.frootlitr_flig",
       froot_litter_fractions_hold, "the fine-root litter fractions", "exactly 1"},
  };
  auto fractions_off = [&](const char* first, const char* last, double sum, const char* what,
                           const char* sum_to) {
    r.problems.push_back({"value", epc, r.lines.at(first), first,
                          std::string(what) + " sum to " + format_real(sum) + lines(first, last) +
                              "; they must sum to " + sum_to});
  };
  for (const auto& c : litter)
    if (has({c.labile, c.cellulose, c.lignin}) &&
        !c.holds(v(c.labile), v(c.cellulose), v(c.lignin)))
      fractions_off(c.labile, c.lignin,
                    litter_fraction_sum(v(c.labile), v(c.cellulose), v(c.lignin)), c.what,
                    c.sum_to);
  if (has({"epc.deadwood_fcel", "epc.deadwood_flig"}) &&
      !deadwood_fractions_hold(v("epc.deadwood_fcel"), v("epc.deadwood_flig")))
    fractions_off("epc.deadwood_fcel", "epc.deadwood_flig",
                  deadwood_fraction_sum(v("epc.deadwood_fcel"), v("epc.deadwood_flig")),
                  "the dead wood fractions", "exactly 1");
  if (has({"epc.phenology_flag", "epc.onday", "epc.offday"}) &&
      !phenology_days_hold(i("epc.phenology_flag"), i("epc.onday"), i("epc.offday")))
    r.problems.push_back({"value", epc, r.lines.at("epc.offday"), "epc.offday",
                          "epc.offday " + format_real(v("epc.offday")) +
                              " is earlier than epc.onday " + format_real(v("epc.onday")) +
                              " with fixed phenology days (epc.phenology_flag 0)"});
}

}  // namespace

text_review review_texts(const run_inputs& inputs) {
  const input_text* init = run_access::init(inputs);
  const input_text* epc = run_access::epc(inputs);
  text_review r;
  std::map<std::string, double> numbers;
  for (const input_text* text : {init, epc}) {
    if (text == nullptr)
      continue;
    const parameter_file file = text == init ? parameter_file::init : parameter_file::epc;
    walk_marks& marks = file == parameter_file::init ? r.init_marks : r.epc_marks;
    const std::string stop = walk_values(
        *text, file,
        [&](const parameter& p, const value_place& at) {
          value_review(r, inputs, *text, p, at, numbers);
          return true;
        },
        &marks, &inputs.settings());
    if (!stop.empty()) {
      // Shown after the file's name and line, the walk's reason without them.
      const std::string named =
          (file == parameter_file::init ? "the initialization file " : "the epc file ") +
          text->name + ": ";
      r.problems.push_back({"layout", text->name, marks.stopped_line, "",
                            stop.starts_with(named) ? stop.substr(named.size()) : stop});
      r.stops.emplace_back(text->name, marks.stopped_line);
    }
  }
  relation_review(r, init, epc, numbers);
  return r;
}

std::string explain_block_failure(const run_inputs& inputs, const row_reading& rows) {
  const text_review r = review_texts(inputs);
  if (rows.refused >= 0) {
    // The value the reader refused, at the line it read it from.
    const parameter& p = parameters[static_cast<std::size_t>(rows.refused)];
    const std::string& file = p.file == parameter_file::init ? rows.init_name : rows.epc_name;
    const int line = rows.line[static_cast<std::size_t>(rows.refused)];
    for (const text_problem& t : r.problems)
      if (t.parameter == p.name)
        return file + ":" + std::to_string(line) + ": " + t.message;
  }
  // A line the reader could not read: where the file's lines cannot be
  // followed (a missing or misplaced keyword or value line).
  for (const text_problem& t : r.problems)
    if (t.kind == "layout")
      return t.file + ":" + std::to_string(t.line) + ": " + t.message;
  return "";
}

std::string with_article(const std::string& noun) {
  return (std::string_view("aeiou").find(noun.front()) != std::string_view::npos ? "an " : "a ") +
         noun;
}

std::optional<vegetation_type> epc_vegetation_type(const run_inputs& inputs) {
  if (run_access::epc(inputs) == nullptr)
    return std::nullopt;
  double woody = 0.0, evergreen = 0.0, c3 = 0.0, lai_ratio = 0.0;
  for (auto [name, v] : {std::pair{"epc.woody", &woody}, std::pair{"epc.evergreen", &evergreen},
                         std::pair{"epc.c3_psn", &c3}, std::pair{"epc.lai_ratio", &lai_ratio}})
    if (!inputs.get(name, *v).empty())
      return std::nullopt;
  return vegetation_type_of(woody != 0.0, evergreen != 0.0, c3 != 0.0, lai_ratio);
}

std::vector<range_finding> values_outside_plausible(const run_inputs& inputs) {
  const input_text* init = run_access::init(inputs);
  const input_text* epc = run_access::epc(inputs);
  std::vector<range_finding> found;
  const std::optional<vegetation_type> type = epc_vegetation_type(inputs);
  // The maximum number of spinup years means nothing to a normal run.
  double spinup = 1.0;
  if (init != nullptr)
    inputs.get("time.spinup", spinup);
  for (const input_text* text : {init, epc}) {
    if (text == nullptr)
      continue;
    const parameter_file file = text == init ? parameter_file::init : parameter_file::epc;
    walk_values(
        *text, file,
        [&](const parameter& p, const value_place& at) {
          double v = 0.0;
          const char* label = "";
          const value_bounds range = type ? plausible_for(p, *type, &label) : p.plausible;
          if (!range.bounded() || !number_of(p, at.word, v) || range.contains(v))
            return true;
          if (spinup == 0.0 && std::string_view(p.name) == "time.maxspinyears")
            return true;
          if (init != nullptr && !why_line_unread(inputs, p).empty())
            return true;
          found.push_back({&p, v, text->name, at.line, range,
                           *label != '\0' ? vegetation_type_name(*type) : ""});
          return true;
        },
        nullptr, &inputs.settings());
  }
  return found;
}

std::string range_finding_text(const range_finding& f) {
  return std::string(f.p->name) + " is " + format_real(f.value) + " (" + f.file + ", line " +
         std::to_string(f.line) + "), outside its plausible range " + plausible_text(f.range) +
         (f.type.empty() ? "" : " for " + with_article(f.type));
}

std::vector<met_year_mismatch> met_year_mismatches(const std::vector<int>& met_years,
                                                   int simstartyear, int simyears,
                                                   int first_index) {
  const long long n = static_cast<long long>(met_years.size());
  if (n == 0 || simyears <= 0)
    return {};
  std::map<int, int> held;  // year -> the first met year holding it
  for (long long k = n - 1; k >= 0; --k) held[met_years[k]] = static_cast<int>(k);
  const long long first = std::max(0LL, static_cast<long long>(held.begin()->first) - simstartyear);
  const long long last =
      std::min(simyears - 1LL, static_cast<long long>(held.rbegin()->first) - simstartyear);
  auto mismatches = [&](long long start_index) {
    std::vector<met_year_mismatch> out;
    for (long long s = first; s <= last; ++s) {
      const int year = static_cast<int>(simstartyear + s);
      const auto h = held.find(year);
      if (h == held.end())
        continue;
      const int k = static_cast<int>((start_index + s) % n);
      if (met_years[k] != year)
        out.push_back({year, k, met_years[k], h->second});
    }
    return out;
  };
  std::vector<met_year_mismatch> found = mismatches(first_index);
  if (found.empty() || held.count(simstartyear) != 0 || simyears <= n)
    return found;
  if (first_index != 0 && mismatches(0).empty())
    return found;
  return {};
}

std::vector<annual_year_mismatch> annual_year_mismatches(const std::vector<double>& years,
                                                         int simstartyear) {
  std::vector<annual_year_mismatch> found;
  for (std::size_t k = 0; k < years.size(); ++k) {
    const int simulated = static_cast<int>(simstartyear + static_cast<long long>(k));
    if (years[k] != static_cast<double>(simulated))
      found.push_back({k, years[k], simulated});
  }
  return found;
}

std::string met_value_text(const met_column& c, double value, const char* what) {
  return std::string("the ") + c.quantity + " " + format_real(value) + " " + c.unit + " " + what;
}

met_scan::met_scan(const std::string& text, int header_lines)
    : lines_(text.data(), text.data(), 1) {
  std::size_t pos = 0;
  int line = 1;
  for (int k = 0; k < header_lines && pos < text.size(); ++k) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
      line += text[pos++] == '\n';
    while (pos < text.size() && text[pos] != '\n') ++pos;
  }
  lines_ = met_day_lines(text.data() + pos, text.data() + text.size(), line);
}

bool met_scan::next(met_day_values& day) {
  return lines_.read(day) == met_day_lines::fault::none;
}

namespace {

// "; a day line holds nine numbers: year yday ... dayl", after the fault.
std::string day_line_text() {
  std::string text = "; a day line holds nine numbers:";
  for (const met_column& c : kMetColumns) text.append(" ").append(c.name);
  return text;
}

// What the reader expected at the line where it stopped.
std::string met_fault_text(const met_stop& stop) {
  using kind = met_stop::kind;
  const std::string day = "day " + std::to_string(stop.days + 1) + ": ";
  switch (stop.fault) {
    case kind::field: {
      const met_column& c = kMetColumns[static_cast<std::size_t>(stop.column)];
      const std::string field(c.name);
      if (stop.word.empty())
        return day + "the line ends after " + std::to_string(stop.column) + " numbers, before " +
               field + day_line_text();
      return day + field + " is \"" + stop.word + "\", not " +
             (c.is_whole() ? "a whole number" : "a number") + day_line_text();
    }
    case kind::extra:
      return day + "the line goes on after " + kMetColumns.back().name + " with \"" + stop.word +
             "\"" + day_line_text();
    case kind::not_next_day:
      return day + "year " + std::to_string(stop.values.year) + " yearday " +
             std::to_string(stop.values.yday) + " is not the next day, " + stop.next_day +
             " (a day repeated or left out, or the days out of order?)";
    case kind::negative: {
      const met_column& c = kMetColumns[static_cast<std::size_t>(stop.column)];
      return met_value_text(c, stop.values.*c.real, "is negative");
    }
    case kind::repeated:
      return "the line after the last day read (day " + std::to_string(stop.days) + ", year " +
             std::to_string(stop.year) + " yearday " + std::to_string(stop.yday) +
             ") is not the next day, " + stop.next_day + " (a day repeated?)";
    default:
      return "";
  }
}

}  // namespace

namespace {

// The lines of the start of a text, at most n, without their line ends.
std::vector<std::string_view> first_lines(const std::string& text, std::size_t n) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size() && lines.size() < n;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Whether a line holds the numbers of a day line, one a column.
bool is_day_line(std::string_view line) {
  std::istringstream words{std::string(line)};
  std::string word;
  int n = 0;
  while (words >> word) {
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0')
      return false;
    ++n;
  }
  return n == static_cast<int>(kMetColumns.size());
}

}  // namespace

met_file_look met_file_look_of(const std::string& text) {
  met_file_look look;
  int non_blank = 0;
  const std::vector<std::string_view> lines = first_lines(text, 200);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    if (line.starts_with("year,yday") || line.starts_with("\"year\",\"yday\""))
      look.source = "daymet";
    // Days as comma-separated values: a table for pindor-met csv, unless a
    // Daymet header named them.
    if (look.source.empty() && line.size() > 5 &&
        std::isdigit(static_cast<unsigned char>(line[0])) &&
        line.find(',') != std::string_view::npos && line.find(',') <= 5)
      look.source = "csv";
    if (line.starts_with("[weather.met.weather]") ||
        (line.starts_with("year") && line.find(" radn ") != std::string_view::npos))
      look.source = "silo";
    if (line.starts_with("MADE_BY: pindor-met"))
      look.made_by_pindor_met = true;
    if (look.header_lines < 0 && is_day_line(line)) {
      look.header_lines = non_blank;
      look.first_day_line = static_cast<int>(k) + 1;
    }
    if (line.find_first_not_of(" \t") != std::string_view::npos)
      ++non_blank;
  }
  return look;
}

std::string met_file_hint(const std::string& text, int header_lines, int refused_line) {
  const met_file_look look = met_file_look_of(text);
  // Too few header lines leave a header line to be read as a day: a line
  // that does not start with a number (a broken day line does).
  bool header_read_as_day = false;
  if (refused_line >= 1) {
    const std::vector<std::string_view> lines =
        first_lines(text, static_cast<std::size_t>(refused_line));
    if (lines.size() == static_cast<std::size_t>(refused_line)) {
      const std::string_view line = lines.back();
      const std::size_t first = line.find_first_not_of(" \t");
      header_read_as_day =
          first != std::string_view::npos &&
          !(std::isdigit(static_cast<unsigned char>(line[first])) || line[first] == '-');
    }
  }
  if (!look.source.empty())
    return std::string("the file looks like ") +
           (look.source == "daymet" ? "a raw Daymet download (its column line \"year,yday,...\")"
            : look.source == "silo" ? "a raw SILO file (its \"year day radn ...\" columns)"
                                    : "a table of comma-separated days") +
           ", not a met file: convert it with pindor-met " + look.source +
           (look.source == "csv" ? " FILE --columns LIST" : " FILE") +
           " -o NEW.mtc and give NEW.mtc as met.file, with met.header_lines 4";
  if (look.header_lines >= 0 && (look.header_lines < header_lines ||
                                 (look.header_lines > header_lines && header_read_as_day)))
    return "the file appears to have " + std::to_string(look.header_lines) +
           " header lines (its first day line is line " + std::to_string(look.first_day_line) +
           (look.made_by_pindor_met ? "; a file made by pindor-met has 4" : "") + "), not the " +
           std::to_string(header_lines) + " of met.header_lines: set " + "met.header_lines to " +
           std::to_string(look.header_lines);
  return "";
}

met_refusal met_stop_refusal(const met_stop& stop, const std::string& text, int header_lines,
                             int metyears) {
  if (stop.line == 0 || stop.fault == met_stop::kind::none)
    return {};
  met_refusal r{stop.line, met_fault_text(stop)};
  if (stop.fault == met_stop::kind::ended)
    r.message =
        "the file ends after day " + std::to_string(stop.days) + ": " +
        std::to_string(header_lines) + " header lines + 365 x " + std::to_string(metyears) +
        " met years = " +
        std::to_string(static_cast<long>(header_lines) + static_cast<long>(metyears) * 365) +
        " lines expected, " + std::to_string(stop.line) + " found";
  if (const std::string hint = met_file_hint(text, header_lines, r.line); !hint.empty())
    r.message += "; " + hint;
  return r;
}

bool opened_text(const run_context& ctx, const std::string& name, std::string& text) {
  const opened_input* opened = nullptr;
  for (const opened_input& o : ctx.inputs)
    if (o.name == name)
      opened = &o;
  if (opened == nullptr)
    return false;
  if (opened->content != nullptr) {
    text = *opened->content;
    return true;
  }
  return read_text_file(opened->path, text);
}

bool read_text_file(const std::string& path, std::string& content) {
  return read_text_input(path, content).empty();
}

void run_warnings::warn(warning_kind kind, const std::string& text) {
  bool& said = said_[static_cast<std::size_t>(kind)];
  if (!enabled_ || said)
    return;
  said = true;
  sink_.warn("warning: %s\n", text.c_str());
}

}  // namespace pindor
