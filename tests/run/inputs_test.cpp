// A parameter read by name is the value its reader reads, and the values the
// readers derive are those of the derivation routines: the table's lines are
// where the readers read, and inputs built in memory get the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "init.h"
#include "met.h"
#include "pindor.h"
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

// Reads the same fixture twice, by name through read_inputs and by the chain of readers in Read,
// then compares the two. A table entry pointing at a neighbouring line shows up as a differing
// value.
TEST(ParametersByName, AreTheValuesTheReadersRead) {
  pindor::run_inputs in;
  ASSERT_EQ(pindor::read_inputs("run.ini", {}, kFixtures, in), "");
  Read r(pindor_test::read_file(kFixtures + "run.ini"));
  ASSERT_EQ(r.status, 0) << r.cap.sink.messages;
  const simin& s = r.in;
  struct Case {
    const char* name;
    double read;  // what the reader put in its record
  };
  // Integer fields are widened to double so that one table serves both kinds; an int converts to
  // double exactly, so nothing is lost in the comparison.
  const Case cases[] = {
      {"met.header_lines", static_cast<double>(r.pt.header_lines)},
      {"restart.keep_metyr", static_cast<double>(r.restart.keep_metyr)},
      {"time.metyears", static_cast<double>(s.ctrl.metyears)},
      {"time.simstartyear", static_cast<double>(s.ctrl.simstartyear)},
      {"time.maxspinyears", static_cast<double>(s.ctrl.maxspinyears)},
      {"climate.s_swavgfd", r.scc.s_swavgfd},
      {"co2.co2ppm", s.co2.co2ppm},
      {"site.soil_depth", s.sitec.soil_depth},
      {"site.elev", s.sitec.elev},
      {"site.lat", s.sitec.lat},
      {"site.nfix", s.sitec.nfix},
      {"ndep.ind_year", static_cast<double>(s.ndepctrl.ind_year)},
      {"ndep.ind_ndep", s.ndepctrl.ind_ndep},
      {"wstate.snowpack", s.ws.snowpack},
      {"cstate.max_stemc", s.cinit.max_stemc},
      {"cstate.litr3c", s.cs.litr3c},
      {"cstate.soil4c", s.cs.soil4c},
      {"nstate.litr1n", s.ns.litr1n},
      {"nstate.sminn", s.ns.sminn},
      {"output.doannual", static_cast<double>(r.output.doannual)},
      {"epc.woody", static_cast<double>(s.epc.woody)},
      {"epc.offday", static_cast<double>(s.epc.offday)},
      {"epc.litfall_pdays", s.epc.litfall_pdays},
      {"epc.leaf_turnover", s.epc.leaf_turnover},
      {"epc.alloc_prop_curgrowth", s.epc.alloc_prop_curgrowth},
      {"epc.leaf_cn", s.epc.leaf_cn},
      {"epc.deadwood_cn", s.epc.deadwood_cn},
      {"epc.leaflitr_flab", s.epc.leaflitr_flab},
      {"epc.frootlitr_flig", s.epc.frootlitr_flig},
      {"epc.deadwood_flig", s.epc.deadwood_flig},
      {"epc.int_coef", s.epc.int_coef},
      {"epc.avg_proj_sla", s.epc.avg_proj_sla},
      {"epc.gl_c", s.epc.gl_c},
      {"epc.psi_sat", s.epc.psi_sat},
      {"epc.vpd_min", s.epc.vpd_min},
  };
  for (const Case& c : cases) {
    // A start value that differs from the expected ones makes a get that reports success without
    // storing anything fail the next check.
    double v = -12345.0;
    EXPECT_EQ(in.get(c.name, v), "") << c.name;
    // Compared without a tolerance: both paths must turn the same text into the same double.
    EXPECT_EQ(v, c.read) << c.name;
  }
  std::string word;
  EXPECT_EQ(in.get("output.prefix", word), "");
  EXPECT_EQ(word, r.output.outprefix);
  EXPECT_EQ(in.get("output.daily_codes", word), "");
  // The codes stand one to a line in the file, and get joins them with commas.
  EXPECT_EQ(word, "20,509,623,620,621,626,43,307");
  EXPECT_EQ(in.get("met.file", word), "");
  EXPECT_EQ(word, r.pt.metf.name);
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
