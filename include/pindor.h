// The Pindor run API: the inputs of a run as a value, a run as a function
// of them, and its outputs and messages as a result. The command line, the
// Python package and the batch runner are clients of it.
//
//   pindor::run_inputs in;
//   std::string error = pindor::read_inputs("run.ini", {{"epc.leaf_cn", "30"}}, "", in);
//   pindor::run_options opt;
//   opt.write_files = false;
//   opt.keep_outputs = true;
//   pindor::run_result r = pindor::run(in, opt);   // r.status, r.daily.values, r.messages
//
// A run is reentrant: runs in several threads at once share nothing but what
// the host shares on purpose (a met_cache), and each run's messages go to its
// own result (and to the host's sink, if it gives one). Nothing is printed on
// the process's standard output or error, nothing ends the process, and no
// failure is thrown out of run(): it is the result's status and messages.
// Functions that build inputs return "" on success and otherwise the reason,
// a sentence naming the parameter or file concerned.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pindor_api.h"
#include "pindor_messages.h"
#include "pindor_met_table.h"
#include "pindor_parameter_table.h"
#include "pindor_records.h"

namespace pindor {

// The project's version, e.g. "0.3.0" (PINDOR_VERSION of pindor_version.h).
PINDOR_API const char* project_version();
// The model version shown in the header of the annual text file, "4.1.1".
PINDOR_API const char* model_version();

// A value for a parameter by its table name, e.g. {"epc.leaf_cn", "30"}; a
// code list takes its codes separated by commas.
struct parameter_setting {
  std::string name;
  std::string value;
};

// The argument of --set, NAME=VALUE, as a setting (the value may be empty or
// hold '='); "" or why it is no setting. Every program that takes --set
// reads it with this.
PINDOR_API std::string parse_setting(std::string_view text, parameter_setting& setting);

// A double as the shortest text that reads back to the same double, as
// run_inputs::set writes it.
PINDOR_API std::string format_real(double v);

// A text file of a run held in memory.
struct input_text {
  std::string name;     // the file's name as the run writes it in messages
  std::string content;  // the whole file
};

// A host-owned store of parsed met files, shared by many runs (in any
// threads) so that a met file is parsed once. A file is known by its path,
// its header line count, the number of days read, and its identity, size and
// modification time, so an edited file is parsed again. Only files that were
// read without error are kept; nothing is ever evicted but by clear().
class PINDOR_API met_cache {
 public:
  struct key {
    std::string path;  // absolute, lexically normal
    int header_lines = 0;
    int days = 0;
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::int64_t mtime_ns = 0;
    auto operator<=>(const key&) const = default;
  };

  std::shared_ptr<const met_days> find(const key& k) const;
  void insert(const key& k, std::shared_ptr<const met_days> days);
  // A file's SHA-256 by the same identity, so that runs sharing a file digest
  // it once.
  std::string find_digest(const key& k) const;
  void insert_digest(const key& k, const std::string& hex);
  std::size_t size() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<key, std::shared_ptr<const met_days>> days_;
  std::map<key, std::string> digests_;
};

// What run_inputs holds besides its met days, as plain values: a host keeps
// inputs or sends them to another process with it (run_inputs::state), and
// makes the same inputs from it (inputs_from_state).
struct run_inputs_state {
  std::string base_dir;
  input_text init;            // the initialization file's name and text as read
  bool init_present = false;  // init.content holds the file (false: it could not be read)
  std::string init_sha256;    // of the file as read from disk, "" when built in memory
  input_text epc;             // the epc file's name and text as read
  bool epc_present = false;
  std::string epc_sha256;
  // The settings made, in order; the readers take them in place of the
  // texts' words.
  std::vector<parameter_setting> settings;
  // Contents read in place of the files of these names (series, restart
  // records); a host may add files of its own, e.g. to send a run together
  // with the annual files it reads.
  std::vector<input_text> served;
};

// The inputs of one run, a value: the initialization file's text as read,
// the values set by name (the readers take them in place of their lines'
// words), the epc file's text when it could be read, and what the
// host gave instead of files (met days, CO2 and N-deposition series, a
// restart record). Relative file names inside are taken from base_dir.
class PINDOR_API run_inputs {
 public:
  // The directory relative file names are taken from (empty: the current one).
  const std::filesystem::path& base_dir() const { return base_dir_; }
  // The initialization file's name as given, for messages.
  const std::string& init_name() const { return init_.name; }

  // A parameter's value by name: the value word of its line as written (a
  // code list as its codes joined by ","), or as the number its reader reads.
  std::string get(std::string_view name, std::string& value) const;
  std::string get(std::string_view name, double& value) const;
  // Sets a parameter as if its line held value (checked by type first); a
  // double is written so that it reads back to the same double. Setting
  // epc.file reads the epc file it names.
  std::string set(std::string_view name, std::string_view value);
  std::string set(std::string_view name, double value);
  // Every parameter's value in table order, as get() gives them; a line the
  // files lack or cannot hold is left out.
  std::vector<parameter_setting> values() const;
  // The settings made so far, in order (recorded in the run record).
  const std::vector<parameter_setting>& settings() const { return settings_; }

  // The daily weather from arrays instead of the met file (which is then not
  // opened): each array one value per day, at least metyears x 365 days.
  void set_met_days(std::shared_ptr<const met_days> days);
  const std::shared_ptr<const met_days>& met() const { return met_; }
  // One value per simulated year instead of the annual files; each sets its
  // flag (co2.varco2 to 1, ndep.doramp to 1) so that the series is read.
  std::string set_co2_series(const std::vector<double>& ppm);
  std::string set_ndep_series(const std::vector<double>& kgn_m2_yr);
  // A restart record (584 bytes, as a run writes it) to start from instead
  // of the input restart file; sets restart.read_restart to 1.
  std::string set_restart(const std::vector<std::uint8_t>& record);

  // Everything but the met days, as plain values.
  run_inputs_state state() const;

 private:
  friend std::string read_inputs(const std::string&, const std::vector<parameter_setting>&,
                                 const std::filesystem::path&, run_inputs&);
  friend std::string inputs_from_values(const std::vector<parameter_setting>&,
                                        std::shared_ptr<const met_days>,
                                        const std::filesystem::path&, run_inputs&);
  friend std::string inputs_from_state(const run_inputs_state&, std::shared_ptr<const met_days>,
                                       run_inputs&);
  friend struct run_access;

  struct text : input_text {
    bool present = false;  // content holds the file (or the text built for it)
    std::string sha256;    // of the file as read from disk, "" when built in memory
  };
  void load_epc();
  std::string serve(const char* file_parameter, const char* flag, std::string content);

  std::filesystem::path base_dir_;
  text init_;
  text epc_;
  std::vector<parameter_setting> settings_;
  std::shared_ptr<const met_days> met_;
  // Contents served to the readers in place of files, by the name the
  // initialization file gives them.
  std::map<std::string, std::shared_ptr<const std::string>> served_;
};

// Reads the initialization file init_name (relative to base_dir, as are the
// file names inside it) and the epc file it names, then applies settings in
// order. An init file that cannot be read is no error here: the run reports
// it as the command line does. Refused: an unknown name (the closest names
// are given), a value of the wrong type, a line the files lack, and a line the
// run does not read (co2.file while co2.varco2 is 0, ndep.file while
// ndep.doramp is not 1, a restart file while its flag is 0).
PINDOR_API std::string read_inputs(const std::string& init_name,
                                   const std::vector<parameter_setting>& settings,
                                   const std::filesystem::path& base_dir, run_inputs& inputs);

// Inputs from parameter values alone, every parameter of the table by name
// (as run_inputs::values() or pindor --list-parameters INIT give them), with
// the met days as arrays (null: the met file named by met.file is read).
// The files' texts are built from the values; no file is read for them.
PINDOR_API std::string inputs_from_values(const std::vector<parameter_setting>& values,
                                          std::shared_ptr<const met_days> met,
                                          const std::filesystem::path& base_dir,
                                          run_inputs& inputs);

// The inputs that state describes, with the met days given (null: the met
// file is read). Refused: a name served twice.
PINDOR_API std::string inputs_from_state(const run_inputs_state& state,
                                         std::shared_ptr<const met_days> met, run_inputs& inputs);

// Reads a met file's days as a run would (the header lines skipped, then
// metyears x 365 day lines), for hosts that share or edit the weather.
PINDOR_API std::string read_met_days(const std::filesystem::path& path, int header_lines,
                                     int metyears, std::shared_ptr<const met_days>& days);

// The columns of met_days by name, in the order of a met file's line, are
// kMetColumns (pindor_met_table.h), for hosts that hand the weather over as
// columns.

struct run_options {
  bool write_files = true;    // the output files, the restart file and the run record
  bool keep_outputs = false;  // the outputs in the result
  // The run's warnings, each a line "warning: ..." on the warning channel (in
  // run_result::warnings and the sink's warn), at most one of each kind: a
  // value outside its plausible range, a simulated year driven by the weather
  // or the CO2 or N deposition of another year, a spinup that stopped at its
  // maximum years short of the steady state, and what the run saw of its
  // stand: a dead stand ("warning: dead stand: ..."), soil mineral N that
  // kept rising above 0.1 kgN m-2, a projected LAI above 15. false silences
  // them (not the explanations given beside a failure).
  bool warnings = true;
  // How a spinup run reaches its steady state (a normal run refuses
  // semi_analytic): the block loop alone, or first the semi-analytic passes
  // that solve the steady state of the slow pools, then the block loop that
  // confirms it.
  spinup_method spinup = spinup_method::specified;
  message_sink* sink = nullptr;  // also gets every message as it is printed
  met_cache* cache = nullptr;    // parsed met files shared with other runs
  // The host's cancellation flag (null: none), read at the start of every
  // simulated year: once it is set (from any thread, or a signal's waiting
  // thread), the run stops there and fails with "Error: the run was
  // cancelled at the start of year N". Its outputs are those of any failed
  // run.
  const std::atomic<bool>* cancel = nullptr;
};

// One binary output: the codes of a record and the float32 values the file
// holds, record after record.
struct binary_output {
  bool written = false;
  std::vector<int> codes;
  std::vector<float> values;
  std::size_t records() const { return codes.empty() ? 0 : values.size() / codes.size(); }
};

struct run_result {
  int status = 1;        // 0 a complete run, 1 a failure (the messages say which)
  std::string messages;  // the model's messages, as the command line prints them
  std::string warnings;  // warnings and explanations beside them
  // With keep_outputs, what the files hold (or would hold).
  binary_output daily, monthly_average, annual_average, annual;
  std::string annual_text;            // the header lines and one line per year
  std::vector<std::uint8_t> restart;  // the 584-byte restart record, when written
  bool spinup = false;
  int spinup_years = 0;       // years the spinup ran
  double spinup_trend = 0.0;  // residual trend at which it stopped
  // The method that ran ("specified" or "semi-analytic") and the years of its
  // phases: the semi-analytic passes (with their count) and the block loop
  // after them; the two add up to spinup_years. A semi-analytic spinup whose
  // steady state could not be solved says why in spinup_fallback (and went on
  // as the block loop from where the stand was).
  std::string spinup_method;
  int spinup_passes = 0;
  int spinup_pass_years = 0;
  int spinup_block_years = 0;
  std::string spinup_fallback;
  // The spinup's steady-state verdict: whether it stopped at a confirmed
  // steady state (else at time.maxspinyears), and the soil carbon trend of
  // its last test against the tolerance of that test.
  bool spinup_converged = false;
  double spinup_soilc_trend = 0.0;  // kgC m-2 yr-1
  double spinup_tolerance = 0.0;    // kgC m-2 yr-1
  bool dead_stand = false;          // the stand died (no leaf or fine-root C) and stayed dead
  // What a complete run saw, also with the warnings off, each as the warning
  // that names it: "dead_stand", "spinup_not_converged", "mineral_n_rising"
  // (soil mineral N rising above 0.1 kgN m-2), "leaf_area" (projected LAI
  // above 15).
  std::vector<std::string> diagnostics;
  std::string run_record;  // the JSON run record, as written beside the outputs
};

// The name of a spinup method as the command line, the manifest and the run
// record write it: "specified" or "semi-analytic"; and the method of a name
// (false for another name).
PINDOR_API const char* spinup_method_name(spinup_method method);
PINDOR_API bool spinup_method_of(std::string_view name, spinup_method& method);

// Runs the inputs: a normal or a spinup run as TIME_DEFINE says.
PINDOR_API run_result run(const run_inputs& inputs, const run_options& options = {});

// The SHA-256 of a regular file's content as 64 lower-case hexadecimal
// digits, as the run record gives its inputs'; false when it is not one or
// cannot be read.
PINDOR_API bool sha256_file(const std::string& path, std::string& hex);

// Writes text to path whole or not at all, as a run writes its run record:
// to a new file beside it, then renamed over it, so that a reader never sees
// a part of it. "" on success, otherwise the reason.
PINDOR_API std::string write_whole_file(const std::string& path, const std::string& text);

// A file that a program reads or writes, as its messages name it.
struct named_file {
  std::string role;  // what the file is, e.g. "met file", "status table"
  std::string name;  // its name as given; a relative one is taken from base_dir
};

// The runs a host starts at once when it is not told: the CPUs of the
// process's affinity mask (what taskset and cpusets give), no more than its
// cgroup's CPU quota allows (cpu.max, rounded up) and, inside a Slurm job,
// than SLURM_CPUS_PER_TASK; at least 1.
PINDOR_API unsigned default_workers();
// The same from the three as given (0, nullptr: not known).
PINDOR_API unsigned workers_of(unsigned affinity, unsigned quota, const char* slurm_cpus);
// The CPUs of a cgroup v2 cpu.max line ("QUOTA PERIOD", rounded up); 0 for
// "max" or a line that is none.
PINDOR_API unsigned cpus_of_quota(std::string_view cpu_max);

// The rule of every program that writes: no output is one of its inputs or
// another of its outputs. The first output that breaks it, as a sentence
// naming both files ("the daily output P.dayout is the met file m.mtc; name
// another output file"), checked before anything is written; "" when none
// does. Files that exist are the same when they are the same file (device
// and inode: a symbolic link, a hard link or another spelling of the name);
// others when their absolute, normalised paths (links of the directories
// resolved) are. An entry with an empty name is passed over.
PINDOR_API std::string file_clash(const std::vector<named_file>& inputs,
                                  const std::vector<named_file>& outputs,
                                  const std::filesystem::path& base_dir = {});

// The files that a run of the inputs reads (the initialization, epc and met
// files, the CO2 and N-deposition files and the input restart file, as far
// as its switches read them) and those it writes (the output restart file,
// the binary outputs its switches ask for, the annual text file and the run
// record), by the names the inputs give them (relative to base_dir()).
PINDOR_API std::vector<named_file> files_read(const run_inputs& inputs);
PINDOR_API std::vector<named_file> files_written(const run_inputs& inputs);

// What run_record_complete asks of a run record besides its completion.
struct run_record_expect {
  // The settings the run was made with, in order (null: any).
  const std::vector<parameter_setting>* settings = nullptr;
  // Every output file the record lists holds the records such a run writes.
  bool whole_outputs = true;
};

// Whether the outputs of the output prefix are those of a run that
// completed, by its run record (prefix + ".run.json"; relative names, the
// prefix's and the record's, are taken from base_dir). A run that writes
// files removes the record of the run before it before it creates or
// empties an output, writes its own with "complete": false once the outputs
// are created, and replaces it whole with "complete": true only once
// everything is written (the restart record in place): a run that failed,
// was killed or still runs leaves no record or one that says false.
// "" when the record says complete and meets expect; otherwise the reason,
// naming the record or the output file: "no run record P.run.json",
// "P.run.json says the run did not complete", "P.run.json is not the run
// record of a pindor run", a record made with other settings, or an output
// file short of its records.
PINDOR_API std::string run_record_complete(const std::string& prefix,
                                           const std::filesystem::path& base_dir = {},
                                           const run_record_expect& expect = {});

// One problem of a run's inputs, found by check_inputs.
struct input_problem {
  bool error = false;        // the run would refuse the inputs; otherwise a warning
  std::string kind;          // what was checked (see check_inputs)
  std::string file;          // the file concerned, as the run names it; "" for none
  int line = 0;              // its line, from 1; 0 for none
  std::string parameter;     // the parameter concerned, "" for none
  std::string message;       // what is wrong and what was expected, one line
  std::string run_messages;  // the run's own messages for it, as it prints them
  std::string explanation;   // lines the run adds beside them (its warning channel)
};

// The problems of a run's inputs, in the order of the files (the
// initialization file, the epc file, the met file, the annual files, the
// restart file) and of their lines.
struct PINDOR_API input_report {
  std::vector<input_problem> problems;
  std::vector<std::string> stops;  // where the reading could not go on, and why
  std::vector<std::string> files;  // the input files read, as the run names them
  std::size_t errors() const;
  std::size_t warnings() const;
  int status() const { return errors() > 0 ? 1 : warnings() > 0 ? 2 : 0; }  // 0, 1 or 2
};

// Reads everything a run of inputs reads, with the run's own readers and
// their refusals, runs no day and writes nothing (no output file, no run
// record, no restart file is created or emptied), and reports every problem
// it finds at once, each with its file and line. Past a block that its
// reader refuses, the reading goes on with the next block; the values of
// both files are also checked on their own, so that a refusal that the run
// would only reach later shows as well.
// Errors (what the run would refuse), by kind: "refused" (a reader's or the
// daily loop's setup refusal, with the run's messages), "layout" (a keyword
// or value line missing), "value" (a value that is not a number of its
// type, outside the limits its reader enforces, or inconsistent with
// another), "met_day" (a met file day that cannot be read), "output" (an
// output file that cannot be created).
// Warnings: "parameter_range" (outside the plausible range of the
// parameter table), "met_value" (tmax below tmin, negative shortwave, a
// daylength over 86,400 s, a VPD above 10,000 Pa), "met_years" (a met year
// column that is not consecutive), "met_year" (a simulated year driven by
// another of the met file's years), "co2_year" and "ndep_year" (a pair used
// for another simulated year than its own), "co2_length" (a CO2 series
// longer than the run uses).
PINDOR_API input_report check_inputs(const run_inputs& inputs);

// What the initialization file of a run sets up, as its readers leave it.
struct init_setup {
  // Where the reading stopped: at the end; at an initialization file that
  // cannot be opened or has no header line; at a block its reader refused.
  enum class stop { none, open, header, reader };
  stop stopped = stop::none;
  const char* reader = "";     // the reader that refused ("met_init", ..., "end_init")
  control ctrl;                // TIME_DEFINE: simyears, simstartyear, spinup, ...
  siteconst sitec;             // SITE: elevation (m), latitude (degrees north), soil, ...
  outputctrl output;           // prefix, switches, code lists, file names; no file open
  std::string met_name;        // the met file
  std::string met_first_line;  // its first line, without the line end, at most 4096
                               // characters; "" unless every block was read
};

// Reads the blocks of the initialization file of inputs with the run's own
// readers in the run's order, and nothing else, for tools that read what a
// finished run wrote: no output or restart file is opened, created or
// checked; the met, constants, CO2 and N-deposition files are read, then
// closed. The met file is opened (for its first line) even when the host
// gave the met days.
//   messages  out: the readers' messages, as a run prints them
//   setup     out: as far as the blocks were read
// Returns 0 when every block was read, 1 otherwise (setup.stopped says where).
PINDOR_API int read_init_setup(const run_inputs& inputs, message_sink& messages, init_setup& setup);

}  // namespace pindor
