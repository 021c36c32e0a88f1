// The pindor program: one run from one initialization file, with values set
// by name, through the run API; or the parameter table, the help text or the
// version. The model's messages go to standard output, warnings and added
// explanations to standard error.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver.h"
#include "pindor_program.h"
#include "run.h"

namespace {

constexpr const char* kUsage = "usage: <executable name>  <initialization file name>\n";

constexpr const char* kHelp =
    "pindor: a point ecosystem model of the water, carbon and nitrogen of one stand.\n"
    "\n"
    "usage: pindor INIT [--set NAME=VALUE ...] [--spinup-method METHOD] [--no-warnings]\n"
    "       pindor --list-parameters [INIT [--set NAME=VALUE ...]]\n"
    "       pindor --help | --version\n"
    "\n"
    "  INIT               the initialization file of the run; the file names inside it\n"
    "                     are relative to the directory pindor runs in\n"
    "  --set NAME=VALUE   run as if the value line NAME of the initialization file or\n"
    "                     of its epc file held VALUE (for example epc.leaf_cn=30,\n"
    "                     site.lat=-37.6, met.file=other.mtc, output.prefix=out/r2,\n"
    "                     output.daily_codes=20,509,623); may be given many times\n"
    "  --spinup-method METHOD\n"
    "                     how a spinup run reaches its steady state: specified (the\n"
    "                     default: blocks of years until the soil carbon is steady)\n"
    "                     or semi-analytic (passes over the met record solve the\n"
    "                     steady state of the slow pools, then one cycle of blocks\n"
    "                     confirms it; docs/spinup.md); refused for a normal run\n"
    "  --no-warnings      no warning lines on standard error (a value outside its\n"
    "                     plausible range, a simulated year driven by the weather,\n"
    "                     CO2 or N deposition of another year, a spinup that stopped\n"
    "                     at its maximum years short of the steady state)\n"
    "  --list-parameters  every NAME with its type, unit, plausible range and meaning\n"
    "                     as tab-separated text, with the values of INIT when given\n"
    "  --help             this text\n"
    "  --version          the versions of Pindor and of the model\n"
    "\n"
    "The outputs are the files of the output prefix P of OUTPUT_CONTROL (P.dayout,\n"
    "P.monavgout, P.annavgout, P.annout, P_ann.txt) and the run record P.run.json.\n"
    "docs/inputs.md describes every parameter, docs/outputs.md every output code;\n"
    "pindor-check INIT checks the inputs of a run without running it.\n"
    "The exit status is 0 after a complete run and 1 after any failure.\n";

void print_number(double v, bool bounded) {
  if (bounded)
    std::printf("%s", pindor::format_real(v).c_str());
}

// The parameter table as tab-separated text, with the values of inputs.
void list_parameters(const pindor::run_inputs* inputs) {
  std::printf("name\ttype\tunit\tmin\tmax\tmeaning%s\n", inputs != nullptr ? "\tvalue" : "");
  for (const parameter& p : parameters) {
    std::printf("%s\t%s\t%s\t", p.name, parameter_type_name(p.type), p.unit);
    print_number(p.plausible.min, p.plausible.has_min());
    std::printf("\t");
    print_number(p.plausible.max, p.plausible.has_max());
    std::printf("\t%s", p.meaning);
    if (inputs != nullptr) {
      std::string value;
      inputs->get(p.name, value);
      std::printf("\t%s", value.c_str());
    }
    std::printf("\n");
  }
}

struct arguments {
  std::vector<std::string> positional;
  std::vector<pindor::parameter_setting> settings;
  bool list = false;
  bool warnings = true;
  spinup_method spinup = spinup_method::specified;
};

// The arguments after the program name; 1 after printing why they are wrong.
int parse(int argc, char** argv, arguments& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i == 1 && arg == "--list-parameters") {
      a.list = true;
    } else if (arg == "--no-warnings") {
      a.warnings = false;
    } else if (arg == "--spinup-method") {
      if (i + 1 == argc || !pindor::spinup_method_of(argv[i + 1], a.spinup)) {
        std::fprintf(stderr, "Error: --spinup-method needs specified or semi-analytic%s%s\n",
                     i + 1 == argc ? "" : ", not ", i + 1 == argc ? "" : argv[i + 1]);
        return 1;
      }
      ++i;
    } else if (arg == "--set") {
      if (i + 1 == argc) {
        std::fprintf(stderr, "Error: --set needs NAME=VALUE\n");
        return 1;
      }
      pindor::parameter_setting setting;
      if (const std::string why = pindor::parse_setting(argv[++i], setting); !why.empty()) {
        std::fprintf(stderr, "Error: %s\n", why.c_str());
        return 1;
      }
      a.settings.push_back(setting);
    } else {
      a.positional.push_back(arg);
    }
  }
  return 0;
}

}  // namespace

int pointpindor(int argc, char** argv) {
  if (const int status = pindor_program::standard_options(
          {"pindor", kHelp, pindor::model_version()}, argc, argv,
          {{"--set", true}, {"--spinup-method", true}, {"--no-warnings"}, {"--list-parameters"}});
      status >= 0)
    return status;
  arguments a;
  if (parse(argc, argv, a))
    return 1;
  if (a.list && a.positional.empty() && a.settings.empty()) {
    list_parameters(nullptr);
    return 0;
  }
  if (a.positional.size() != 1) {
    std::printf("%s", kUsage);
    return 1;
  }
  pindor::run_inputs inputs;
  if (const std::string error = pindor::read_inputs(a.positional.front(), a.settings, "", inputs);
      !error.empty()) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  if (a.list) {
    if (inputs.values().empty()) {
      std::fprintf(stderr, "Error: the initialization file %s cannot be read\n",
                   a.positional.front().c_str());
      return 1;
    }
    list_parameters(&inputs);
    return 0;
  }
  stdio_sink sink;
  pindor::run_options options;
  options.sink = &sink;
  options.warnings = a.warnings;
  options.spinup = a.spinup;
  return pindor::run(inputs, options).status;
}
