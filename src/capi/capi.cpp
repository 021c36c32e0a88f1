// The C interface (include/pindor/pindor_c.h) over the run API: each handle
// holds the run API's value and the texts it gives out, and every function
// catches what the C++ beneath it may throw and turns it into a status.
#include "capi.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pindor.h"
#include "pindor_output_table.h"
#include "pindor_parameter_table.h"

struct pindor_inputs {
  pindor::run_inputs in;
  std::string message;                            // of the last failed call
  std::string value;                              // of the last get
  std::vector<pindor::parameter_setting> values;  // of the last parameters
  std::shared_ptr<const met_days> met;            // of the last met_days
};

struct pindor_options {
  int output[4] = {-1, -1, -1, -1};          // by PINDOR_DAILY ...: on, off, or -1 as the file
  std::optional<std::vector<int>> codes[2];  // by PINDOR_DAILY_CODES, PINDOR_ANNUAL_CODES
  bool files = false;
  bool warnings = true;
};

struct pindor_result {
  pindor::run_result result;
  std::string error;  // why it failed, "" for a complete run
};

namespace {

// Leaves text as the reason of a failure in message (when there is one).
int fail(std::string* message, std::string_view text) noexcept {
  if (message != nullptr) {
    try {
      message->assign(text);
    } catch (...) {
      return PINDOR_NO_MEMORY;
    }
  }
  return PINDOR_FAILED;
}

// f() with whatever it throws turned into a status, the reason in message.
template <class F>
int guarded(std::string* message, F&& f) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return PINDOR_NO_MEMORY;
  } catch (const std::exception& e) {
    return fail(message, e.what());
  } catch (...) {
    return fail(message, "an unexpected failure inside Pindor");
  }
}

// The status of a run API call that returns "" or the reason.
int status_of(std::string* message, const std::string& reason) {
  if (reason.empty()) {
    message->clear();
    return PINDOR_OK;
  }
  return fail(message, reason);
}

// A new handle in *out, or the status that says why there is none.
template <class T>
int create(T** out) noexcept {
  if (out == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *out = new (std::nothrow) T;
  return *out != nullptr ? PINDOR_OK : PINDOR_NO_MEMORY;
}

const char* text_or_empty(const std::string* s) {
  return s != nullptr ? s->c_str() : "";
}

// The values of the met column of that name and of T's kind (int: year and
// yday; double: the others).
template <class T>
int met_column_of(const pindor_inputs* in, const char* column, const T** values) {
  if (in == nullptr || column == nullptr || values == nullptr || !in->met)
    return PINDOR_BAD_ARGUMENT;
  const std::size_t k = met_column_index(column);
  if (k == kMetColumns.size())
    return PINDOR_BAD_ARGUMENT;
  const met_column& c = kMetColumns[k];
  if constexpr (std::is_same_v<T, int>) {
    if (!c.is_whole())
      return PINDOR_BAD_ARGUMENT;
    *values = ((*in->met).*c.whole_days).data();
  } else {
    if (c.is_whole())
      return PINDOR_BAD_ARGUMENT;
    *values = ((*in->met).*c.real_days).data();
  }
  return PINDOR_OK;
}

// pindor_inputs_set_met_days takes the columns in the order of the table.
static_assert([] {
  constexpr std::string_view arguments[] = {"year", "yday", "tmax",    "tmin", "tday",
                                            "prcp", "vpd",  "swavgfd", "dayl"};
  if (std::size(arguments) != kMetColumns.size())
    return false;
  for (std::size_t k = 0; k < kMetColumns.size(); ++k)
    if (arguments[k] != kMetColumns[k].name)
      return false;
  return true;
}());

// The met days of inputs: those set, or the met file's as the run reads it.
std::string met_days_of(const pindor::run_inputs& in, std::shared_ptr<const met_days>& days) {
  if (in.met()) {
    days = in.met();
    return "";
  }
  std::string file;
  double header_lines = 0.0, metyears = 0.0;
  for (std::string reason : {in.get("met.file", file), in.get("met.header_lines", header_lines),
                             in.get("time.metyears", metyears)}) {
    if (!reason.empty())
      return reason;
  }
  return pindor::read_met_days(in.base_dir() / file, static_cast<int>(header_lines),
                               static_cast<int>(metyears), days);
}

// The parameter settings that options make on inputs: the output flags and
// the code lists.
std::vector<pindor::parameter_setting> settings_of(const pindor_options& o) {
  static constexpr const char* kFlags[] = {"output.dodaily", "output.domonavg", "output.doannavg",
                                           "output.doannual"};
  static constexpr const char* kLists[] = {"output.daily_codes", "output.annual_codes"};
  std::vector<pindor::parameter_setting> settings;
  for (int k = 0; k < 4; k++)
    if (o.output[k] >= 0)
      settings.push_back({kFlags[k], o.output[k] != 0 ? "1" : "0"});
  for (int k = 0; k < 2; k++) {
    if (!o.codes[k])
      continue;
    std::string list;
    for (int code : *o.codes[k]) list += (list.empty() ? "" : ",") + std::to_string(code);
    settings.push_back({kLists[k], list});
  }
  return settings;
}

const pindor::binary_output* output_of(const pindor::run_result& r, int output) {
  switch (output) {
    case PINDOR_DAILY:
      return &r.daily;
    case PINDOR_MONTHLY_AVERAGE:
      return &r.monthly_average;
    case PINDOR_ANNUAL_AVERAGE:
      return &r.annual_average;
    case PINDOR_ANNUAL:
      return &r.annual;
    default:
      return nullptr;
  }
}

// The lower or upper end of a range of a table (value_bounds, met_range) in
// value, or PINDOR_FAILED when that end is open.
template <class Range>
int range_end(const Range& r, bool lower, double* value) {
  if (lower ? !r.has_min() : !r.has_max())
    return PINDOR_FAILED;
  *value = lower ? r.min : r.max;
  return PINDOR_OK;
}

}  // namespace

extern "C" {

const char* pindor_version(void) {
  return pindor::project_version();
}

int pindor_inputs_read(const char* init, const char* base_dir, const char* const* names,
                       const char* const* values, size_t count, pindor_inputs** out) {
  if (const int status = create(out); status != PINDOR_OK)
    return status;
  if (init == nullptr || (count > 0 && (names == nullptr || values == nullptr)))
    return fail(&(*out)->message, "no initialization file or settings given");
  return guarded(&(*out)->message, [&]() -> int {
    std::vector<pindor::parameter_setting> settings;
    for (size_t i = 0; i < count; i++) {
      if (names[i] == nullptr || values[i] == nullptr)
        return fail(&(*out)->message, "a setting without a name or a value");
      settings.push_back({names[i], values[i]});
    }
    return status_of(
        &(*out)->message,
        pindor::read_inputs(init, settings, base_dir != nullptr ? base_dir : "", (*out)->in));
  });
}

int pindor_inputs_copy(const pindor_inputs* in, pindor_inputs** out) {
  if (out == nullptr || in == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *out = nullptr;
  try {
    *out = new pindor_inputs{in->in, "", "", {}, nullptr};
    return PINDOR_OK;
  } catch (...) {
    return PINDOR_NO_MEMORY;
  }
}

void pindor_inputs_free(pindor_inputs* in) {
  delete in;
}

const char* pindor_inputs_message(const pindor_inputs* in) {
  return text_or_empty(in != nullptr ? &in->message : nullptr);
}

int pindor_inputs_get(pindor_inputs* in, const char* name, const char** value) {
  if (in == nullptr || name == nullptr || value == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *value = "";
  return guarded(&in->message, [&]() -> int {
    const int status = status_of(&in->message, in->in.get(name, in->value));
    if (status == PINDOR_OK)
      *value = in->value.c_str();
    return status;
  });
}

int pindor_inputs_set(pindor_inputs* in, const char* name, const char* value) {
  if (in == nullptr || name == nullptr || value == nullptr)
    return PINDOR_BAD_ARGUMENT;
  return guarded(&in->message,
                 [&]() -> int { return status_of(&in->message, in->in.set(name, value)); });
}

int pindor_inputs_set_number(pindor_inputs* in, const char* name, double value) {
  if (in == nullptr || name == nullptr)
    return PINDOR_BAD_ARGUMENT;
  return guarded(&in->message,
                 [&]() -> int { return status_of(&in->message, in->in.set(name, value)); });
}

int pindor_inputs_parameters(pindor_inputs* in, size_t* count) {
  if (in == nullptr || count == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *count = 0;
  return guarded(&in->message, [&]() -> int {
    in->values = in->in.values();
    *count = in->values.size();
    return PINDOR_OK;
  });
}

int pindor_inputs_parameter(const pindor_inputs* in, size_t i, const char** name,
                            const char** value) {
  if (in == nullptr || name == nullptr || value == nullptr || i >= in->values.size())
    return PINDOR_BAD_ARGUMENT;
  *name = in->values[i].name.c_str();
  *value = in->values[i].value.c_str();
  return PINDOR_OK;
}

int pindor_inputs_met_days(pindor_inputs* in, size_t* days) {
  if (in == nullptr || days == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *days = 0;
  return guarded(&in->message, [&]() -> int {
    std::shared_ptr<const met_days> met;
    const int status = status_of(&in->message, met_days_of(in->in, met));
    if (status == PINDOR_OK) {
      in->met = std::move(met);
      *days = in->met->size();
    }
    return status;
  });
}

int pindor_inputs_met_int(const pindor_inputs* in, const char* column, const int** values) {
  return met_column_of(in, column, values);
}

int pindor_inputs_met_real(const pindor_inputs* in, const char* column, const double** values) {
  return met_column_of(in, column, values);
}

int pindor_inputs_set_met_days(pindor_inputs* in, size_t days, const int* year, const int* yday,
                               const double* tmax, const double* tmin, const double* tday,
                               const double* prcp, const double* vpd, const double* swavgfd,
                               const double* dayl) {
  if (in == nullptr)
    return PINDOR_BAD_ARGUMENT;
  const int* ints[] = {year, yday};
  const double* reals[] = {tmax, tmin, tday, prcp, vpd, swavgfd, dayl};
  for (const int* p : ints)
    if (p == nullptr && days > 0)
      return PINDOR_BAD_ARGUMENT;
  for (const double* p : reals)
    if (p == nullptr && days > 0)
      return PINDOR_BAD_ARGUMENT;
  return guarded(&in->message, [&]() -> int {
    auto met = std::make_shared<met_days>();
    std::size_t whole = 0, real = 0;
    for (const met_column& c : kMetColumns) {
      if (c.is_whole()) {
        const int* from = ints[whole++];
        ((*met).*c.whole_days).assign(from, from + days);
      } else {
        const double* from = reals[real++];
        ((*met).*c.real_days).assign(from, from + days);
      }
    }
    in->in.set_met_days(std::move(met));
    in->message.clear();
    return PINDOR_OK;
  });
}

int pindor_inputs_set_co2(pindor_inputs* in, const double* ppm, size_t years) {
  if (in == nullptr || (ppm == nullptr && years > 0))
    return PINDOR_BAD_ARGUMENT;
  return guarded(&in->message, [&]() -> int {
    return status_of(&in->message, in->in.set_co2_series(std::vector<double>(ppm, ppm + years)));
  });
}

int pindor_inputs_set_ndep(pindor_inputs* in, const double* kgn_m2_yr, size_t years) {
  if (in == nullptr || (kgn_m2_yr == nullptr && years > 0))
    return PINDOR_BAD_ARGUMENT;
  return guarded(&in->message, [&]() -> int {
    return status_of(&in->message,
                     in->in.set_ndep_series(std::vector<double>(kgn_m2_yr, kgn_m2_yr + years)));
  });
}

int pindor_inputs_set_restart(pindor_inputs* in, const unsigned char* record, size_t size) {
  if (in == nullptr || (record == nullptr && size > 0))
    return PINDOR_BAD_ARGUMENT;
  return guarded(&in->message, [&]() -> int {
    return status_of(&in->message,
                     in->in.set_restart(std::vector<std::uint8_t>(record, record + size)));
  });
}

int pindor_options_new(pindor_options** out) {
  return create(out);
}

void pindor_options_free(pindor_options* opt) {
  delete opt;
}

int pindor_options_set_output(pindor_options* opt, int output, int on) {
  if (opt == nullptr || output < PINDOR_DAILY || output > PINDOR_ANNUAL || on < -1 || on > 1)
    return PINDOR_BAD_ARGUMENT;
  opt->output[output] = on;
  return PINDOR_OK;
}

int pindor_options_set_codes(pindor_options* opt, int list, const int* codes, size_t count) {
  if (opt == nullptr || (list != PINDOR_DAILY_CODES && list != PINDOR_ANNUAL_CODES))
    return PINDOR_BAD_ARGUMENT;
  return guarded(nullptr, [&]() -> int {
    if (codes == nullptr)
      opt->codes[list].reset();
    else
      opt->codes[list] = std::vector<int>(codes, codes + count);
    return PINDOR_OK;
  });
}

int pindor_options_set_files(pindor_options* opt, int write_files) {
  if (opt == nullptr)
    return PINDOR_BAD_ARGUMENT;
  opt->files = write_files != 0;
  return PINDOR_OK;
}

int pindor_options_set_warnings(pindor_options* opt, int on) {
  if (opt == nullptr)
    return PINDOR_BAD_ARGUMENT;
  opt->warnings = on != 0;
  return PINDOR_OK;
}

int pindor_run(const pindor_inputs* in, const pindor_options* opt, pindor_result** out) {
  if (const int status = create(out); status != PINDOR_OK)
    return status;
  pindor_result& r = **out;
  if (in == nullptr) {
    fail(&r.error, "no inputs given");
    return PINDOR_BAD_ARGUMENT;
  }
  return guarded(&r.error, [&]() -> int {
    const pindor_options defaults;
    const pindor_options& o = opt != nullptr ? *opt : defaults;
    // The options' settings go to a copy, so that the inputs are only read.
    const std::vector<pindor::parameter_setting> settings = settings_of(o);
    std::optional<pindor::run_inputs> changed;
    if (!settings.empty()) {
      changed.emplace(in->in);
      for (const auto& s : settings) {
        const std::string reason = changed->set(s.name, s.value);
        if (!reason.empty())
          return fail(&r.error, reason);
      }
    }
    pindor::run_options options;
    options.write_files = o.files;
    options.keep_outputs = true;
    options.warnings = o.warnings;
    r.result = pindor::run(changed ? *changed : in->in, options);
    if (r.result.status == 0)
      return PINDOR_OK;
    return fail(&r.error, r.result.messages.empty() ? r.result.warnings : r.result.messages);
  });
}

void pindor_result_free(pindor_result* r) {
  delete r;
}

int pindor_result_status(const pindor_result* r) {
  return r != nullptr ? r->result.status : 1;
}

const char* pindor_result_error(const pindor_result* r) {
  return text_or_empty(r != nullptr ? &r->error : nullptr);
}

const char* pindor_result_messages(const pindor_result* r) {
  return text_or_empty(r != nullptr ? &r->result.messages : nullptr);
}

const char* pindor_result_warnings(const pindor_result* r) {
  return text_or_empty(r != nullptr ? &r->result.warnings : nullptr);
}

int pindor_result_output(const pindor_result* r, int output, const int** codes, size_t* ncodes,
                         const float** values, size_t* nvalues) {
  const pindor::binary_output* o = r != nullptr ? output_of(r->result, output) : nullptr;
  if (o == nullptr || codes == nullptr || ncodes == nullptr || values == nullptr ||
      nvalues == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *codes = o->written ? o->codes.data() : nullptr;
  *ncodes = o->written ? o->codes.size() : 0;
  *values = o->written ? o->values.data() : nullptr;
  *nvalues = o->written ? o->values.size() : 0;
  return o->written ? PINDOR_OK : PINDOR_FAILED;
}

const char* pindor_result_annual_text(const pindor_result* r) {
  return text_or_empty(r != nullptr ? &r->result.annual_text : nullptr);
}

const char* pindor_result_run_record(const pindor_result* r) {
  return text_or_empty(r != nullptr ? &r->result.run_record : nullptr);
}

int pindor_result_restart(const pindor_result* r, const unsigned char** record, size_t* size) {
  if (r == nullptr || record == nullptr || size == nullptr)
    return PINDOR_BAD_ARGUMENT;
  const auto& restart = r->result.restart;
  *record = restart.empty() ? nullptr : restart.data();
  *size = restart.size();
  return restart.empty() ? PINDOR_FAILED : PINDOR_OK;
}

int pindor_result_spinup(const pindor_result* r, int* spinup, int* years, double* trend) {
  if (r == nullptr || spinup == nullptr || years == nullptr || trend == nullptr)
    return PINDOR_BAD_ARGUMENT;
  *spinup = r->result.spinup ? 1 : 0;
  *years = r->result.spinup_years;
  *trend = r->result.spinup_trend;
  return PINDOR_OK;
}

size_t pindor_parameter_count(void) {
  return parameters.size();
}

const char* pindor_parameter_text(size_t i, const char* field) {
  if (i >= parameters.size() || field == nullptr)
    return nullptr;
  const parameter& p = parameters[i];
  const std::string_view f = field;
  if (f == "name")
    return p.name;
  if (f == "file")
    return p.file == parameter_file::init ? "init" : "epc";
  if (f == "block")
    return p.block;
  if (f == "type")
    return parameter_type_name(p.type);
  if (f == "unit")
    return p.unit;
  if (f == "meaning")
    return p.meaning;
  if (f == "limits")
    return p.hard_text;
  if (f == "range_note")
    return p.range_note;
  if (f == "sources")
    return p.sources;
  if (f == "read_when")
    return p.read_when;
  return nullptr;
}

int pindor_parameter_number(size_t i, const char* field, double* value) {
  if (i >= parameters.size() || field == nullptr || value == nullptr)
    return PINDOR_BAD_ARGUMENT;
  const parameter& p = parameters[i];
  const std::string_view f = field;
  if (f == "position") {
    *value = p.position;
    return PINDOR_OK;
  }
  if (f == "min" || f == "max")
    return range_end(p.plausible, f == "min", value);
  return PINDOR_BAD_ARGUMENT;
}

size_t pindor_met_column_count(void) {
  return kMetColumns.size();
}

const char* pindor_met_column_text(size_t i, const char* field) {
  if (i >= kMetColumns.size() || field == nullptr)
    return nullptr;
  const met_column& c = kMetColumns[i];
  const std::string_view f = field;
  if (f == "name")
    return c.name;
  if (f == "type")
    return c.is_whole() ? "int" : "double";
  if (f == "unit")
    return c.unit;
  if (f == "file_unit")
    return c.file_unit;
  if (f == "quantity")
    return c.quantity;
  return nullptr;
}

int pindor_met_column_number(size_t i, const char* field, double* value) {
  if (i >= kMetColumns.size() || field == nullptr || value == nullptr)
    return PINDOR_BAD_ARGUMENT;
  const met_column& c = kMetColumns[i];
  const std::string_view f = field;
  if (f == "position" || f == "used") {
    *value = f == "position" ? static_cast<double>(i + 1) : (c.used ? 1.0 : 0.0);
    return PINDOR_OK;
  }
  const met_range* range = f == "min" || f == "max"             ? &c.plausible
                           : f == "warn_min" || f == "warn_max" ? &c.warned
                                                                : nullptr;
  if (range == nullptr)
    return PINDOR_BAD_ARGUMENT;
  return range_end(*range, f == "min" || f == "warn_min", value);
}

size_t pindor_output_count(void) {
  return output_vars.size();
}

int pindor_output_code(size_t i) {
  return i < output_vars.size() ? output_vars[i].code : -1;
}

const char* pindor_output_text(size_t i, const char* field) {
  if (i >= output_vars.size() || field == nullptr)
    return nullptr;
  const output_var& v = output_vars[i];
  const std::string_view f = field;
  if (f == "record")
    return output_record_name(v.record);
  if (f == "field")
    return v.name;
  if (f == "units")
    return v.units;
  if (f == "meaning")
    return v.meaning;
  if (f == "standard_name")
    return v.standard_name;
  return nullptr;
}

size_t pindor_output_label(size_t i, char* buffer, size_t size) {
  if (i >= output_vars.size())
    return 0;
  try {
    const std::string label = output_var_label(output_vars[i]);
    if (buffer != nullptr && size > 0)
      std::snprintf(buffer, size, "%s", label.c_str());
    return label.size();
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
