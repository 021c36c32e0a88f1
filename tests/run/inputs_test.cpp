// A parameter read by name is the value its reader reads, and the values the
// readers derive are those of the derivation routines: the table's lines are
// where the readers read, and inputs built in memory get the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "init.h"
#include "met.h"
#include "pindor.h"
#include "src/init/parameter_rows.h"
#include "src/run/parameter_text_internal.h"
#include "src/run/run_internal.h"
#include "src/run/run_steps_internal.h"
#include "test_support.h"

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kFixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures/";

// The records of the fixture, filled by the readers in the run's order.
struct Read {
  pindor_test::Captured cap;
  point pt;
  restartctrl restart;
  climchange scc;
  outputctrl output;
  simin in;
  // Becomes 0 only if the whole chain in the constructor succeeds. The || reduces the readers'
  // error codes to 0 or 1, so it can't tell which reader failed; the tests print the sink's
  // messages for that.
  int status = 1;

  // The fixture's init file, and its epc file when epc_text is empty.
  explicit Read(const std::string& init_text, const std::string& epc_text = "") {
    cap.ctx.base_dir = kFixtures;
    // The text is served under the name that init opens below, so a test can pass a changed init
    // text without writing a file.
    cap.ctx.served["run.ini"] = std::make_shared<const std::string>(init_text);
    if (!epc_text.empty())
      cap.ctx.served["enf.epc"] = std::make_shared<const std::string>(epc_text);
    file init;
    init.name = "run.ini";
    char header[100];
    simin& s = in;
    message_sink& msg = cap.sink;
    run_context& ctx = cap.ctx;
    cap.ctx.write_files = false;
    // The readers share one file position, so they must be called in the order of the file's
    // blocks, after the header line is taken off; || stops at the first failure. Later calls also
    // need earlier results: co2_init and ramp_ndep_init use simyears from time_init, wstate_init
    // uses the site, cnstate_init uses the epc record, and metarr_init uses the met file, the
    // climate changes and metyears.
    status = file_open(ctx, init, 'i') || std::fgets(header, sizeof header, init.ptr) == nullptr ||
             met_init(ctx, init, pt) || restart_init(ctx, init, restart, false) ||
             time_init(msg, init, s.ctrl) || scc_init(msg, init, scc) ||
             co2_init(ctx, init, s.co2, s.ctrl.simyears) || sitec_init(msg, init, s.sitec) ||
             ramp_ndep_init(ctx, init, s.ndepctrl, s.ctrl.simyears) || epc_init(ctx, init, s.epc) ||
             wstate_init(msg, init, s.sitec, s.ws) ||
             cnstate_init(msg, init, s.epc, s.cs, s.cinit, s.ns) ||
             output_init(ctx, init, output, false) || end_init(msg, init) ||
             metarr_init(msg, pt.metf, s.metarr, scc, s.ctrl.metyears);
    // A chain that stopped early may have left either file unopened, hence the test for null
    // before closing.
    for (file* f : {&init, &pt.metf})
      if (f->ptr != nullptr)
        std::fclose(f->ptr);
  }
};

}  // namespace

namespace {

// The fixture's files in a directory of their own, with an annual CO2 file
// and an N-deposition file for the lines their flags read.
struct Site {
  pindor_test::TempDir dir;
  Site() {
    for (const char* name : {"run.ini", "enf.epc", "met_1yr.mtc"})
      dir.write(name, pindor_test::read_file(kFixtures + name));
    dir.write("co2.txt", "1925 300\n1926 301\n");
    dir.write("other_co2.txt", "1925 310\n1926 311\n");
    std::filesystem::create_directories(dir.path() / "ndep");
    dir.write("ndep/none.txt", "1925 0.0008\n1926 0.0009\n");
    dir.write("ndep/other.txt", "1925 0.0007\n1926 0.0006\n");
  }
};

// Every block of the initialization file read by the run's readers in the
// run's order, with the values set by name, no output or restart file
// opened, the lines of the values noted.
struct Records {
  pindor_test::Captured cap;
  std::unique_ptr<pindor::run_records> r = std::make_unique<pindor::run_records>();
  const row_reading& rows = r->rows;
  int status = 1;

  explicit Records(const pindor::run_inputs& in) {
    run_context& ctx = cap.ctx;
    ctx.base_dir = in.base_dir();
    ctx.write_files = false;
    ctx.served = pindor::run_access::served(in);
    for (const pindor::input_text* t : {pindor::run_access::init(in), pindor::run_access::epc(in)})
      ctx.served[t->name] = std::make_shared<const std::string>(t->content);
    if (pindor::open_init_file(ctx, in, *r) != 0 ||
        std::fgets(r->point.header, sizeof r->point.header, r->init.ptr) == nullptr)
      return;
    status = 0;
    for (int i = 0; i < pindor::kInitBlockCount && status == 0; ++i)
      status = pindor::read_init_block(ctx, *r, i, {false, {}});
    for (file* f : {&r->init, &r->point.metf}) pindor::close_file(*f);
  }

  // The records as the rows see them (t made of r->init, so that it has the
  // values no record keeps).
  void aim(row_target& t) {
    t.pt = &r->point;
    t.restart = &r->restart;
    t.ctrl = &r->in.ctrl;
    t.scc = &r->scc;
    t.co2 = &r->in.co2;
    t.sitec = &r->in.sitec;
    t.ndep = &r->in.ndepctrl;
    t.epc = &r->in.epc;
    t.ws = &r->in.ws;
    t.cs = &r->in.cs;
    t.cinit = &r->in.cinit;
    t.ns = &r->in.ns;
    t.output = &r->output;
  }
};

// The rows whose values the readers check against each other: a value of
// one goes with the next taking the rest of the whole and the third none,
// so that the texture sums to 100 and the litter fractions to 1.
const std::vector<std::vector<std::string>> kWholes = {
    {"site.sand", "site.silt", "site.clay"},
    {"epc.leaflitr_flab", "epc.leaflitr_fcel", "epc.leaflitr_flig"},
    {"epc.frootlitr_flab", "epc.frootlitr_fcel", "epc.frootlitr_flig"},
    {"epc.deadwood_fcel", "epc.deadwood_flig"},
};

// The settings that give parameter p the value v, valid with the rest: the
// flag that reads its line, the rest of its whole.
std::vector<pindor::parameter_setting> settings_for(const parameter& p, const std::string& v) {
  std::vector<pindor::parameter_setting> s;
  if (p.read_when != nullptr)
    s.push_back({p.read_when,
                 p.read_when_value == kReadWhenNonzero ? "1" : std::to_string(p.read_when_value)});
  for (const std::vector<std::string>& whole : kWholes) {
    const auto at = std::find(whole.begin(), whole.end(), p.name);
    if (at == whole.end())
      continue;
    const double total = whole.front() == "site.sand" ? 100.0 : 1.0;
    const std::size_t k = static_cast<std::size_t>(at - whole.begin());
    for (std::size_t j = 1; j < whole.size(); ++j)
      s.push_back({whole[(k + j) % whole.size()],
                   j == 1 ? pindor::format_real(total - std::strtod(v.c_str(), nullptr)) : "0"});
  }
  s.push_back({p.name, v});
  return s;
}

// A value of p valid for the readers and not the fixture's.
std::string other_value(const pindor::run_inputs& in, const parameter& p) {
  std::string word;
  in.get(p.name, word);
  const std::string name = p.name;
  switch (p.type) {
    case parameter_type::flag:
      return word == "0" ? "1" : "0";
    case parameter_type::integer:
      return std::to_string(std::stoi(word) + 1);
    case parameter_type::real: {
      const double v = std::stod(word);
      const double step = 0.015625;
      return pindor::format_real(p.hard.contains(v + step) ? v + step : v - step);
    }
    case parameter_type::code_list:
      return name == "output.daily_codes" ? "43,20" : "636";
    case parameter_type::word:
      return "out/other";
    case parameter_type::file_name:
      // Files that are opened must be there.
      if (name == "met.file" || name == "epc.file")
        return "./" + word;
      if (name == "co2.file" || name == "ndep.file")
        return name == "co2.file" ? "other_co2.txt" : "ndep/other.txt";
      return "out/other_" + word.substr(word.find('/') + 1);
  }
  return word;
}

}  // namespace

// Every row: a value set by name lands in the row's field (or the reader's
// place for it) exactly, its line is the line the name is found at, and the
// hard bounds of the table are where the readers refuse.
TEST(ParameterRows, FillTheirFieldsWithTheValuesSet) {
  Site site;
  pindor::run_inputs plain;
  ASSERT_EQ(pindor::read_inputs("run.ini", {}, site.dir.path(), plain), "");
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const parameter& p = parameters[i];
    const parameter_row& row = pindor_init::kParameterRows[i];
    const std::string v = other_value(plain, p);
    pindor::run_inputs in;
    ASSERT_EQ(pindor::read_inputs("run.ini", settings_for(p, v), site.dir.path(), in), "")
        << p.name;
    Records read(in);
    ASSERT_EQ(read.status, 0) << p.name << " " << v << "\n" << read.cap.sink.messages;
    row_target t(read.r->init);
    read.aim(t);
    switch (row.scan) {
      case row_scan::integer:
        EXPECT_EQ(*row.integer(t), std::stoi(v)) << p.name;
        break;
      case row_scan::real:
        EXPECT_EQ(*row.real(t), std::strtod(v.c_str(), nullptr)) << p.name;
        break;
      case row_scan::word:
        EXPECT_EQ(*row.word(t), v) << p.name;
        break;
      case row_scan::codes: {
        std::string shown;
        for (int code : *row.codes(t)) shown += (shown.empty() ? "" : ",") + std::to_string(code);
        EXPECT_EQ(shown, v) << p.name;
        EXPECT_EQ(static_cast<std::size_t>(*row.integer(t)), row.codes(t)->size()) << p.name;
        break;
      }
    }
    pindor::value_place place;
    const pindor::input_text& text = p.file == parameter_file::init
                                         ? *pindor::run_access::init(plain)
                                         : *pindor::run_access::epc(plain);
    ASSERT_EQ(pindor::locate_value(text, p, place), "") << p.name;
    EXPECT_EQ(read.rows.line[i], place.line) << p.name;
    EXPECT_EQ(p.file == parameter_file::init ? read.rows.init_name : read.rows.epc_name, text.name)
        << p.name;
  }
}

TEST(ParameterRows, HardBoundsAreWhereTheReadersRefuse) {
  Site site;
  int checked = 0;
  for (const parameter& p : parameters) {
    // The number of met years is refused by the met reader, past the blocks
    // (metarr_init_test).
    if (!p.hard.bounded() || std::string_view(p.name) == "time.metyears")
      continue;
    struct Probe {
      double value;
      bool read;
    };
    std::vector<Probe> probes;
    const double inf = std::numeric_limits<double>::infinity();
    if (p.hard.has_min())
      probes.insert(probes.end(),
                    {{std::nextafter(p.hard.min, -inf), false}, {p.hard.min, !p.hard.min_open}});
    if (p.hard.has_max())
      probes.insert(probes.end(),
                    {{std::nextafter(p.hard.max, inf), false}, {p.hard.max, !p.hard.max_open}});
    for (const Probe& probe : probes) {
      const std::string v = pindor::format_real(probe.value);
      pindor::run_inputs in;
      ASSERT_EQ(pindor::read_inputs("run.ini", settings_for(p, v), site.dir.path(), in), "")
          << p.name;
      Records read(in);
      EXPECT_EQ(read.status, probe.read ? 0 : 1) << p.name << " " << v << "\n"
                                                 << read.cap.sink.messages;
      if (!probe.read) {
        EXPECT_NE(read.cap.sink.messages.find("Error"), std::string::npos) << p.name << " " << v;
        // The reader names this value as the one it refused, not another;
        // a texture fraction past its bounds may break the sum of the three
        // first (rounding decides), which is named at sand.
        const int row = pindor_init::row_index(p.name);
        const int sand = pindor_init::row_index("site.sand");
        const bool texture = row >= sand && row <= pindor_init::row_index("site.clay");
        EXPECT_TRUE(read.rows.refused == row || (texture && read.rows.refused == sand))
            << p.name << " " << v << ": row " << read.rows.refused << " refused";
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 40);
}

// Runs each derivation routine on the raw numbers got by name and expects exactly what the readers
// left in their records. Both leaf habits are tried because the turnover rates depend on them.
TEST(Derivations, AreThoseOfTheReaders) {
  for (const char* evergreen : {"1", "0"}) {
    pindor::run_inputs in;
    ASSERT_EQ(pindor::read_inputs("run.ini", {{"epc.evergreen", evergreen}}, kFixtures, in), "");
    const auto number = [&](const char* name) {
      double v = 0.0;
      EXPECT_EQ(in.get(name, v), "") << name;
      return v;
    };
    std::string epc_text = pindor_test::read_file(kFixtures + "enf.epc");
    // The match starts at the newline before the digit, so adding 1 gives the index of the digit
    // itself. The search text must keep the exact spacing of the fixture's line.
    const std::size_t line = epc_text.find("\n1          leaf habit") + 1;
    epc_text.replace(line, 1, evergreen);
    Read r(pindor_test::read_file(kFixtures + "run.ini"), epc_text);
    ASSERT_EQ(r.status, 0) << r.cap.sink.messages;
    const simin& s = r.in;

    siteconst sitec;
    sitec.soil_depth = number("site.soil_depth");
    soil_constants(number("site.sand"), number("site.silt"), number("site.clay"), sitec);
    // The pointers to members let one loop compare the six derived soil fields, and a failure in
    // one doesn't hide the others.
    for (double siteconst::*f : {&siteconst::soil_b, &siteconst::vwc_sat, &siteconst::vwc_fc,
                                 &siteconst::psi_sat, &siteconst::soilw_sat, &siteconst::soilw_fc})
      EXPECT_EQ(sitec.*f, s.sitec.*f);
    EXPECT_EQ(soilwater_from_proportion(s.sitec, number("wstate.soilwater_proportion")),
              s.ws.soilwater);

    epconst epc;
    // epc_turnover works in place, so the leaf habit and the file's leaf turnover must be in the
    // record before the call.
    epc.evergreen = static_cast<int>(number("epc.evergreen"));
    epc.leaf_turnover = number("epc.leaf_turnover");
    epc_turnover(epc);
    EXPECT_EQ(epc.leaf_turnover, s.epc.leaf_turnover) << evergreen;
    EXPECT_EQ(epc.froot_turnover, s.epc.froot_turnover) << evergreen;
    // Fixes the actual numbers, so the two sides can't agree on a wrong one: with evergreen 0 the
    // turnover is 1.0 whatever the file holds, with evergreen 1 it is 0.28.
    EXPECT_EQ(s.epc.leaf_turnover, *evergreen == '0' ? 1.0 : 0.28);
    epc_daily_mortality(number("epc.whole_plant_mortality"), number("epc.fire_mortality"), epc);
    EXPECT_EQ(epc.daily_mortality_turnover, s.epc.daily_mortality_turnover);
    EXPECT_EQ(epc.daily_fire_turnover, s.epc.daily_fire_turnover);
    // Both results are reused for the deadwood split below, so the leaf litter values have to be
    // checked before the second call.
    double unshielded = 0.0, shielded = 0.0;
    cellulose_split(number("epc.leaflitr_flig"), number("epc.leaflitr_fcel"), &unshielded,
                    &shielded);
    EXPECT_EQ(unshielded, s.epc.leaflitr_fucel);
    EXPECT_EQ(shielded, s.epc.leaflitr_fscel);
    cellulose_split(number("epc.deadwood_flig"), number("epc.deadwood_fcel"), &unshielded,
                    &shielded);
    EXPECT_EQ(unshielded, s.epc.deadwood_fucel);
    EXPECT_EQ(shielded, s.epc.deadwood_fscel);

    nstate ns;
    litter_soil_nitrogen(s.epc, s.cs, ns);
    // litr1n and sminn are left out because they are parameters of their own, read from the file
    // and not derived here.
    for (double nstate::*f : {&nstate::cwdn, &nstate::litr2n, &nstate::litr3n, &nstate::litr4n,
                              &nstate::soil1n, &nstate::soil2n, &nstate::soil3n, &nstate::soil4n})
      EXPECT_EQ(ns.*f, s.ns.*f);

    // The met arrays from days given in memory are those of the file.
    std::shared_ptr<const met_days> days;
    // The 4 and the 1 repeat the fixture's met.header_lines and time.metyears; they must change
    // along with it.
    ASSERT_EQ(pindor::read_met_days(kFixtures + "met_1yr.mtc", 4, 1, days), "");
    metarr from_days;
    pindor_test::Captured cap;
    ASSERT_EQ(metarr_from_days(cap.sink, *days, from_days, r.scc, 1), 0);
    // Comparing whole vectors checks their lengths as well as each day's value.
    for (std::vector<double> metarr::*a :
         {&metarr::tmax, &metarr::tmin, &metarr::prcp, &metarr::vpd, &metarr::swavgfd, &metarr::par,
          &metarr::dayl, &metarr::tavg, &metarr::tavg_ra})
      EXPECT_EQ(from_days.*a, s.metarr.*a);
  }
}
