// The UDUNITS-2 unit system of the installed database, for the tests of the
// units that the outputs carry.
#pragma once

#include <udunits2.h>

#include <memory>
#include <optional>
#include <string>

namespace pindor_test {

class Udunits {
 public:
  Udunits() {
    ut_set_error_message_handler(ut_ignore);
    system_ = ut_read_xml(nullptr);
  }
  ~Udunits() { ut_free_system(system_); }
  Udunits(const Udunits&) = delete;
  Udunits& operator=(const Udunits&) = delete;

  bool loaded() const { return system_ != nullptr; }

  using unit = std::unique_ptr<ut_unit, decltype(&ut_free)>;
  // The unit that text names; null when UDUNITS does not parse all of it.
  unit parse(const std::string& text) const {
    return unit(ut_parse(system_, text.c_str(), UT_ASCII), &ut_free);
  }
  bool convertible(const std::string& from, const std::string& to) const {
    const unit a = parse(from), b = parse(to);
    return a && b && ut_are_convertible(a.get(), b.get()) != 0;
  }
  // value in the units from, converted to the units to; none when either
  // does not parse or they do not convert.
  std::optional<double> convert(const std::string& from, const std::string& to,
                                double value) const {
    const unit a = parse(from), b = parse(to);
    if (!a || !b)
      return std::nullopt;
    cv_converter* c = ut_get_converter(a.get(), b.get());
    if (c == nullptr)
      return std::nullopt;
    const double converted = cv_convert_double(c, value);
    cv_free(c);
    return converted;
  }

 private:
  ut_system* system_ = nullptr;
};

// The output table's spelling of a unit as UDUNITS reads it, written apart
// from the export's own rewrite so that each checks the other: a mass of
// carbon or nitrogen (kgC, kgN) is a mass, and "deg C" is degC.
inline std::string udunits_spelling(std::string units) {
  for (const char* element : {"kgC", "kgN"})
    for (std::size_t at = units.find(element); at != std::string::npos; at = units.find(element))
      units.erase(at + 2, 1);
  return units == "deg C" ? "degC" : units;
}

}  // namespace pindor_test
