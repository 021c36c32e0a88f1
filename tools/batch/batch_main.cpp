// The command line of pindor-batch: a batch, a merge of shards' tables, or
// the Slurm job array of a batch.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "dataset.h"
#include "manifest.h"
#include "pindor.h"
#include "pindor_program.h"
#include "run_outputs.h"
#include "slurm.h"
#include "tables.h"

namespace pindor_batch {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pindor-batch MANIFEST [--chain A.ini,B.ini...] [--jobs N] [--shard I/N] [--resume]\n"
    "                    [--out DIR] [--keep all|restart|none] [--dataset FILE [OUTPUT]]\n"
    "                    [--export csv|netcdf]\n"
    "       pindor-batch merge DIR...\n"
    "       pindor-batch dataset DIR -o FILE [OUTPUT] [--manifest MANIFEST]\n"
    "       pindor-batch slurm MANIFEST --tasks N [--cpus-per-task C] [--partition P]\n"
    "                          [--chain A.ini,B.ini...] [--out DIR] [--keep K] [--export F]\n"
    "                          [--submit] [-- SBATCH_OPTION...]\n"
    "       pindor-batch --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Runs every row of MANIFEST, a CSV file whose header names the columns id (the\n"
    "run's name: letters, digits, '.', '_', '-'), init (its initialization file,\n"
    "relative to the manifest) and parameters by name (epc.leaf_cn, site.lat, ...;\n"
    "pindor --list-parameters lists them); an empty cell keeps the file's value.\n"
    "A run reads its files from its init file's directory, as `cd` there and\n"
    "`pindor INIT --set NAME=VALUE ...` would, and writes its outputs into DIR/<id>/\n"
    "under the base name of its output prefix.\n"
    "\n"
    "  --chain A.ini,B.ini,...\n"
    "                 each row runs A.ini, then B.ini from A's restart record, ... with\n"
    "                 the row's settings, all in DIR/<id>/ (the manifest then has no\n"
    "                 init column; a chain column names a row's own chain, relative to\n"
    "                 the manifest). A failed run fails the row; the rest are not run.\n"
    "                 --resume runs a chain not recorded complete again from its start.\n"
    "  --jobs N       runs at once (default: the CPUs this process may use, as its\n"
    "                 affinity mask, its cgroup's CPU quota and SLURM_CPUS_PER_TASK say)\n"
    "  --shard I/N    only the rows I, I+N, I+2N, ... (from 0), for N jobs\n"
    "  --resume       skip the runs that are complete, run the others again\n"
    "  --out DIR      the output directory (default: the manifest's name with _runs)\n"
    "  --keep all|restart|none\n"
    "                 the files each run leaves in DIR/<id>/ once the batch has ended:\n"
    "                 all of them (default), only its restart file, or none\n"
    "  --dataset FILE write the study's dataset at the end, before any file is removed\n"
    "  --export csv|netcdf\n"
    "                 export each run as it ends, as pindor-export does, into DIR/<id>/\n"
    "                 (may be given twice, for both formats)\n"
    "\n"
    "DIR/status.csv gets a line per run as it ends, DIR/annual.csv the annual lines\n"
    "of every run that ended well (a shard: status.IofN.csv, annual.IofN.csv).\n"
    "merge merges the status tables of DIR... into the first DIR's status.csv and\n"
    "collects its annual.csv. slurm writes DIR/<manifest name>.sbatch, a job array\n"
    "of N tasks, one shard each, and submits it with --submit; --keep and --export\n"
    "go to each task's batch.\n"
    "dataset writes one NetCDF-4 file (CF conventions, compressed) of the finished\n"
    "batch in DIR (local, sharded, merged or from Slurm): the runs along a dimension\n"
    "run named by their ids, every manifest column beside them with the value each\n"
    "run took, the run's status and message, its site and its inputs' SHA-256s, and\n"
    "one OUTPUT of every run along (time, run): --annual-average (default),\n"
    "--monthly, --daily or --annual, variables by catalogue name with their units.\n"
    "Runs with other years share the time axis (the union of their years), runs\n"
    "with other codes the variables; a missing value is the _FillValue. DIR/batch.json\n"
    "names the manifest; --manifest names it for a batch of an earlier version.\n"
    "A run leaves DIR/<id>/P.stdout and P.stderr only when it failed (their\n"
    "telling line is in status.csv either way).\n"
    "The exit status is 0 when every run ended well, 1 otherwise.\n";

void usage_error(const std::string& why) {
  std::fprintf(stderr, "Error: %s\n%s", why.c_str(), kUsage);
}

// A whole number of at least 1 (for I of --shard, at least 0).
bool whole(std::string_view text, int least, int& value) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return r.ec == std::errc() && r.ptr == end && value >= least;
}

// The value of an option at argv[i + 1]; false after saying it is missing.
bool option_value(int argc, char** argv, int& i, std::string& value) {
  if (i + 1 >= argc) {
    usage_error(std::string(argv[i]) + " needs a value");
    return false;
  }
  value = argv[++i];
  return true;
}

// The output a dataset holds, chosen by its option; false for another argument.
bool parse_output_kind(const std::string& arg, output_file_kind& kind) {
  const struct {
    const char* option;
    output_file_kind kind;
  } kinds[] = {{"--daily", output_file_kind::daily},
               {"--monthly", output_file_kind::monthly_average},
               {"--annual-average", output_file_kind::annual_average},
               {"--annual", output_file_kind::annual}};
  for (const auto& k : kinds)
    if (arg == k.option) {
      kind = k.kind;
      return true;
    }
  return false;
}

bool parse_count(const char* option, const std::string& text, int& value) {
  if (whole(text, 1, value))
    return true;
  usage_error(std::string(option) + " takes a whole number of at least 1, not \"" + text + "\"");
  return false;
}

// --chain A.ini,B.ini,...: the initialization files, absolute.
bool parse_chain(const std::string& text, std::vector<fs::path>& chain) {
  if (!chain.empty()) {
    usage_error("--chain is given twice");
    return false;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::string name = text.substr(start, end - start);
    if (name.empty()) {
      usage_error("--chain takes initialization files separated by commas, not \"" + text + "\"");
      return false;
    }
    chain.push_back(fs::absolute(name).lexically_normal());
    start = end + 1;
  }
  return true;
}

int batch_command(int argc, char** argv) {
  batch_options o;
  bool kind_given = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--resume") {
      o.resume = true;
    } else if (parse_output_kind(arg, o.dataset_kind)) {
      kind_given = true;
    } else if (arg == "--jobs" || arg == "--shard" || arg == "--out" || arg == "--keep" ||
               arg == "--dataset" || arg == "--export" || arg == "--chain") {
      if (!option_value(argc, argv, i, value))
        return 1;
      if (arg == "--chain") {
        if (!parse_chain(value, o.chain))
          return 1;
      } else if (arg == "--out") {
        o.out_dir = value;
      } else if (arg == "--dataset") {
        o.dataset = value;
      } else if (arg == "--export") {
        if (value != "csv" && value != "netcdf") {
          usage_error("--export takes csv or netcdf, not \"" + value + "\"");
          return 1;
        }
        (value == "csv" ? o.export_csv : o.export_netcdf) = true;
      } else if (arg == "--keep") {
        if (value != "all" && value != "restart" && value != "none") {
          usage_error("--keep takes all, restart or none, not \"" + value + "\"");
          return 1;
        }
        o.keep = value == "all"       ? keep_files::all
                 : value == "restart" ? keep_files::restart
                                      : keep_files::none;
      } else if (arg == "--jobs") {
        int jobs = 0;
        if (!parse_count("--jobs", value, jobs))
          return 1;
        o.jobs = static_cast<unsigned>(jobs);
      } else {
        const std::size_t slash = value.find('/');
        if (slash == std::string::npos ||
            !whole(std::string_view(value).substr(0, slash), 0, o.shard) ||
            !whole(std::string_view(value).substr(slash + 1), 1, o.shards) || o.shard >= o.shards) {
          usage_error("--shard takes I/N with 0 <= I < N (the rows I, I+N, ...), not \"" + value +
                      "\"");
          return 1;
        }
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      usage_error("unknown option " + arg);
      return 1;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1) {
    usage_error(positional.empty() ? "no manifest given" : "one manifest at a time");
    return 1;
  }
  if ((o.export_csv || o.export_netcdf) && o.keep != keep_files::all) {
    usage_error("--export writes files into the runs' directories that --keep would remove");
    return 1;
  }
  if (!o.dataset.empty() && o.shards > 1) {
    usage_error(
        "a shard cannot write the dataset of the whole batch: write it with pindor-batch "
        "dataset DIR -o FILE once every shard has ended");
    return 1;
  }
  if (kind_given && o.dataset.empty()) {
    usage_error("an output for the dataset is chosen only with --dataset FILE");
    return 1;
  }
  o.manifest = positional.front();
  o.history = pindor_export::history_line("pindor-batch", argc, argv);
  return run_batch(o);
}

int dataset_command(int argc, char** argv) {
  dataset_options o;
  std::vector<std::string> positional;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (parse_output_kind(arg, o.kind))
      continue;
    if (arg == "-o" || arg == "--out" || arg == "--manifest") {
      if (!option_value(argc, argv, i, value))
        return 1;
      (arg == "--manifest" ? o.manifest : o.file) = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      usage_error("unknown option " + arg);
      return 1;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1 || o.file.empty()) {
    usage_error(positional.empty() ? "dataset needs the batch's directory"
                : o.file.empty()   ? "dataset needs -o FILE"
                                   : "one batch directory at a time");
    return 1;
  }
  o.dir = positional.front();
  o.history = pindor_export::history_line("pindor-batch", argc, argv);
  return write_dataset(o);
}

int merge_command(int argc, char** argv) {
  std::vector<fs::path> dirs;
  for (int i = 2; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      usage_error(std::string("unknown option ") + argv[i]);
      return 1;
    }
    dirs.emplace_back(argv[i]);
  }
  if (dirs.empty()) {
    usage_error("merge needs the directories of the batch");
    return 1;
  }
  return merge_batches(dirs);
}

// The running program's absolute path, for the script's tasks.
fs::path this_program(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0) : self;
}

int slurm_command(int argc, char** argv) {
  slurm_job job;
  std::string out, manifest;
  std::vector<fs::path> chain;
  bool submit = false;
  job.tasks = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--") {
      job.sbatch_options.assign(argv + i + 1, argv + argc);
      break;
    }
    if (arg == "--submit") {
      submit = true;
    } else if (arg == "--keep" || arg == "--export") {
      // Each task's batch keeps or exports its runs' files so.
      if (!option_value(argc, argv, i, value))
        return 1;
      const bool known = arg == "--keep" ? value == "all" || value == "restart" || value == "none"
                                         : value == "csv" || value == "netcdf";
      if (!known) {
        std::string why = arg;
        why.append(arg == "--keep" ? " takes all, restart or none" : " takes csv or netcdf");
        usage_error(why.append(", not \"").append(value).append("\""));
        return 1;
      }
      job.task_options.insert(job.task_options.end(), {arg, value});
    } else if (arg == "--tasks" || arg == "--cpus-per-task" || arg == "--partition" ||
               arg == "--out" || arg == "--chain") {
      if (!option_value(argc, argv, i, value))
        return 1;
      if (arg == "--tasks" && !parse_count("--tasks", value, job.tasks))
        return 1;
      if (arg == "--cpus-per-task" && !parse_count("--cpus-per-task", value, job.cpus_per_task))
        return 1;
      if (arg == "--partition")
        job.partition = value;
      if (arg == "--out")
        out = value;
      if (arg == "--chain" && !parse_chain(value, chain))
        return 1;
    } else if (arg.size() > 1 && arg[0] == '-') {
      usage_error("unknown option " + arg + " (sbatch's options go after --)");
      return 1;
    } else if (manifest.empty()) {
      manifest = arg;
    } else {
      usage_error("one manifest at a time");
      return 1;
    }
  }
  const auto& words = job.task_options;
  const bool exports = std::find(words.begin(), words.end(), "--export") != words.end();
  const auto keep = std::find(words.begin(), words.end(), "--keep");
  if (exports && keep != words.end() && *(keep + 1) != "all") {
    usage_error("--export writes files into the runs' directories that --keep would remove");
    return 1;
  }
  if (manifest.empty() || job.tasks == 0) {
    usage_error(manifest.empty() ? "no manifest given" : "slurm needs --tasks N");
    return 1;
  }
  job.program = this_program(argv[0]);
  job.manifest = fs::absolute(manifest).lexically_normal();
  job.out_dir = absolute_dir(out.empty() ? default_out_dir(manifest) : fs::path(out));
  job.job_name = fs::path(manifest).stem().string();

  // The manifest is checked here, before anything is queued.
  std::vector<planned_run> runs;
  if (!plan_batch(manifest, job.out_dir, runs, chain))
    return 1;
  for (const fs::path& init : chain) job.chain += (job.chain.empty() ? "" : ",") + init.string();
  std::string script;
  if (const std::string why = sbatch_script(job, script); !why.empty()) {
    std::fprintf(stderr, "Error: %s\n", why.c_str());
    return 1;
  }
  std::error_code ec;
  fs::create_directories(job.out_dir, ec);
  const fs::path path = job.out_dir / (job.job_name + ".sbatch");
  if (ec) {
    std::fprintf(stderr, "Error: cannot create the output directory %s: %s\n", job.out_dir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  if (const std::string why = write_batch_record(job.out_dir, job.manifest, chain); !why.empty()) {
    std::fprintf(stderr, "Error: %s\n", why.c_str());
    return 1;
  }
  if (const std::string why = pindor::write_whole_file(path.string(), script); !why.empty()) {
    std::fprintf(stderr, "Error: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  return submit ? submit_script(path) : 0;
}

}  // namespace

int batch_main(int argc, char** argv) {
  const std::string help = std::string(kUsage) + kHelp;
  const pindor_program::program program{"pindor-batch", help, pindor::model_version()};
  const bool merge = argc >= 2 && std::strcmp(argv[1], "merge") == 0;
  const bool slurm = argc >= 2 && std::strcmp(argv[1], "slurm") == 0;
  const bool dataset = argc >= 2 && std::strcmp(argv[1], "dataset") == 0;
  const int status = merge     ? pindor_program::standard_options(program, argc, argv, {}, 2)
                     : dataset ? pindor_program::standard_options(program, argc, argv,
                                                                  {{"-o", true},
                                                                   {"--out", true},
                                                                   {"--manifest", true},
                                                                   {"--daily"},
                                                                   {"--monthly"},
                                                                   {"--annual-average"},
                                                                   {"--annual"}},
                                                                  2)
                     : slurm   ? pindor_program::standard_options(program, argc, argv,
                                                                  {{"--tasks", true},
                                                                   {"--cpus-per-task", true},
                                                                   {"--partition", true},
                                                                   {"--out", true},
                                                                   {"--chain", true},
                                                                   {"--keep", true},
                                                                   {"--export", true},
                                                                   {"--submit"}},
                                                                  2)
                               : pindor_program::standard_options(program, argc, argv,
                                                                  {{"--jobs", true},
                                                                   {"--shard", true},
                                                                   {"--out", true},
                                                                   {"--resume"},
                                                                   {"--chain", true},
                                                                   {"--keep", true},
                                                                   {"--dataset", true},
                                                                   {"--export", true},
                                                                   {"--daily"},
                                                                   {"--monthly"},
                                                                   {"--annual-average"},
                                                                   {"--annual"}});
  if (status >= 0)
    return status;
  if (merge)
    return merge_command(argc, argv);
  if (slurm)
    return slurm_command(argc, argv);
  if (dataset)
    return dataset_command(argc, argv);
  return batch_command(argc, argv);
}

}  // namespace pindor_batch
