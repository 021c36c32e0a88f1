// Named parameters on the texts of the driver fixture's init and epc files:
// finding value lines as the readers do, the values set beside them, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "src/run/parameter_text_internal.h"
#include "test_support.h"

namespace {

using pindor::input_text;
using pindor::parameter_setting;

// The trailing slash matters: file names are appended straight to this string, and the same string
// is passed to read_inputs as the base directory.
const std::string kFixtures = std::string(PINDOR_TEST_DATA) + "/driver/fixtures/";

// Reads the file afresh on each call and hands out a copy, so a test may edit its text without
// touching another's. The bare name, not the path, is what the expected messages quote.
input_text fixture_init() {
  return {"run.ini", pindor_test::read_file(kFixtures + "run.ini")};
}
input_text fixture_epc() {
  return {"enf.epc", pindor_test::read_file(kFixtures + "enf.epc")};
}

// The reference points into the parameters table itself, not to a copy, so its distance from
// parameters.data() is the row's index. The name must be one of the table's.
const parameter& param(const char* name) {
  const parameter* p = find_parameter(name);
  EXPECT_NE(p, nullptr) << name;
  return *p;
}

// Returns one of the caller's own two texts, so the result lives no longer than they do.
input_text& text_of(const parameter& p, input_text& init, input_text& epc) {
  return p.file == parameter_file::init ? init : epc;
}

// The text must be that of the file the parameter belongs to, which callers settle with text_of. A
// read error is recorded as a failure and the test goes on, so one bad name does not hide the
// others.
std::string value_of(const input_text& text, const char* name) {
  std::string v;
  const std::string error = pindor::read_value(text, param(name), v);
  EXPECT_EQ(error, "") << name;
  return v;
}

}  // namespace

// Walks the table once in its own order, carrying the current block and the last position seen in
// it; the order of the rows is therefore under test as much as their contents.
TEST(ParameterTable, NamesBlocksAndPositionsAreConsistent) {
  std::set<std::string> names;
  const parameter_block* block = nullptr;
  int position = 0;
  for (const parameter& p : parameters) {
    EXPECT_TRUE(names.insert(p.name).second) << "duplicate " << p.name;
    // Blocks in reading order, each one's lines numbered from 1 without gaps.
    if (block == nullptr || p.block != std::string(block->keyword)) {
      // The search starts after the current block, so blocks may be passed over but not returned
      // to. With blocks A, B, C and rows in the order A, C, B, the search for B starts past C,
      // runs to the end and fails below. A block whose rows are split into two runs fails the same
      // way.
      const parameter_block* next = block == nullptr ? parameter_blocks.data() : block + 1;
      while (next != parameter_blocks.data() + parameter_blocks.size() &&
             next->keyword != std::string(p.block))
        ++next;
      // An assertion that ends the test, because next is dereferenced through block from here on
      // and must not be the end pointer.
      ASSERT_NE(next, parameter_blocks.data() + parameter_blocks.size())
          << p.name << ": block " << p.block << " out of order";
      block = next;
      position = 0;
    }
    // Incremented before the comparison: position is 0 on entering a block, so its first row must
    // say 1, and a gap or a repeat shows at the row where it occurs.
    EXPECT_EQ(p.position, ++position) << p.name;
    EXPECT_EQ(p.file, block->file) << p.name;
    EXPECT_TRUE(std::string(p.name).starts_with(std::string(block->short_name) + ".")) << p.name;
    // A plausible value is never one the readers refuse.
    if (p.hard.bounded() && p.plausible.bounded()) {
      // The hard range is one interval, so having both plausible ends inside it puts all values
      // between them inside too. A side without a plausible bound has nothing to test and passes.
      EXPECT_TRUE(p.hard.contains(p.plausible.min) || !p.plausible.has_min()) << p.name;
      EXPECT_TRUE(p.hard.contains(p.plausible.max) || !p.plausible.has_max()) << p.name;
    }
    if (p.read_when != nullptr) {
      const parameter* flag = find_parameter(p.read_when);
      ASSERT_NE(flag, nullptr) << p.name;
      EXPECT_EQ(flag->type, parameter_type::flag) << p.name;
      // Both pointers are into the same table, so a lower address means an earlier row: the flag
      // has to be read before the line that depends on it.
      EXPECT_LT(flag, &p) << p.name;
    }
    // Every cited source has its full reference.
    std::string_view keys = p.sources;
    // Cuts the list at each "; ". For "A; B" the first pass finds the separator at 1, takes "A"
    // and goes on from 3 with "B"; the second finds none and takes the whole rest. A row with an
    // empty list skips the loop.
    while (!keys.empty()) {
      const std::size_t end = keys.find("; ");
      const std::string_view key = keys.substr(0, end);
      const parameter_source* s = find_parameter_source(key);
      EXPECT_TRUE(s != nullptr && *s->reference != '\0') << p.name << ": " << key;
      // npos has to be caught first: npos + 2 wraps round to 1, which would start the loop again
      // from the key's second character.
      keys = end == std::string_view::npos ? "" : keys.substr(end + 2);
    }
  }
  // Has to be changed along with the table whenever a row is added or removed.
  EXPECT_EQ(names.size(), 100u);
}

TEST(ParameterText, EveryParameterIsFoundOnTheNextValueLineOfTheFixture) {
  input_text init = fixture_init();
  input_text epc = fixture_epc();
  // One count for each file, indexed by the value of parameter_file, since line numbers can be
  // compared only within the same file.
  int last_line[2] = {0, 0};
  for (const parameter& p : parameters) {
    pindor::value_place place;
    const input_text& text = text_of(p, init, epc);
    ASSERT_EQ(pindor::locate_value(text, p, place), "") << p.name;
    int& last = last_line[static_cast<int>(p.file)];
    EXPECT_GT(place.line, last) << p.name;
    // A code list spans several lines, so the next value must lie beyond its codes as well. The
    // fixture's eight daily codes move the bound eight lines further on.
    last = place.line + static_cast<int>(place.codes.size());
  }

  struct Case {
    const char* name;
    const char* value;
  };
  // Values are compared as text in the file's own spelling, so "370.0" would not match "370".
  // Codes stand on lines of their own in the file and come back joined by commas.
  const Case cases[] = {
      {"met.file", "met_1yr.mtc"},
      {"met.header_lines", "4"},
      {"restart.read_restart", "0"},
      {"restart.output_file", "out/run_out.rst"},
      {"time.metyears", "1"},
      {"time.maxspinyears", "6000"},
      {"climate.s_swavgfd", "1.0"},
      {"co2.co2ppm", "370.0"},
      {"co2.file", "co2.txt"},
      {"site.soil_depth", "1.0"},
      {"site.lat", "36.0133"},
      {"site.nfix", "0.0004"},
      {"ndep.file", "ndep/none.txt"},
      {"epc.file", "enf.epc"},
      {"wstate.soilwater_proportion", "0.5"},
      {"cstate.max_leafc", "0.2"},
      {"cstate.soil4c", "6.0"},
      {"nstate.sminn", "0.005"},
      {"output.prefix", "out/run"},
      {"output.onscreen", "0"},
      {"output.daily_codes", "20,509,623,620,621,626,43,307"},
      {"output.annual_codes", "636,637,638,639,545"},
      {"epc.woody", "1"},
      {"epc.onday", "-1"},
      {"epc.whole_plant_mortality", "0.006"},
      {"epc.leaf_cn", "45.0"},
      {"epc.deadwood_flig", "0.28"},
      {"epc.vpd_min", "3500.0"},
  };
  for (const Case& c : cases) {
    const parameter& p = param(c.name);
    EXPECT_EQ(value_of(text_of(p, init, epc), c.name), c.value) << c.name;
  }
}

TEST(ParameterText, NumbersAreReadAsTheReadersDo) {
  std::string ini = fixture_init().content;
  // An int line holds a whole integer word: 7x is none.
  ini.replace(ini.find("2             (int) number of simulation"), 1, "7x");
  // The edited text has to be on disk for read_inputs, and the epc file must stand beside it
  // because the init file names it relative to the base directory.
  pindor_test::TempDir dir;
  dir.write("run.ini", ini);
  dir.write("enf.epc", fixture_epc().content);
  pindor::run_inputs in;
  // Reading succeeds in spite of the 7x: a word of the file is judged only when it is asked for as
  // a number, below.
  ASSERT_EQ(pindor::read_inputs("run.ini", {}, dir.path(), in), "");
  double v = 0.0;
  EXPECT_EQ(in.get("epc.gl_c", v), "");
  EXPECT_EQ(v, 1.0e-05);
  // An integer parameter can be asked for as a double too.
  EXPECT_EQ(in.get("time.simstartyear", v), "");
  EXPECT_EQ(v, 1925.0);
  EXPECT_EQ(in.get("time.simyears", v),
            "time.simyears: the initialization file run.ini holds \"7x\", not a number");
  EXPECT_EQ(in.get("met.file", v), "met.file holds a file, not a number");
}

// A value set by name is a value beside the files' texts, which stay as
// read: get() gives it (a code list's codes joined by ","), and the readers
// take it in place of the line's word.
TEST(ParameterText, SettingAValueLeavesTheTextsAsRead) {
  // Covers the looser spellings: a plus sign, a space after a comma, and a name given twice, where
  // the later "545,0" replaces the empty list.
  const std::vector<parameter_setting> settings = {
      {"site.lat", "-37.6"},         {"met.file", "met_1yr.mtc"},
      {"output.prefix", "out/lc30"}, {"epc.leaf_cn", "30"},
      {"time.simyears", "+12"},      {"output.daily_codes", "20, 509,623"},
      {"output.annual_codes", ""},   {"output.annual_codes", "545,0"},
  };
  pindor::run_inputs in;
  ASSERT_EQ(pindor::read_inputs("run.ini", settings, kFixtures, in), "");
  const pindor::run_inputs_state state = in.state();
  EXPECT_EQ(state.init.content, fixture_init().content);
  EXPECT_EQ(state.epc.content, fixture_epc().content);
  // get() keeps "+12" as it was written but drops the space from the code list. site.elev is not
  // set, so its value still comes from the file.
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"site.lat", "-37.6"},
      {"output.prefix", "out/lc30"},
      {"epc.leaf_cn", "30"},
      {"time.simyears", "+12"},
      {"output.daily_codes", "20,509,623"},
      {"output.annual_codes", "545,0"},
      {"site.elev", "279.0"},
  };
  for (const auto& c : cases) {
    std::string v;
    EXPECT_EQ(in.get(c.name, v), "") << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }

  // The readers' values: the last of each name, a double as the scanner reads it.
  row_reading rows;
  pindor::give_settings(settings, rows);
  // rows.given has one slot for each row of the table, in the table's order, so the parameter's
  // offset from the start of the table picks its slot.
  const auto given = [&](const char* name) -> const row_value& {
    return rows.given[static_cast<std::size_t>(&param(name) - parameters.data())];
  };
  EXPECT_EQ(given("site.lat").real, -37.6);
  EXPECT_EQ(given("time.simyears").integer, 12);
  EXPECT_EQ(given("output.annual_codes").codes, (std::vector<int>{545, 0}));
  EXPECT_EQ(given("output.daily_codes").codes, (std::vector<int>{20, 509, 623}));
  EXPECT_FALSE(given("site.elev").set);
}

// A line is found by walking the text through the keywords and counts ahead of it, so damage to
// one line is reported under the name of a later parameter that was asked for.
TEST(ParameterText, LinesThatCannotBeFound) {
  const std::string ini = fixture_init().content;
  // Keeps the text up to and including the match, so the matched line becomes the last. The text
  // must occur in the fixture: npos plus the size would wrap round and cut near the start.
  const auto cut_after = [&](const std::string& text) {
    return ini.substr(0, ini.find(text) + text.size());
  };
  // Changes the first match only and neither adds nor removes lines, so the line numbers in the
  // messages remain those of the fixture.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = ini;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string content;
    const char* name;
    std::string error;
  };
  const Case cases[] = {
      {cut_after("30.0          (%)  sand"), "site.lat",
       "site.lat: the initialization file run.ini ends before the line of site.silt (value "
       "line 3 of SITE)"},
      {cut_after("0.0004        (kgN/m2/yr) symbiotic"), "ndep.doramp",
       "ndep.doramp: its line cannot be found in the initialization file run.ini: the file ends "
       "before the keyword RAMP_NDEP"},
      {replaced("SITE          (keyword)", "SITEX"), "site.elev",
       "site.elev: its line cannot be found in the initialization file run.ini: line 32 holds "
       "\"SITEX\" where the keyword SITE is expected"},
      {replaced("8     number of daily", "x"), "output.annual_codes",
       "output.annual_codes: its line cannot be found in the initialization file run.ini: the "
       "count of DAILY_OUTPUT at line 82 is \"x\", not a number of codes"},
      {replaced("8     number of daily", "-1"), "output.daily_codes",
       "output.daily_codes: its line cannot be found in the initialization file run.ini: the "
       "count of DAILY_OUTPUT at line 82 is \"-1\", not a number of codes"},
      {replaced("8     number of daily", "9"), "output.annual_codes",
       "output.annual_codes: its line cannot be found in the initialization file run.ini: line "
       "92 holds \"ANNUAL_OUTPUT\" where code #8 of DAILY_OUTPUT, a whole number, is expected"},
      {replaced("307   7 ns.sminn", "sminn"), "output.daily_codes",
       "output.daily_codes: line 90 of run.ini holds \"sminn\", not an output code"},
      {cut_after("6.0           (kgC/m2) soil carbon, recalcitrant SOM (slowest)"), "nstate.litr1n",
       "nstate.litr1n: its line cannot be found in the initialization file run.ini: the file "
       "ends before the keyword N_STATE"},
      // The header line is read as at most 99 characters; the rest is read on.
      {std::string(99, 'h') + "X" + ini.substr(ini.find('\n')), "met.file",
       "met.file: its line cannot be found in the initialization file run.ini: line 1 holds "
       "\"X\" where the keyword MET_INPUT is expected"},
  };
  for (const Case& c : cases) {
    const input_text text{"run.ini", c.content};
    pindor::value_place place;
    EXPECT_EQ(pindor::locate_value(text, param(c.name), place), c.error) << c.name;
  }
  // The epc file has no header line: its keyword is its first word.
  const input_text epc{"enf.epc", "\n\nECOPHYS\n1\n"};
  pindor::value_place place;
  EXPECT_EQ(pindor::locate_value(epc, param("epc.woody"), place), "");
  EXPECT_EQ(place.line, 4);
  EXPECT_EQ(pindor::locate_value(epc, param("epc.evergreen"), place),
            "epc.evergreen: the epc file enf.epc ends before the line of epc.evergreen (value "
            "line 2 of ECOPHYS)");
}

TEST(ParameterText, SettingsAreRefusedWithTheirReason) {
  struct Case {
    std::vector<parameter_setting> settings;
    std::string error;
  };
  // Numbers must fill the whole text, so a leading space or a trailing letter is refused, and
  // 1e999 because it overflows to infinity. Whether a file line is read depends on the flag's last
  // value: co2.varco2 set to 1 and then 0 counts as 0. ndep.doramp must be exactly 1, so 2 is
  // refused as well.
  const Case cases[] = {
      {{{"epc.leaf_c", "30"}},
       "unknown parameter \"epc.leaf_c\"; the closest names are epc.leaf_cn, epc.gl_c and "
       "epc.leaflitr_cn"},
      {{{"leaf_cn", "30"}},
       "unknown parameter \"leaf_cn\"; the closest names are epc.leaf_cn, epc.leaflitr_cn and "
       "epc.froot_cn"},
      {{{"site.latitude", "30"}},
       "unknown parameter \"site.latitude\"; the closest names are site.lat, site.sand and "
       "site.silt"},
      {{{"time.simyears", "1.5"}},
       "time.simyears takes a whole number that fits an int, not \"1.5\""},
      {{{"time.simyears", "0x10"}},
       "time.simyears takes a whole number that fits an int, not \"0x10\""},
      {{{"time.spinup", "9999999999"}},
       "time.spinup takes a whole number that fits an int, not \"9999999999\""},
      {{{"time.simyears", ""}}, "time.simyears takes a whole number that fits an int, not \"\""},
      {{{"epc.leaf_cn", "abc"}}, "epc.leaf_cn takes a finite number (kgC kgN-1), not \"abc\""},
      {{{"epc.leaf_cn", "30x"}}, "epc.leaf_cn takes a finite number (kgC kgN-1), not \"30x\""},
      {{{"epc.leaf_cn", "inf"}}, "epc.leaf_cn takes a finite number (kgC kgN-1), not \"inf\""},
      {{{"epc.leaf_cn", "nan"}}, "epc.leaf_cn takes a finite number (kgC kgN-1), not \"nan\""},
      {{{"epc.leaf_cn", "1e999"}}, "epc.leaf_cn takes a finite number (kgC kgN-1), not \"1e999\""},
      {{{"epc.leaf_cn", " 30"}}, "epc.leaf_cn takes a finite number (kgC kgN-1), not \" 30\""},
      {{{"met.file", "a b.mtc"}}, "met.file takes one word without white space, not \"a b.mtc\""},
      {{{"output.prefix", ""}}, "output.prefix takes one word without white space, not \"\""},
      {{{"output.daily_codes", "20;509"}},
       "output.daily_codes takes output codes separated by commas (e.g. 20,509,623), not "
       "\"20;509\""},
      {{{"output.daily_codes", "20,,509"}},
       "output.daily_codes takes output codes separated by commas (e.g. 20,509,623), not "
       "\"20,,509\""},
      {{{"output.annual_codes", "20,700"}},
       "output.annual_codes: code 700 names no output variable (docs/outputs.md lists them)"},
      {{{"co2.file", "co2.txt"}}, "co2.file is not read while co2.varco2 is 0"},
      {{{"co2.varco2", "1"}, {"co2.file", "c.txt"}, {"co2.varco2", "0"}},
       "co2.file is not read while co2.varco2 is 0"},
      {{{"ndep.file", "n.txt"}},
       "ndep.file is not read while ndep.doramp is 0 (it is read when "
       "ndep.doramp is 1)"},
      {{{"ndep.doramp", "2"}, {"ndep.file", "n.txt"}},
       "ndep.file is not read while ndep.doramp is 2 (it is read when ndep.doramp is 1)"},
      {{{"restart.input_file", "a.rst"}},
       "restart.input_file is not read while restart.read_restart is 0"},
      {{{"restart.output_file", "b.rst"}},
       "restart.output_file is not read while restart.write_restart is 0"},
  };
  pindor::run_inputs in;
  for (const Case& c : cases)
    EXPECT_EQ(pindor::read_inputs("run.ini", c.settings, kFixtures, in), c.error)
        << c.settings[0].name;

  // A file line is read once its flag is set, before or after it.
  const std::vector<std::vector<parameter_setting>> accepted = {
      {{"co2.varco2", "1"}, {"co2.file", "co2.txt"}},
      {{"co2.file", "co2.txt"}, {"co2.varco2", "2"}},
      {{"ndep.doramp", "1"}, {"ndep.file", "n.txt"}},
      {{"restart.read_restart", "1"},
       {"restart.input_file", "a.rst"},
       {"restart.write_restart", "1"},
       {"restart.output_file", "b.rst"}},
      {{"time.simyears", "-3"}, {"epc.leaf_cn", "3.5e1"}, {"output.daily_codes", ""}},
  };
  // Only the form of a value is checked at this stage, not its range, so -3 years passes; an empty
  // code list is valid, while an empty word is not.
  for (const auto& settings : accepted)
    EXPECT_EQ(pindor::read_inputs("run.ini", settings, kFixtures, in), "") << settings[0].name;
}

// The settings for the two files are interleaved on purpose: each must reach its own file, and of
// the two values for epc.leaf_cn the later, 31, must win.
TEST(ParameterText, SettingsApplyToTheirOwnFileInOrder) {
  pindor::run_inputs in;
  ASSERT_EQ(pindor::read_inputs("run.ini",
                                {{"epc.leaf_cn", "30"}, {"site.lat", "10"}, {"epc.leaf_cn", "31"}},
                                kFixtures, in),
            "");
  std::string v;
  EXPECT_EQ(in.get("site.lat", v), "");
  EXPECT_EQ(v, "10");
  EXPECT_EQ(in.get("epc.leaf_cn", v), "");
  EXPECT_EQ(v, "31");
  // Naming another epc file reads it; a file that cannot be read takes no value.
  EXPECT_EQ(
      pindor::read_inputs("run.ini", {{"epc.file", "x.epc"}, {"epc.leaf_cn", "31"}}, kFixtures, in),
      "epc.leaf_cn: the epc file x.epc cannot be read, so it cannot take a value");
}

TEST(ParameterText, RealsAreWrittenSoThatTheyReadBackExactly) {
  EXPECT_EQ(pindor::format_real(30.0), "30");
  EXPECT_EQ(pindor::format_real(0.1), "0.1");
  EXPECT_EQ(pindor::format_real(1e-05), "1e-05");
  // Compared as text because -0.0 == 0.0 holds, so a comparison of numbers would not notice a lost
  // sign.
  EXPECT_EQ(pindor::format_real(-0.0), "-0");
  // A fixed seed, so that a failure can be repeated with the same library.
  std::srand(7);
  for (int i = 0; i < 1000; ++i) {
    // A fraction from 0 up to but not including 1, scaled by a power of two from -100 to 99, so
    // very small and very large values are both tried. Adding 1.0 makes the divisor a double,
    // which avoids overflowing int when RAND_MAX is its largest value.
    const double v = std::ldexp(std::rand() / (RAND_MAX + 1.0), std::rand() % 200 - 100);
    // Exact equality is intended: the text must give back the same double, with no tolerance.
    EXPECT_EQ(std::strtod(pindor::format_real(v).c_str(), nullptr), v);
  }
}
