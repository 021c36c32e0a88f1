// The steps of a run shared with pindor-check.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>

#include "init.h"
#include "met.h"
#include "parameter_text_internal.h"
#include "run_steps_internal.h"

namespace pindor {

int open_init_file(run_context& ctx, const run_inputs& inputs, run_records& r) {
  give_settings(inputs.settings(), r.rows);
  r.init.name = inputs.init_name();
  r.init.rows = &r.rows;
  return file_open(ctx, r.init, 'i');
}

int close_file(file& f) {
  if (f.ptr == nullptr)
    return 0;
  const int failed = std::fclose(f.ptr) != 0;
  f.ptr = nullptr;
  return failed;
}

constexpr std::array<init_block, kInitBlockCount> kInitBlocks = {{
    {"MET_INPUT", "met_init", 1, "Error in call to met_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return met_init(ctx, r.init, r.point);
     }},
    {"RESTART", "restart_init", 1, "Error in call to restart_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading& how) {
       return restart_init(ctx, r.init, r.restart, how.open_files);
     }},
    {"TIME_DEFINE", "time_init", 1, "Error in call to time_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return time_init(ctx.messages, r.init, r.in.ctrl);
     }},
    {"CLIM_CHANGE", "scc_init", 1, "Error in call to scc_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return scc_init(ctx.messages, r.init, r.scc);
     }},
    {"CO2_CONTROL", "co2_init", 1, "Error in call to co2_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return co2_init(ctx, r.init, r.in.co2, r.in.ctrl.simyears);
     }},
    {"SITE", "sitec_init", 1, "Error in call to sitec_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return sitec_init(ctx.messages, r.init, r.in.sitec);
     }},
    {"RAMP_NDEP", "ramp_ndep_init", 1,
     "Error in call to ramp_ndep_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return ramp_ndep_init(ctx, r.init, r.in.ndepctrl, r.in.ctrl.simyears);
     }},
    {"EPC_FILE", "epc_init", 1, "Error in call to epc_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return epc_init(ctx, r.init, r.in.epc);
     }},
    {"W_STATE", "wstate_init", 1, "Error in call to wstate_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return wstate_init(ctx.messages, r.init, r.in.sitec, r.in.ws);
     }},
    {"C_STATE", "cnstate_init", 2, "Error in call to cstate_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return cnstate_init(ctx.messages, r.init, r.in.epc, r.in.cs, r.in.cinit, r.in.ns);
     }},
    {"OUTPUT_CONTROL", "output_init", 3,
     "Error in call to output_init() from pointpindor... Exiting\n",
     [](run_context& ctx, run_records& r, const block_reading& how) {
       return output_init(ctx, r.init, r.output, how.open_files, how.before_outputs);
     }},
    {"END_INIT", "end_init", 1, "Error in call to end_init() from pointpindor... exiting\n",
     [](run_context& ctx, run_records& r, const block_reading&) {
       return end_init(ctx.messages, r.init);
     }},
}};

namespace {

// The readers follow parameter_blocks: from its first block on, each reads
// the next blocks of the initialization file, as many as it says, and the
// last reader's are the file's last.
constexpr bool readers_follow_the_blocks() {
  std::size_t next = 0;  // the first block of parameter_blocks after the last reader's
  for (const init_block& b : kInitBlocks) {
    if (next >= parameter_blocks.size() ||
        std::string_view(parameter_blocks[next].keyword) != b.keyword)
      return false;
    next += static_cast<std::size_t>(b.blocks);
  }
  for (std::size_t at = 0; at < parameter_blocks.size(); ++at)
    if ((parameter_blocks[at].file == parameter_file::init) != (at < next))
      return false;
  return true;
}
static_assert(readers_follow_the_blocks(),
              "the readers of kInitBlocks must follow the init-file blocks of parameter_blocks");
static_assert(std::string_view(kInitBlocks[kEpcBlock].keyword) == "EPC_FILE");
static_assert(std::string_view(kInitBlocks[kOutputBlock].keyword) == "OUTPUT_CONTROL");

}  // namespace

std::vector<std::string> init_block_parameters(int i) {
  std::size_t first = 0;  // reader i's first block in parameter_blocks
  for (int k = 0; k < i; ++k) first += static_cast<std::size_t>(kInitBlocks[k].blocks);
  const std::size_t end = first + static_cast<std::size_t>(kInitBlocks[i].blocks);
  std::vector<std::string> names;
  for (std::size_t at = 0; at < parameter_blocks.size(); ++at) {
    const parameter_block& b = parameter_blocks[at];
    const bool read = b.file == parameter_file::epc ? i == kEpcBlock : at >= first && at < end;
    if (!read)
      continue;
    for (const parameter& p : parameters)
      if (p.block == std::string_view(b.keyword))
        names.emplace_back(p.name);
  }
  return names;
}

int read_init_block(run_context& ctx, run_records& r, int i, const block_reading& how) {
  if (i < 0 || i >= kInitBlockCount)
    return 1;
  return kInitBlocks[i].read(ctx, r, how);
}

// The year column of each met year's first day, where the days have one.
std::vector<int> met_years_of(const met_days& days, int metyears) {
  std::vector<int> years;
  for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(metyears, 0)); ++k) {
    if (days.year.size() <= k * 365)
      return {};
    years.push_back(days.year[k * 365]);
  }
  return years;
}

// The met arrays: from the days the host gave, from the days of the same
// met file parsed by an earlier run (the host's cache), or from the file;
// and the met years' year column.
int load_met(run_context& ctx, run_records& r, met_cache* cache, std::vector<int>& met_years) {
  message_sink& msg = ctx.messages;
  simin& in = r.in;
  if (ctx.met != nullptr) {
    met_years = met_years_of(*ctx.met, in.ctrl.metyears);
    return metarr_from_days(msg, *ctx.met, in.metarr, r.scc, in.ctrl.metyears);
  }
  const opened_input* opened = nullptr;
  for (const opened_input& o : ctx.inputs)
    if (o.name == r.point.metf.name)
      opened = &o;
  struct stat st {};
  if (cache == nullptr || opened == nullptr || opened->content != nullptr ||
      stat(opened->path.c_str(), &st) != 0 || in.ctrl.metyears < 0 ||
      in.ctrl.metyears > std::numeric_limits<int>::max() / 365) {
    met_days days;
    if (metarr_init(msg, r.point.metf, in.metarr, r.scc, in.ctrl.metyears, &days))
      return 1;
    met_years = met_years_of(days, in.ctrl.metyears);
    return 0;
  }
  const met_cache::key key{std::filesystem::absolute(opened->path).lexically_normal().string(),
                           r.point.header_lines,
                           in.ctrl.metyears * 365,
                           st.st_dev,
                           st.st_ino,
                           static_cast<std::uintmax_t>(st.st_size),
                           st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  if (const std::shared_ptr<const met_days> days = cache->find(key)) {
    met_years = met_years_of(*days, in.ctrl.metyears);
    return metarr_from_days(msg, *days, in.metarr, r.scc, in.ctrl.metyears);
  }
  auto days = std::make_shared<met_days>();
  if (metarr_init(msg, r.point.metf, in.metarr, r.scc, in.ctrl.metyears, days.get()))
    return 1;
  met_years = met_years_of(*days, in.ctrl.metyears);
  cache->insert(key, std::move(days));
  return 0;
}

// Copies the output switches and code lists and the restart flags into ctrl,
// and hands the open output streams to simout.
void complete_control(run_records& r) {
  control& ctrl = r.in.ctrl;
  const outputctrl& output = r.output;
  ctrl.ndayout = output.ndayout;
  ctrl.nannout = output.nannout;
  ctrl.daycodes = output.daycodes.data();
  ctrl.anncodes = output.anncodes.data();
  ctrl.onscreen = output.onscreen;
  ctrl.read_restart = r.restart.read_restart;
  ctrl.write_restart = r.restart.write_restart;
  ctrl.keep_metyr = r.restart.keep_metyr;
  ctrl.dodaily = output.dodaily;
  ctrl.domonavg = output.domonavg;
  ctrl.doannavg = output.doannavg;
  ctrl.doannual = output.doannual;

  if (ctrl.dodaily)
    r.out.dayout = output.dayout;
  if (ctrl.domonavg)
    r.out.monavgout = output.monavgout;
  if (ctrl.doannavg)
    r.out.annavgout = output.annavgout;
  if (ctrl.doannual)
    r.out.annout = output.annout;
  r.out.anntext = output.anntext;
}

// Reads the one record of the input restart file. A file shorter than one
// record would leave the state undefined, and a met year outside the met
// record would index past the met arrays, so both are refused.
namespace {

// The largest state a restart record may hold: far beyond any stand (a
// snowpack of 10,000 km of water, 1e10 kgC m-2), far below the sizes whose
// daily sums overflow.
constexpr double kMostRestartValue = 1e10;  // kg m-2, kgC m-2, kgN m-2

// The values of a restart record by name, in the order of the record.
constexpr const char* kRestartValueNames[] = {
    "soilwater",
    "snowpack",
    "canopyw",
    "leafc",
    "leafc_storage",
    "leafc_transfer",
    "frootc",
    "frootc_storage",
    "frootc_transfer",
    "livestemc",
    "livestemc_storage",
    "livestemc_transfer",
    "deadstemc",
    "deadstemc_storage",
    "deadstemc_transfer",
    "livecrootc",
    "livecrootc_storage",
    "livecrootc_transfer",
    "deadcrootc",
    "deadcrootc_storage",
    "deadcrootc_transfer",
    "gresp_storage",
    "gresp_transfer",
    "cwdc",
    "litr1c",
    "litr2c",
    "litr3c",
    "litr4c",
    "soil1c",
    "soil2c",
    "soil3c",
    "soil4c",
    "cpool",
    "leafn",
    "leafn_storage",
    "leafn_transfer",
    "frootn",
    "frootn_storage",
    "frootn_transfer",
    "livestemn",
    "livestemn_storage",
    "livestemn_transfer",
    "deadstemn",
    "deadstemn_storage",
    "deadstemn_transfer",
    "livecrootn",
    "livecrootn_storage",
    "livecrootn_transfer",
    "deadcrootn",
    "deadcrootn_storage",
    "deadcrootn_transfer",
    "cwdn",
    "litr1n",
    "litr2n",
    "litr3n",
    "litr4n",
    "soil1n",
    "soil2n",
    "soil3n",
    "soil4n",
    "sminn",
    "retransn",
    "npool",
    "day_leafc_litfall_increment",
    "day_frootc_litfall_increment",
    "day_livestemc_turnover_increment",
    "day_livecrootc_turnover_increment",
    "annmax_leafc",
    "annmax_frootc",
    "annmax_livestemc",
    "annmax_livecrootc",
    "dsr",
};
static_assert(std::size(kRestartValueNames) == offsetof(restart_data, metyr) / sizeof(double));

// What a run leaves in a restart record. Every state is a pool or a sum that
// the daily steps keep at zero or above, but for rounding, with one
// exception: cpool, the carbon deficit, which maintenance respiration draws
// below zero on days when it exceeds photosynthesis (paid back before any
// new growth). The bundled spinups end with cpool at -0.001 to -0.007
// kgC m-2 and npool at -1e-15 kgN m-2 (rounding of the day's N balance).
constexpr const char* kNegativeRestartValue = "cpool";
constexpr double kRestartRounding = 1e-9;  // kg m-2, kgC m-2, kgN m-2

}  // namespace

int read_restart_record(message_sink& msg, run_records& r) {
  const file& f = r.restart.in_restart;
  restart_data& rec = r.in.restart;
  if (std::fread(&rec, sizeof rec, 1, f.ptr) != 1) {
    msg.print(
        "Error reading restart record from %s: the file holds less than one %zu-byte record\n",
        f.name.c_str(), sizeof rec);
    return 1;
  }
  // Nothing may follow the record.
  if (std::fgetc(f.ptr) != EOF) {
    long long bytes = static_cast<long long>(sizeof rec) + 1;
    while (std::fgetc(f.ptr) != EOF) ++bytes;
    msg.print(
        "Error reading restart record from %s: the file holds %lld bytes, not one %zu-byte "
        "record\n",
        f.name.c_str(), bytes, sizeof rec);
    msg.warn("%s: %lld bytes; a restart file is exactly one %zu-byte record, as a run writes it\n",
             f.name.c_str(), bytes, sizeof rec);
    return 1;
  }
  // The states and sums of the record, every one a finite number of a size
  // a stand can hold.
  constexpr std::size_t kValues = offsetof(restart_data, metyr) / sizeof(double);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
  for (std::size_t k = 0; k < kValues; ++k) {
    double v = 0.0;
    std::memcpy(&v, bytes + k * sizeof v, sizeof v);
    if (std::isfinite(v) && std::fabs(v) <= kMostRestartValue)
      continue;
    msg.print("Error in restart record from %s: value %zu of %zu (bytes %zu to %zu) is %g\n",
              f.name.c_str(), k + 1, kValues, k * sizeof v, k * sizeof v + sizeof v - 1, v);
    msg.warn(
        "%s: value %zu of the record (%s) is %g; the states of a restart record are finite "
        "numbers of at most %g in size (kg m-2, kgC m-2, kgN m-2)\n",
        f.name.c_str(), k + 1, kRestartValueNames[k], v, kMostRestartValue);
    return 1;
  }
  bool all_zero = true;  // the met year is an index, not a state
  for (std::size_t k = 0; k < kValues; ++k) {
    double v = 0.0;
    std::memcpy(&v, bytes + k * sizeof v, sizeof v);
    all_zero = all_zero && v == 0.0;
    if (v >= -kRestartRounding || std::string_view(kRestartValueNames[k]) == kNegativeRestartValue)
      continue;
    msg.print("Error in restart record from %s: value %zu of %zu (%s) is %g, below zero\n",
              f.name.c_str(), k + 1, kValues, kRestartValueNames[k], v);
    msg.warn(
        "%s: %s is %g; a run leaves no state of a restart record below zero but %s (the carbon "
        "deficit), beyond %g of rounding: the record was not written by a run\n",
        f.name.c_str(), kRestartValueNames[k], v, kNegativeRestartValue, kRestartRounding);
    return 1;
  }
  if (all_zero) {
    msg.print("Error in restart record from %s: every value is 0\n", f.name.c_str());
    msg.warn(
        "%s: a record of zeros was not written by a run (a run keeps its soil's carbon and "
        "nitrogen)\n",
        f.name.c_str());
    return 1;
  }
  const control& ctrl = r.in.ctrl;
  if (ctrl.keep_metyr && (rec.metyr < 0 || rec.metyr > ctrl.metyears)) {
    msg.print("Error in restart record from %s: met year %d is outside 0 to %d\n", f.name.c_str(),
              rec.metyr, ctrl.metyears);
    msg.warn(
        "%s: the record goes on at met year %d (counted from 0) of the met file of the run that "
        "wrote it, beyond the met record of this run (time.metyears %d): start from a record of "
        "a run on this met file, or set restart.keep_metyr to 0 to start at the met file's "
        "first year\n",
        f.name.c_str(), rec.metyr, ctrl.metyears);
    return 1;
  }
  return 0;
}

// The met year of the first simulated year: 0, or the restart record's
// when it is kept (the last one of the met record starts over at 0).
int first_met_index(const run_records& r) {
  const control& ctrl = r.in.ctrl;
  if (!ctrl.read_restart || !ctrl.keep_metyr || r.in.restart.metyr == ctrl.metyears)
    return 0;
  return r.in.restart.metyr;
}

}  // namespace pindor
