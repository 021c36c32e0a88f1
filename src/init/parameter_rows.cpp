// The rows of the parameter table as the block readers read them: the
// field of each value line and the reader's message for it.
#include "parameter_rows.h"

#include <cctype>
#include <cstdio>

#include "init_internal.h"
#include "pindor_output_table.h"

namespace {

// The field Field of the record Record of a reader's records.
template <auto Record, auto Field>
auto* field(row_target& t) {
  // The record pointer in t is dereferenced unchecked, so a reader must set it before it reads a
  // row of that record: met_init sets t.pt, output_init's helpers set t.output. Pointers a reader
  // leaves unset do no harm as long as it does not ask for their rows.
  return &((*(t.*Record)).*Field);
}

// The reader's own place of a value that no record keeps as read.
template <auto Field>
auto* local(row_target& t) {
  // The value lives inside the row_target itself, so the reader has to take it from t.local before
  // t goes out of scope.
  return &(t.local.*Field);
}

// The name of a file a record keeps open.
template <auto Record, auto File>
std::string* file_name(row_target& t) {
  // Reading such a row changes just the name; the file's stream is left alone until something
  // opens it, such as open_row_file.
  return &((*(t.*Record)).*File).name;
}

// The overload is picked by the return type of the accessor, which field and local deduce from the
// member. Changing a record member from int to double therefore turns its row into a real row by
// itself, and the static_assert below stops the build until the table's type agrees.
constexpr parameter_row row(const char* name, int* (*to)(row_target&), const char* error) {
  return {name, row_scan::integer, to, nullptr, nullptr, nullptr, error};
}
constexpr parameter_row row(const char* name, double* (*to)(row_target&), const char* error) {
  return {name, row_scan::real, nullptr, to, nullptr, nullptr, error};
}
constexpr parameter_row row(const char* name, std::string* (*to)(row_target&), const char* error) {
  return {name, row_scan::word, nullptr, nullptr, to, nullptr, error};
}
// A list needs two places: the count goes into the integer slot, which lets read_row scan the
// count line like a plain integer, and the codes go into the vector that read_code_row fills.
constexpr parameter_row codes_row(const char* name, int* (*count)(row_target&),
                                  std::vector<int>* (*codes)(row_target&), const char* error) {
  return {name, row_scan::codes, count, nullptr, nullptr, codes, error};
}

using T = row_target;
using L = row_locals;

// A file name line that cannot be read: the reader names the file it reads.
constexpr const char* kFileNameError = "Error reading filename from %s... Exiting\n";

// The position in this array is the parameter's index everywhere: read_row, print_row_error and
// the arrays line and given are all addressed by it. A new parameter needs its row at the same
// place as its table entry. File-name rows take a message with one %s, other rows a plain text,
// because print_row_error treats the two differently.
constexpr std::array<parameter_row, kParameterCount> kRows = {{
    // MET_INPUT
    row("met.file", &file_name<&T::pt, &point::metf>, kFileNameError),
    row("met.header_lines", &field<&T::pt, &point::header_lines>,
        "Error reading number of met file header lines: met_init()\n"),
    // RESTART
    row("restart.read_restart", &field<&T::restart, &restartctrl::read_restart>,
        "Error reading input restart flag\n"),
    row("restart.write_restart", &field<&T::restart, &restartctrl::write_restart>,
        "Error reading output restart flag\n"),
    row("restart.keep_metyr", &field<&T::restart, &restartctrl::keep_metyr>,
        "Error reading keep_metyr flag\n"),
    row("restart.input_file", &file_name<&T::restart, &restartctrl::in_restart>, kFileNameError),
    row("restart.output_file", &file_name<&T::restart, &restartctrl::out_restart>, kFileNameError),
    // TIME_DEFINE
    row("time.metyears", &field<&T::ctrl, &control::metyears>,
        "Error reading number of met years: time_init()\n"),
    row("time.simyears", &field<&T::ctrl, &control::simyears>,
        "Error reading simyears: time_init(), time_init\n"),
    row("time.simstartyear", &field<&T::ctrl, &control::simstartyear>,
        "Error reading simstartyear: time_init(), time_init\n"),
    row("time.spinup", &field<&T::ctrl, &control::spinup>,
        "Error reading spinup flag: time_init(), time_init\n"),
    row("time.maxspinyears", &field<&T::ctrl, &control::maxspinyears>,
        "Error reading max spinup years: time_init(), time_init\n"),
    // CLIM_CHANGE
    row("climate.s_tmax", &field<&T::scc, &climchange::s_tmax>,
        "Error reading scalar for tmax, scc_init()\n"),
    row("climate.s_tmin", &field<&T::scc, &climchange::s_tmin>,
        "Error reading scalar for tmin, scc_init()\n"),
    row("climate.s_prcp", &field<&T::scc, &climchange::s_prcp>,
        "Error reading scalar for prcp, scc_init()\n"),
    row("climate.s_vpd", &field<&T::scc, &climchange::s_vpd>,
        "Error reading scalar for vpd, scc_init()\n"),
    row("climate.s_swavgfd", &field<&T::scc, &climchange::s_swavgfd>,
        "Error reading scalar for swavgfd, scc_init()\n"),
    // CO2_CONTROL
    row("co2.varco2", &field<&T::co2, &co2control::varco2>,
        "Error reading variable CO2 flag: co2_init()\n"),
    row("co2.co2ppm", &field<&T::co2, &co2control::co2ppm>,
        "Error reading constant CO2 value: co2_init()\n"),
    row("co2.file", &local<&L::co2_file>, kFileNameError),
    // SITE
    row("site.soil_depth", &field<&T::sitec, &siteconst::soil_depth>,
        "Error reading soil depth, sitec_init()\n"),
    row("site.sand", &local<&L::sand>, "Error reading percent sand, sitec_init()\n"),
    row("site.silt", &local<&L::silt>, "Error reading percent silt, sitec_init()\n"),
    row("site.clay", &local<&L::clay>, "Error reading percent clay, sitec_init()\n"),
    row("site.elev", &field<&T::sitec, &siteconst::elev>,
        "Error reading elevation, sitec_init()\n"),
    row("site.lat", &field<&T::sitec, &siteconst::lat>,
        "Error reading site latitude, sitec_init()\n"),
    row("site.sw_alb", &field<&T::sitec, &siteconst::sw_alb>,
        "Error reading shortwave albedo, sitec_init()\n"),
    row("site.ndep", &field<&T::sitec, &siteconst::ndep>,
        "Error reading N deposition, sitec_init()\n"),
    row("site.nfix", &field<&T::sitec, &siteconst::nfix>,
        "Error reading N fixation, sitec_init()\n"),
    // RAMP_NDEP
    row("ndep.doramp", &field<&T::ndep, &ndepcontrol::doramp>,
        "Error reading ramp Ndep flag: ramp_ndep_init()\n"),
    row("ndep.ind_year", &field<&T::ndep, &ndepcontrol::ind_year>,
        "Error reading year of reference for industrial Ndep: ramp_ndep_init()\n"),
    row("ndep.ind_ndep", &field<&T::ndep, &ndepcontrol::ind_ndep>,
        "Error reading industrial Ndep value: ramp_ndep_init()\n"),
    row("ndep.file", &local<&L::ndep_file>, kFileNameError),
    // EPC_FILE
    row("epc.file", &local<&L::epc_file>, kFileNameError),
    // W_STATE
    row("wstate.snowpack", &field<&T::ws, &wstate::snowpack>,
        "Error reading snowpack, wstate_init()\n"),
    row("wstate.soilwater_proportion", &local<&L::soilwater_proportion>,
        "Error reading soilwater, wstate_init()\n"),
    // C_STATE
    row("cstate.max_leafc", &field<&T::cinit, &::cinit::max_leafc>,
        "Error reading first-year maximum leaf carbon, cstate_init()\n"),
    row("cstate.max_stemc", &field<&T::cinit, &::cinit::max_stemc>,
        "Error reading first-year maximum stem carbon, cstate_init()\n"),
    row("cstate.cwdc", &field<&T::cs, &cstate::cwdc>,
        "Error reading coarse woody debris carbon, cstate_init()\n"),
    row("cstate.litr1c", &field<&T::cs, &cstate::litr1c>,
        "Error reading litter carbon in labile pool, cstate_init()\n"),
    row("cstate.litr2c", &field<&T::cs, &cstate::litr2c>,
        "Error reading litter carbon in unshielded cellulose pool, cstate_int()\n"),
    row("cstate.litr3c", &field<&T::cs, &cstate::litr3c>,
        "Error reading litter carbon in shielded cellulose pool, cstate_int()\n"),
    row("cstate.litr4c", &field<&T::cs, &cstate::litr4c>,
        "Error reading litter carbon in lignin pool, cstate_init()\n"),
    row("cstate.soil1c", &field<&T::cs, &cstate::soil1c>,
        "Error reading fast microbial recycling carbon, cstate_init()\n"),
    row("cstate.soil2c", &field<&T::cs, &cstate::soil2c>,
        "Error reading medium microbial recycling carbon, cstate_init()\n"),
    row("cstate.soil3c", &field<&T::cs, &cstate::soil3c>,
        "Error reading slow microbial recycling carbon, cstate_init()\n"),
    row("cstate.soil4c", &field<&T::cs, &cstate::soil4c>,
        "Error reading recalcitrant SOM carbon, cstate_init()\n"),
    // N_STATE
    row("nstate.litr1n", &field<&T::ns, &nstate::litr1n>,
        "Error reading litter nitrogen in labile pool, cnstate_init()\n"),
    row("nstate.sminn", &field<&T::ns, &nstate::sminn>,
        "Error reading soil mineral nitrogen, nstate_init()\n"),
    // OUTPUT_CONTROL
    row("output.prefix", &field<&T::output, &outputctrl::outprefix>,
        "Error reading outfile prefix: output_init(), output_init\n"),
    row("output.dodaily", &field<&T::output, &outputctrl::dodaily>,
        "Error reading daily output flag: output_init()\n"),
    row("output.domonavg", &field<&T::output, &outputctrl::domonavg>,
        "Error reading monthly average output flag: output_init()\n"),
    row("output.doannavg", &field<&T::output, &outputctrl::doannavg>,
        "Error reading annual average output flag: output_init()\n"),
    row("output.doannual", &field<&T::output, &outputctrl::doannual>,
        "Error reading annual output flag: output_init()\n"),
    row("output.onscreen", &field<&T::output, &outputctrl::onscreen>,
        "Error reading on-screen indicator flag: output_init()\n"),
    // DAILY_OUTPUT, ANNUAL_OUTPUT
    codes_row("output.daily_codes", &field<&T::output, &outputctrl::ndayout>,
              &field<&T::output, &outputctrl::daycodes>,
              "Error reading number of daily outputs: output_init()\n"),
    codes_row("output.annual_codes", &field<&T::output, &outputctrl::nannout>,
              &field<&T::output, &outputctrl::anncodes>,
              "Error reading number of annual outputs: output_init()\n"),

    // ECOPHYS (the epc file)
    row("epc.woody", &field<&T::epc, &epconst::woody>,
        "Error reading woody/non-woody flag, epc_init()\n"),
    row("epc.evergreen", &field<&T::epc, &epconst::evergreen>,
        "Error reading evergreen/deciduous flag, epc_init()\n"),
    row("epc.c3_psn", &field<&T::epc, &epconst::c3_psn>, "Error reading C3/C4 flag, epc_init()\n"),
    row("epc.phenology_flag", &field<&T::epc, &epconst::phenology_flag>,
        "Error reading phenology flag, epc_init()\n"),
    row("epc.onday", &field<&T::epc, &epconst::onday>, "Error reading onday, epc_init()\n"),
    row("epc.offday", &field<&T::epc, &epconst::offday>, "Error reading offday, epc_init()\n"),
    row("epc.transfer_pdays", &field<&T::epc, &epconst::transfer_pdays>,
        "Error reading transfer_pdays, epc_init()\n"),
    row("epc.litfall_pdays", &field<&T::epc, &epconst::litfall_pdays>,
        "Error reading litfall_pdays, epc_init()\n"),
    row("epc.leaf_turnover", &field<&T::epc, &epconst::leaf_turnover>,
        "Error reading leaf turnover, epc_init()\n"),
    row("epc.livewood_turnover", &field<&T::epc, &epconst::livewood_turnover>,
        "Error reading livewood turnover, epc_init()\n"),
    row("epc.whole_plant_mortality", &local<&L::whole_plant_mortality>,
        "Error reading whole-plant mortality, epc_init()\n"),
    row("epc.fire_mortality", &local<&L::fire_mortality>,
        "Error reading fire mortality, epc_init()\n"),
    row("epc.alloc_frootc_leafc", &field<&T::epc, &epconst::alloc_frootc_leafc>,
        "Error reading froot C:leaf C, epc_init()\n"),
    row("epc.alloc_newstemc_newleafc", &field<&T::epc, &epconst::alloc_newstemc_newleafc>,
        "Error reading new stemC:new leaf C, epc_init()\n"),
    row("epc.alloc_newlivewoodc_newwoodc", &field<&T::epc, &epconst::alloc_newlivewoodc_newwoodc>,
        "Error reading new livewood C:new wood C, epc_init()\n"),
    row("epc.alloc_crootc_stemc", &field<&T::epc, &epconst::alloc_crootc_stemc>,
        "Error reading croot C:stem C, epc_init()\n"),
    row("epc.alloc_prop_curgrowth", &field<&T::epc, &epconst::alloc_prop_curgrowth>,
        "Error reading new growth:storage growth, epc_init()\n"),
    row("epc.leaf_cn", &field<&T::epc, &epconst::leaf_cn>,
        "Error reading average leaf C:N, epc_init()\n"),
    row("epc.leaflitr_cn", &field<&T::epc, &epconst::leaflitr_cn>,
        "Error reading leaf litter C:N, epc_init()\n"),
    row("epc.froot_cn", &field<&T::epc, &epconst::froot_cn>,
        "Error reading initial fine root C:N, epc_init()\n"),
    row("epc.livewood_cn", &field<&T::epc, &epconst::livewood_cn>,
        "Error reading initial livewood C:N, epc_init()\n"),
    row("epc.deadwood_cn", &field<&T::epc, &epconst::deadwood_cn>,
        "Error reading initial deadwood C:N, epc_init()\n"),
    row("epc.leaflitr_flab", &field<&T::epc, &epconst::leaflitr_flab>,
        "Error reading leaf litter labile proportion, epc_init()\n"),
    row("epc.leaflitr_fcel", &local<&L::leaflitr_fcel>,
        "Error reading leaf litter cellulose proportion, epc_init()\n"),
    row("epc.leaflitr_flig", &field<&T::epc, &epconst::leaflitr_flig>,
        "Error reading leaf litter lignin proportion, epc_init()\n"),
    row("epc.frootlitr_flab", &field<&T::epc, &epconst::frootlitr_flab>,
        "Error reading froot litter labile proportion, epc_init()\n"),
    row("epc.frootlitr_fcel", &local<&L::frootlitr_fcel>,
        "Error reading froot litter cellulose proportion, epc_init()\n"),
    row("epc.frootlitr_flig", &field<&T::epc, &epconst::frootlitr_flig>,
        "Error reading froot litter lignin proportion, epc_init()\n"),
    // The message texts hold the percent sign itself: they are printed as is.
    row("epc.deadwood_fcel", &local<&L::deadwood_fcel>,
        "Error reading dead wood % cellulose, epc_init()\n"),
    row("epc.deadwood_flig", &field<&T::epc, &epconst::deadwood_flig>,
        "Error reading dead wood % lignin, epc_init()\n"),
    row("epc.int_coef", &field<&T::epc, &epconst::int_coef>,
        "Error reading canopy water int coef, epc_init()\n"),
    row("epc.ext_coef", &field<&T::epc, &epconst::ext_coef>,
        "Error reading canopy light ext coef, epc_init()\n"),
    row("epc.lai_ratio", &field<&T::epc, &epconst::lai_ratio>,
        "Error reading all to projected LA ratio, epc_init()\n"),
    row("epc.avg_proj_sla", &field<&T::epc, &epconst::avg_proj_sla>,
        "Error reading canopy average projected specific leaf area, epc_init()\n"),
    row("epc.sla_ratio", &field<&T::epc, &epconst::sla_ratio>,
        "Error reading shaded to sunlit SLA ratio, epc_init()\n"),
    row("epc.flnr", &field<&T::epc, &epconst::flnr>,
        "Error reading Rubisco N fraction, epc_init()\n"),
    row("epc.gl_smax", &field<&T::epc, &epconst::gl_smax>, "Error reading gl_smax, epc_init()\n"),
    row("epc.gl_c", &field<&T::epc, &epconst::gl_c>, "Error reading gl_c, epc_init()\n"),
    row("epc.gl_bl", &field<&T::epc, &epconst::gl_bl>, "Error reading gl_bl, epc_init()\n"),
    row("epc.psi_close", &field<&T::epc, &epconst::psi_close>,
        "Error reading psi_close, epc_init()\n"),
    row("epc.psi_sat", &field<&T::epc, &epconst::psi_sat>, "Error reading psi_sat, epc_init()\n"),
    row("epc.vpd_max", &field<&T::epc, &epconst::vpd_max>, "Error reading vpd_max, epc_init()\n"),
    row("epc.vpd_min", &field<&T::epc, &epconst::vpd_min>, "Error reading vpd_min, epc_init()\n"),
}};

// The scan a parameter's type asks for.
constexpr row_scan scan_of(parameter_type t) {
  // A flag is scanned as a plain integer, so a value such as 7 is not refused at this level; a
  // limit on flags has to be applied elsewhere.
  switch (t) {
    case parameter_type::integer:
    case parameter_type::flag:
      return row_scan::integer;
    case parameter_type::real:
      return row_scan::real;
    case parameter_type::word:
    case parameter_type::file_name:
      return row_scan::word;
    case parameter_type::code_list:
      return row_scan::codes;
  }
  // Reached just for a type that no case above names; its row would then have to be a word row to
  // pass the check below.
  return row_scan::word;
}

// Row i is the table's entry i, scanned as its type says, with a field of
// that type.
static_assert([] {
  // The check runs at compile time, so a row that is missing, misplaced or of the wrong type never
  // reaches a run. Rows left out at the end would have a null name, which cannot be turned into a
  // string_view in a constant expression and so breaks the build too.
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const parameter_row& r = kRows[i];
    if (std::string_view(r.name) != parameters[i].name || r.scan != scan_of(parameters[i].type))
      return false;
    // The readers call the accessor that belongs to the scan without testing it for null; this
    // makes sure it is there. A codes row needs both of its accessors, since read_code_row writes
    // the count as well as the list.
    const bool typed = r.scan == row_scan::integer ? r.integer != nullptr
                       : r.scan == row_scan::real  ? r.real != nullptr
                       : r.scan == row_scan::word  ? r.word != nullptr
                                                   : r.integer != nullptr && r.codes != nullptr;
    // An empty message is refused as well, as a failed read would otherwise end the run with
    // nothing to tell which value was at fault.
    if (!typed || r.error == nullptr || *r.error == '\0')
      return false;
  }
  return true;
}());

// Counts the lines of f up to the first character of the next word (white
// space is skipped) and notes it as the line of row i.
void note_line(const file& f, int i) {
  // f.rows must not be null here; both callers test it first. Although f is const, the record it
  // points to can be changed, and that is where the line is kept.
  row_reading& rr = *f.rows;
  // Which of the two names and counters is used depends on the parameter's table entry, not on f,
  // so row i has to be read from the file its entry names.
  const bool epc = parameters[static_cast<std::size_t>(i)].file == parameter_file::epc;
  (epc ? rr.epc_name : rr.init_name) = f.name;
  int c;
  // White space includes line ends, so blank lines before the value are passed and the line noted
  // is the one that holds the word, not the one where the search began.
  do {
    c = std::getc(f.ptr);
  } while (c != EOF && std::isspace(static_cast<unsigned char>(c)));
  // The first character of the word is put back so that ftell gives the offset of the word itself
  // and not the one after it. At the end of the file there is nothing to put back, and the offset
  // is that of the end.
  if (c != EOF)
    std::ungetc(c, f.ptr);
  const long word = std::ftell(f.ptr);
  // A stream that cannot tell its position gets no line number. The word is still unread at this
  // point, so the caller's scan goes on as usual.
  if (word < 0)
    return;
  // Each file has its own running count, which goes on from where the last row left it. With a row
  // at offset 50 and the next at 80, just the 30 characters between them are counted, so the file
  // is not counted from its start for every row.
  row_reading::counted& counted = epc ? rr.epc_counted : rr.init_counted;
  if (word < counted.offset)
    counted = {};  // read again from an earlier place
  // A successful seek also drops the character put back above, so the loop below reads the file's
  // own characters from the counted offset.
  if (std::fseek(f.ptr, counted.offset, SEEK_SET) != 0)
    return;
  // The offset grows by one for each character read and is compared with the result of ftell; that
  // match is guaranteed by the C standard for binary streams alone. The loop stops before the
  // word, so the line end after the value is left for the next row to count.
  for (; counted.offset < word; ++counted.offset) {
    c = std::getc(f.ptr);
    if (c == EOF)
      break;
    counted.line += c == '\n';
  }
  // The stream must stand at the word again, or the scan that follows would read from the wrong
  // place. The seek also clears an end-of-file mark, which the scan then meets anew and reports as
  // a failed read.
  std::fseek(f.ptr, word, SEEK_SET);
  rr.line[static_cast<std::size_t>(i)] = counted.line;
}

}  // namespace

namespace pindor_init {

// The source is a constexpr array, so this copy is filled before dynamic initialization starts and
// can be used by initializers in other files.
const std::array<parameter_row, kParameterCount> kParameterRows = kRows;

// Three steps in a fixed order: the name is read from the row, the file is opened, and the start
// of the new stream is prepared before anybody reads from it. A row that cannot be read prints its
// message here; for a file that cannot be opened this function adds none, and the caller reports
// it, as met_init does.
int open_row_file(run_context& ctx, const file& init, row_target& t, int i, file& target,
                  char mode) {
  message_sink& msg = ctx.messages;
  if (read_row(msg, init, t, i)) {
    print_row_error(msg, init, i);
    return 1;
  }
  // For a row whose field is the name of target itself, such as met.file with point.metf, this
  // assigns the string to itself, which leaves it unchanged. For names kept in t.local, such as
  // co2.file, it is the step that hands the name over.
  target.name = *kRows[static_cast<std::size_t>(i)].word(t);
  if (file_open(ctx, target, mode))
    return 1;
  skip_byte_order_mark(target.ptr);
  return 0;
}

// Passing keep as false sends a word to t.local.discarded, so the record keeps the name it had.
// Integer and real rows pay no heed to keep and are stored as usual. The caller's error text
// replaces the row's own.
int discard_row(message_sink& msg, const file& init, row_target& t, int i, const char* error) {
  if (read_row(msg, init, t, i, false) == 0)
    return 0;
  msg.print("%s", error);
  return 1;
}

void refuse_row(const file& f, int i) {
  // A file without a row record is read the same way, just without line numbers, given values or a
  // note of the refused row.
  if (f.rows != nullptr)
    f.rows->refused = i;
}

void print_row_error(message_sink& msg, const file& f, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  // File-name messages are formats that take the name of the file being read. The others go
  // through %s because some hold a bare percent sign: in "dead wood % cellulose", printf would
  // take "% c" for a conversion and look for an argument that is not there.
  if (parameters[k].type == parameter_type::file_name)
    msg.print(kRows[k].error, f.name.c_str());
  else
    msg.print("%s", kRows[k].error);
}

// A failure is recorded with refuse_row but not printed, so that each caller can choose its text:
// read_rows and open_row_file print the row's own message, discard_row the one it was given.
int read_row(message_sink& msg, const file& f, row_target& t, int i, bool keep) {
  const parameter_row& r = kRows[static_cast<std::size_t>(i)];
  // The line is noted before the scan, while the stream still stands ahead of the value, so a row
  // that then fails to read has its line recorded too.
  if (f.rows != nullptr)
    note_line(f, i);
  // A value given for the row wins over the file, yet the line must still be consumed, or each
  // later row would read the line before its own. It is scanned as a word, so text that is no
  // number does not fail here; a missing line does.
  if (f.rows != nullptr && f.rows->given[static_cast<std::size_t>(i)].set) {
    // The file's word is passed over; the value set stands in its place.
    std::string word;
    if (scan_value(msg, f, &word, 's')) {
      refuse_row(f, i);
      return 1;
    }
    const row_value& v = f.rows->given[static_cast<std::size_t>(i)];
    switch (r.scan) {
      case row_scan::integer:
      case row_scan::codes:
        *r.integer(t) = v.integer;
        break;
      case row_scan::real:
        *r.real(t) = v.real;
        break;
      case row_scan::word:
        *(keep ? r.word(t) : &t.local.discarded) = v.word;
        break;
    }
    return 0;
  }
  // The place is passed on as void*, so the letter in type is all that tells scan_value what it
  // points to. The accessor and the letter both follow r.scan and have to stay in step.
  void* to = nullptr;
  switch (r.scan) {
    case row_scan::integer:
    case row_scan::codes:
      to = r.integer(t);
      break;
    case row_scan::real:
      to = r.real(t);
      break;
    case row_scan::word:
      to = keep ? r.word(t) : &t.local.discarded;
      break;
  }
  // The values of the enumerators integer, real and word serve as the letters 'i', 'd' and 's'
  // that scan_value expects, so they cannot be renumbered freely. A codes row is mapped to 'i' by
  // hand, because what is read here is its count.
  const char type = r.scan == row_scan::codes ? 'i' : static_cast<char>(r.scan);
  if (scan_value(msg, f, to, type) == 0)
    return 0;
  refuse_row(f, i);
  return 1;
}

// Rows are read in table order, one line each, so the order of the table is the order of lines the
// file must have. from and last bound the positions within the block, and a last of 0 means no
// upper bound: met_init passes from as 2 to go on after the file row it has already read.
int read_rows(message_sink& msg, const file& f, row_target& t, std::string_view block, int from,
              int last) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const parameter& p = parameters[i];
    if (block != p.block || p.position < from || (last != 0 && p.position > last))
      continue;
    // The first failure ends the block; rows read before it keep their new values in the records.
    // For a codes row this would read the count alone, which is why the code blocks go through
    // read_code_row.
    if (read_row(msg, f, t, static_cast<int>(i))) {
      print_row_error(msg, f, static_cast<int>(i));
      return 1;
    }
  }
  return 0;
}

// Reads the count line and then one code per line. The result is split over two fields, the count
// and the vector, which agree after a successful return; after a failure the count may already be
// set while the vector holds fewer codes.
int read_code_row(message_sink& msg, const file& f, row_target& t, int i,
                  const code_messages& texts) {
  const parameter_row& r = kRows[static_cast<std::size_t>(i)];
  // A given list is handled before read_row is called, as read_row would consume just the count
  // line and leave the code lines to be taken for the next block's keyword.
  if (f.rows != nullptr && f.rows->given[static_cast<std::size_t>(i)].set) {
    // The file's count line and its code lines are passed over.
    note_line(f, i);
    // The file's own count decides how many lines to pass over, whatever the length of the given
    // list. If the file says 3 and the list holds 5 codes, three lines are skipped and five codes
    // are stored. The count therefore has to be readable even though it is not kept.
    int count = 0;
    if (scan_value(msg, f, &count, 'i')) {
      msg.print("%s", r.error);
      refuse_row(f, i);
      return 1;
    }
    // The codes are scanned as words, since their values are not used; a line that is missing
    // still fails the block.
    for (int k = 0; k < count; k++) {
      std::string code;
      if (scan_value(msg, f, &code, 's')) {
        msg.print(texts.code, k);
        refuse_row(f, i);
        return 1;
      }
    }
    // The count is taken from the list itself, so that the two fields agree no matter what the
    // file said.
    const row_value& v = f.rows->given[static_cast<std::size_t>(i)];
    *r.integer(t) = static_cast<int>(v.codes.size());
    *r.codes(t) = v.codes;
    return 0;
  }
  // read_row has already noted the line and, on failure, the refused row, so just the message is
  // left to do here.
  if (read_row(msg, f, t, i)) {
    msg.print("%s", r.error);
    return 1;
  }
  const int count = *r.integer(t);
  // A count of 0 is valid and gives an empty list; a negative one would skip the loop below and
  // pass for an empty list, so it is refused first.
  if (count < 0) {
    msg.print("%s", texts.negative);
    refuse_row(f, i);
    return 1;
  }
  std::vector<int>& codes = *r.codes(t);
  // Codes from an earlier read are dropped, because the loop appends. The vector grows one code at
  // a time and is not sized from count, so a huge count in a short file fails at the first missing
  // line without a huge allocation.
  codes.clear();
  for (int k = 0; k < count; k++) {
    int code = 0;
    if (scan_value(msg, f, &code, 'i')) {
      // k counts from 0, so with a count of 3 a missing last code is reported as #2.
      msg.print(texts.code, k);
      refuse_row(f, i);
      return 1;
    }
    // The check is made while reading, so the message can name both the place in the list and the
    // code, and a code that names no variable is not added to the list.
    if (!output_code_valid(code)) {
      msg.print("Error: %s output #%d has code %d, which names no output variable: output_init()\n",
                texts.list, k, code);
      refuse_row(f, i);
      return 1;
    }
    codes.push_back(code);
  }
  return 0;
}

}  // namespace pindor_init
