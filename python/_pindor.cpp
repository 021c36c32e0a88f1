// The compiled part of the pindor Python package: the run API of pindor.h,
// the parameter and output tables, and the calendar of the outputs as
// pindor-export lays it out, all as plain Python values. The package's
// Python modules make the Pythonic layer of it. Functions that can fail
// return the reason as a text ("" on success), as the run API does.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pindor.h"
#include "pindor_output_attributes.h"
#include "run_outputs.h"

namespace py = pybind11;

namespace {

// A text of the model as a Python str; bytes that are no UTF-8 (a file name
// in another encoding) are replaced rather than refused.
py::str text(std::string_view s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
  if (o == nullptr)
    throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

// The met days of a run, shared by the runs that use them and never changed.
struct met_handle {
  std::shared_ptr<const met_days> days;
};

// The columns as read-only arrays that view the days; owner keeps them.
py::dict met_columns(py::object owner) {
  const met_days& d = *owner.cast<const met_handle&>().days;
  py::dict columns;
  auto add = [&](const char* name, const auto& values) {
    using T = typename std::decay_t<decltype(values)>::value_type;
    py::array_t<T> a({static_cast<py::ssize_t>(values.size())}, {sizeof(T)}, values.data(), owner);
    a.attr("setflags")(py::arg("write") = false);
    columns[name] = a;
  };
  for (const met_column& c : kMetColumns) {
    if (c.is_whole())
      add(c.name, d.*c.whole_days);
    else
      add(c.name, d.*c.real_days);
  }
  return columns;
}

// Met days from columns by name (a column left out stays empty).
met_handle met_from_columns(const py::dict& columns) {
  auto days = std::make_shared<met_days>();
  auto copy = [&](const char* name, auto& values) {
    using T = typename std::decay_t<decltype(values)>::value_type;
    if (!columns.contains(name))
      return;
    const auto a = columns[name].cast<py::array_t<T, py::array::c_style | py::array::forcecast>>();
    if (a.ndim() != 1)
      throw py::value_error(std::string("the met column ") + name + " must be one-dimensional");
    values.assign(a.data(), a.data() + a.size());
  };
  for (const met_column& c : kMetColumns) {
    if (c.is_whole())
      copy(c.name, (*days).*c.whole_days);
    else
      copy(c.name, (*days).*c.real_days);
  }
  return {std::move(days)};
}

// One float32 output of a run as (codes, records x codes array); the array
// takes over the values without a copy.
py::object binary(pindor::binary_output&& out) {
  if (!out.written)
    return py::none();
  const auto cols = static_cast<py::ssize_t>(out.codes.size());
  auto* values = new std::vector<float>(std::move(out.values));
  py::capsule owner(values, [](void* p) { delete static_cast<std::vector<float>*>(p); });
  const py::ssize_t rows = cols > 0 ? static_cast<py::ssize_t>(values->size()) / cols : 0;
  py::array_t<float> a(
      {rows, cols},
      {cols * static_cast<py::ssize_t>(sizeof(float)), static_cast<py::ssize_t>(sizeof(float))},
      values->data(), owner);
  return py::make_tuple(out.codes, a);
}

// The messages of a run on Python's sys.stdout and sys.stderr as they come,
// for a host that asks to see them.
class python_sink final : public message_sink {
 public:
  void write_message(std::string_view t) override { write("stdout", t); }
  void write_warning(std::string_view t) override { write("stderr", t); }

 private:
  static void write(const char* stream, std::string_view t) {
    py::gil_scoped_acquire gil;
    try {
      py::module_::import("sys").attr(stream).attr("write")(text(t));
    } catch (py::error_already_set& e) {
      // A stream that cannot be written loses the echo, not the run.
      e.discard_as_unraisable("pindor run messages");
    }
  }
};

// A cancellation flag that Python code sets from any thread (run_many's,
// for its runs, on Ctrl-C): the runs given it stop at their next year.
struct cancel_flag {
  std::atomic<bool> set{false};
};

// How often a waiting run looks for Python's signals.
constexpr std::chrono::milliseconds kSignalPoll{20};

// Runs in on a thread of its own while this thread, without the GIL, waits
// for it and looks for Python's signals every 20 ms. A signal whose handler
// raises (Ctrl-C's KeyboardInterrupt) cancels the run, which stops at the
// start of its next simulated year; the exception is raised once it has.
pindor::run_result run_interruptibly(const pindor::run_inputs& in, pindor::run_options options,
                                     std::atomic<bool>& cancel) {
  options.cancel = &cancel;
  pindor::run_result r;
  bool interrupted = false;
  {
    py::gil_scoped_release released;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread runner;
    try {
      runner = std::thread([&] {
        pindor::run_result result = pindor::run(in, options);
        const std::lock_guard<std::mutex> lock(mutex);
        r = std::move(result);
        done = true;
        ended.notify_one();
      });
    } catch (const std::system_error&) {
      r = pindor::run(in, options);  // no thread to be had: uninterruptible
      done = true;
    }
    std::unique_lock<std::mutex> lock(mutex);
    while (!ended.wait_for(lock, kSignalPoll, [&] { return done; })) {
      lock.unlock();
      {
        py::gil_scoped_acquire gil;
        if (!interrupted && PyErr_CheckSignals() != 0) {
          interrupted = true;
          cancel = true;
        }
      }
      lock.lock();
    }
    lock.unlock();
    if (runner.joinable())
      runner.join();
  }
  if (interrupted) {
    if (PyErr_Occurred() == nullptr)
      PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  return r;
}

py::dict run(const pindor::run_inputs& inputs, pindor::met_cache* cache, bool write_files,
             bool echo, cancel_flag* cancel, const std::string& spinup) {
  // A copy, so that other Python threads may change the inputs meanwhile (the
  // run reads it with the interpreter's lock released).
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the point
  const pindor::run_inputs in = inputs;
  python_sink sink;
  pindor::run_options options;
  options.write_files = write_files;
  options.keep_outputs = true;
  options.cache = cache;
  options.sink = echo ? &sink : nullptr;
  if (!pindor::spinup_method_of(spinup, options.spinup))
    throw py::value_error("spinup takes \"specified\" or \"semi-analytic\", not \"" + spinup +
                          "\"");
  cancel_flag own;
  pindor::run_result r = run_interruptibly(in, options, (cancel != nullptr ? *cancel : own).set);
  py::dict d;
  d["status"] = r.status;
  d["messages"] = text(r.messages);
  d["warnings"] = text(r.warnings);
  d["daily"] = binary(std::move(r.daily));
  d["monthly_average"] = binary(std::move(r.monthly_average));
  d["annual_average"] = binary(std::move(r.annual_average));
  d["annual"] = binary(std::move(r.annual));
  d["annual_text"] = text(r.annual_text);
  d["restart"] = r.restart.empty()
                     ? py::object(py::none())
                     : py::object(py::bytes(reinterpret_cast<const char*>(r.restart.data()),
                                            r.restart.size()));
  d["spinup"] = r.spinup;
  d["spinup_years"] = r.spinup_years;
  d["spinup_trend"] = r.spinup_trend;
  d["spinup_method"] = r.spinup_method;
  d["spinup_passes"] = r.spinup_passes;
  d["spinup_pass_years"] = r.spinup_pass_years;
  d["spinup_block_years"] = r.spinup_block_years;
  d["spinup_fallback"] = r.spinup_fallback;
  d["spinup_converged"] = r.spinup_converged;
  d["spinup_soilc_trend"] = r.spinup_soilc_trend;
  d["spinup_tolerance"] = r.spinup_tolerance;
  d["dead_stand"] = r.dead_stand;
  d["diagnostics"] = r.diagnostics;
  d["run_record"] = text(r.run_record);
  return d;
}

py::tuple text_of(const pindor::input_text& t) {
  return py::make_tuple(t.name, py::bytes(t.content));
}

pindor::input_text text_from(const py::handle& t) {
  const auto pair = t.cast<py::tuple>();
  return {pair[0].cast<std::string>(), pair[1].cast<std::string>()};
}

py::dict state_of(const pindor::run_inputs& in) {
  const pindor::run_inputs_state s = in.state();
  py::dict d;
  d["base_dir"] = s.base_dir;
  d["init"] = text_of(s.init);
  d["init_present"] = s.init_present;
  d["init_sha256"] = s.init_sha256;
  d["epc"] = text_of(s.epc);
  d["epc_present"] = s.epc_present;
  d["epc_sha256"] = s.epc_sha256;
  py::list settings, served;
  for (const auto& p : s.settings) settings.append(py::make_tuple(p.name, p.value));
  for (const auto& t : s.served) served.append(text_of(t));
  d["settings"] = settings;
  d["served"] = served;
  return d;
}

py::tuple inputs_from_state(const py::dict& d, const py::object& met) {
  pindor::run_inputs_state s;
  s.base_dir = d["base_dir"].cast<std::string>();
  s.init = text_from(d["init"]);
  s.init_present = d["init_present"].cast<bool>();
  s.init_sha256 = d["init_sha256"].cast<std::string>();
  s.epc = text_from(d["epc"]);
  s.epc_present = d["epc_present"].cast<bool>();
  s.epc_sha256 = d["epc_sha256"].cast<std::string>();
  for (const auto& p : d["settings"])
    s.settings.push_back(
        {p.cast<py::tuple>()[0].cast<std::string>(), p.cast<py::tuple>()[1].cast<std::string>()});
  for (const auto& t : d["served"]) s.served.push_back(text_from(t));
  pindor::run_inputs in;
  const std::string error = pindor::inputs_from_state(
      s, met.is_none() ? nullptr : met.cast<const met_handle&>().days, in);
  return py::make_tuple(error, std::move(in));
}

py::object bound(const value_bounds& b, bool lower) {
  if (lower ? !b.has_min() : !b.has_max())
    return py::none();
  return py::float_(lower ? b.min : b.max);
}

py::list parameter_table() {
  py::list rows;
  for (const parameter& p : parameters) {
    py::dict row;
    row["name"] = p.name;
    row["file"] = p.file == parameter_file::init ? "init" : "epc";
    row["block"] = p.block;
    row["position"] = p.position;
    row["type"] = parameter_type_name(p.type);
    row["unit"] = p.unit;
    row["cf_units"] = pindor_export::parameter_cf_units(p.unit);
    row["min"] = bound(p.plausible, true);
    row["max"] = bound(p.plausible, false);
    row["meaning"] = text(p.meaning);
    row["limits"] = text(p.hard_text);
    row["range_note"] = text(p.range_note);
    row["sources"] = text(p.sources);
    row["read_when"] = p.read_when != nullptr ? py::object(py::str(p.read_when)) : py::none();
    rows.append(row);
  }
  return rows;
}

// The columns of a met file's day line, in their order (kMetColumns).
py::list met_table() {
  auto end = [](const met_range& r, bool lower) {
    if (lower ? !r.has_min() : !r.has_max())
      return py::object(py::none());
    return py::object(py::float_(lower ? r.min : r.max));
  };
  py::list rows;
  for (std::size_t k = 0; k < kMetColumns.size(); ++k) {
    const met_column& c = kMetColumns[k];
    py::dict row;
    row["name"] = c.name;
    row["position"] = k + 1;
    row["type"] = c.is_whole() ? "int" : "double";
    row["unit"] = c.unit;
    row["file_unit"] = c.file_unit;
    row["quantity"] = c.quantity;
    row["used"] = c.used;
    row["min"] = end(c.plausible, true);
    row["max"] = end(c.plausible, false);
    row["warn_min"] = end(c.warned, true);
    row["warn_max"] = end(c.warned, false);
    rows.append(row);
  }
  return rows;
}

// The variables of the PEcAn convention, as the export derives them.
py::list pecan_variables() {
  py::list rows;
  for (const convention_variable& v : kPecanVariables) {
    py::dict row;
    row["name"] = v.name;
    row["units"] = v.units;
    row["long_name"] = v.long_name;
    row["standard_name"] = v.standard_name;
    py::list terms;
    for (std::size_t t = 0; t < v.term_count; ++t)
      terms.append(py::make_tuple(v.terms[t].code, v.terms[t].sign));
    row["terms"] = terms;
    row["factor"] = v.factor;
    row["derivation"] = v.derivation;
    rows.append(row);
  }
  return rows;
}

py::list output_table() {
  py::list rows;
  for (const output_var& v : output_vars) {
    py::dict row;
    row["code"] = v.code;
    row["label"] = output_var_label(v);
    row["record"] = output_record_name(v.record);
    row["field"] = v.name;
    row["units"] = v.units;
    row["meaning"] = text(v.meaning);
    row["standard_name"] = v.standard_name;
    rows.append(row);
  }
  return rows;
}

// The outputs by the names the package gives them, in the order of
// output_file_kind.
constexpr const char* kKindNames[] = {"daily", "monthly_average", "annual_average", "annual"};

const pindor_export::output_kind_info& kind_info(const std::string& kind) {
  for (const auto& info : pindor_export::kOutputKinds)
    if (kind == kKindNames[static_cast<int>(info.kind)])
      return info;
  throw py::value_error("no output kind " + kind);
}

py::object attributes(int code, const std::string& kind) {
  const auto a = output_var_attributes(code, kind_info(kind).kind);
  if (!a)
    return py::none();
  py::dict d;
  d["name"] = a->name;
  d["units"] = a->units;
  d["standard_name"] = a->standard_name;
  d["long_name"] = text(a->long_name);
  d["cell_methods"] = a->cell_methods;
  d["comment"] = a->comment;
  return d;
}

// The time of each record of an output as pindor-export gives it.
py::dict time_axis(const std::string& kind, std::int64_t records, int first_year) {
  pindor_export::output_series s;
  s.info = &kind_info(kind);
  s.first_year = first_year;
  const auto n = static_cast<py::ssize_t>(records);
  py::array_t<double> time(n), start(n), end(n);
  py::array_t<int> year(n), period(n);
  for (py::ssize_t r = 0; r < n; r++) {
    const pindor_export::record_time t = pindor_export::time_of_record(s, r);
    time.mutable_at(r) = t.time;
    start.mutable_at(r) = t.start;
    end.mutable_at(r) = t.end;
    year.mutable_at(r) = t.year;
    period.mutable_at(r) = t.period;
  }
  py::dict d;
  d["time"] = time;
  d["start"] = start;
  d["end"] = end;
  d["year"] = year;
  d["period"] = period;
  d["period_name"] = s.info->period_name != nullptr ? py::object(py::str(s.info->period_name))
                                                    : py::object(py::none());
  d["title"] = s.info->title;
  return d;
}

py::object site_of_line(const std::string& line) {
  const auto site = pindor_export::parse_site_line(line);
  if (!site)
    return py::none();
  py::dict d;
  d["name"] = text(site->name);
  d["description"] = text(site->description);
  d["lat"] = site->lat ? py::object(py::float_(*site->lat)) : py::none();
  d["lon"] = site->lon ? py::object(py::float_(*site->lon)) : py::none();
  return d;
}

}  // namespace

PYBIND11_MODULE(_pindor, m) {
  m.doc() = "The run API of Pindor; the package pindor is its Python face.";

  py::class_<met_handle>(m, "MetDays")
      .def(py::init(&met_from_columns), py::arg("columns"))
      .def("columns", &met_columns)
      .def("__len__", [](const met_handle& h) { return h.days->size(); })
      // The same number for every handle of the same days (while they live).
      .def_property_readonly(
          "identity",
          [](const met_handle& h) { return reinterpret_cast<std::uintptr_t>(h.days.get()); })
      .def(py::pickle([](py::object self) { return met_columns(std::move(self)); },
                      [](const py::dict& columns) { return met_from_columns(columns); }));

  py::class_<pindor::met_cache>(m, "MetCache")
      .def(py::init<>())
      .def("__len__", &pindor::met_cache::size)
      .def("clear", &pindor::met_cache::clear);

  py::class_<pindor::run_inputs>(m, "Inputs")
      .def("copy", [](const pindor::run_inputs& in) { return pindor::run_inputs(in); })
      .def_property_readonly("init_name", &pindor::run_inputs::init_name)
      .def_property_readonly("base_dir",
                             [](const pindor::run_inputs& in) { return in.base_dir().string(); })
      .def("get",
           [](const pindor::run_inputs& in, const std::string& name) {
             std::string value;
             std::string error = in.get(name, value);
             return py::make_tuple(error, text(value));
           })
      .def("get_number",
           [](const pindor::run_inputs& in, const std::string& name) {
             double value = 0.0;
             std::string error = in.get(name, value);
             return py::make_tuple(error, value);
           })
      .def("set", py::overload_cast<std::string_view, std::string_view>(&pindor::run_inputs::set))
      .def("values",
           [](const pindor::run_inputs& in) {
             py::list values;
             for (const auto& v : in.values()) values.append(py::make_tuple(v.name, text(v.value)));
             return values;
           })
      .def("settings",
           [](const pindor::run_inputs& in) {
             py::list settings;
             for (const auto& v : in.settings()) settings.append(py::make_tuple(v.name, v.value));
             return settings;
           })
      .def("met",
           [](const pindor::run_inputs& in) {
             return in.met() ? py::cast(met_handle{in.met()}) : py::object(py::none());
           })
      .def("set_met_days",
           [](pindor::run_inputs& in, const py::object& met) {
             in.set_met_days(met.is_none() ? nullptr : met.cast<const met_handle&>().days);
           })
      .def("set_co2_series", &pindor::run_inputs::set_co2_series)
      .def("set_ndep_series", &pindor::run_inputs::set_ndep_series)
      .def("set_restart",
           [](pindor::run_inputs& in, const py::bytes& record) {
             const std::string bytes = record;
             return in.set_restart(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
           })
      .def("state", &state_of);

  m.def(
      "read_inputs",
      [](const std::string& init_name, const std::vector<std::pair<std::string, std::string>>& set,
         const std::string& base_dir) {
        std::vector<pindor::parameter_setting> settings;
        settings.reserve(set.size());
        for (const auto& [name, value] : set) settings.push_back({name, value});
        pindor::run_inputs in;
        std::string error = pindor::read_inputs(init_name, settings, base_dir, in);
        return py::make_tuple(error, std::move(in));
      },
      py::arg("init_name"), py::arg("settings"), py::arg("base_dir"));
  m.def("inputs_from_state", &inputs_from_state, py::arg("state"), py::arg("met"));
  m.def("default_workers", &pindor::default_workers,
        "The runs started at once when not told: the CPUs of the affinity mask, within the "
        "cgroup's CPU quota and SLURM_CPUS_PER_TASK.");
  m.def(
      "read_met_days",
      [](const std::string& path, int header_lines, int metyears) {
        std::shared_ptr<const met_days> days;
        std::string error;
        {
          py::gil_scoped_release released;
          error = pindor::read_met_days(path, header_lines, metyears, days);
        }
        return py::make_tuple(error, days ? py::cast(met_handle{days}) : py::object(py::none()));
      },
      py::arg("path"), py::arg("header_lines"), py::arg("metyears"));
  py::class_<cancel_flag>(m, "Cancel")
      .def(py::init<>())
      .def("set", [](cancel_flag& c) { c.set = true; })
      .def("is_set", [](const cancel_flag& c) { return c.set.load(); });
  m.def("run", &run, py::arg("inputs"), py::arg("cache"), py::arg("write_files"), py::arg("echo"),
        py::arg("cancel") = nullptr, py::arg("spinup") = "specified");

  m.def("parameters", &parameter_table);
  m.def("met_columns", &met_table);
  m.def("outputs", &output_table);
  m.def("pecan_variables", &pecan_variables);
  m.def("output_attributes", &attributes, py::arg("code"), py::arg("kind"));
  m.def("time_axis", &time_axis, py::arg("kind"), py::arg("records"), py::arg("first_year"));
  m.def("variable_names", &pindor_export::variable_names, py::arg("codes"), py::arg("reserved"));
  m.def("site_of_line", &site_of_line, py::arg("line"));
  m.def("format_real", &pindor::format_real);
  m.def("project_version", &pindor::project_version);
  m.def("model_version", &pindor::model_version);
}
