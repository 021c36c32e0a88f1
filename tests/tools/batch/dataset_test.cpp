// The dataset of a study: pindor-batch dataset on a batch run in shards,
// read back with the NetCDF library against every run's binary outputs; the
// batch writing it itself before --keep removes the runs' files.
#include "dataset.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_support.h"
#include "pindor.h"
#include "pindor_output_table.h"
#include "tools/udunits_support.h"

namespace {

namespace fs = std::filesystem;
using batch_test::Workplace;

const std::vector<int> kDailyCodes = {20, 509, 623, 620, 621, 626, 43, 307};
const std::vector<int> kAnnualCodes = {636, 637, 638, 639, 545};

// Six runs over the three-year met file: two and three years, a run with
// fewer daily codes, a run that fails (a negative leaf C:N) and an empty cell.
const char* const kManifest =
    "id,init,epc.leaf_cn,site.lat,met.file,time.metyears,time.simyears,output.daily_codes\n"
    "a,site/run.ini,30,36.0133,met_3yr.mtc,3,3,\n"
    "b,site/run.ini,40,36.0133,met_3yr.mtc,3,2,\n"
    "c,site/run.ini,,40,met_3yr.mtc,3,3,\"20,623\"\n"
    "bad,site/run.ini,-5,36.0133,met_3yr.mtc,3,3,\n"
    "e,site/run.ini,50,36.0133,met_3yr.mtc,3,3,\n"
    "f,site/run.ini,60,36.0133,met_3yr.mtc,3,1,\n";

// An open NetCDF file, read by variable name.
class Nc {
 public:
  explicit Nc(const std::string& path) { EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), 0); }
  ~Nc() { nc_close(id_); }
  int var(const std::string& name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id_, name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  bool has(const std::string& name) const {
    int v = -1;
    return nc_inq_varid(id_, name.c_str(), &v) == NC_NOERR;
  }
  std::size_t dim(const char* name) const {
    int d = -1;
    std::size_t n = 0;
    EXPECT_EQ(nc_inq_dimid(id_, name, &d), NC_NOERR) << name;
    nc_inq_dimlen(id_, d, &n);
    return n;
  }
  std::vector<std::string> strings(const std::string& name) const {
    std::vector<char*> p(dim("run"));
    EXPECT_EQ(nc_get_var_string(id_, var(name), p.data()), NC_NOERR) << name;
    std::vector<std::string> out(p.begin(), p.end());
    nc_free_string(p.size(), p.data());
    return out;
  }
  template <class T>
  std::vector<T> values(const std::string& name, std::size_t n) const {
    std::vector<T> v(n);
    int status = 0;
    if constexpr (std::is_same_v<T, float>)
      status = nc_get_var_float(id_, var(name), v.data());
    else if constexpr (std::is_same_v<T, int>)
      status = nc_get_var_int(id_, var(name), v.data());
    else
      status = nc_get_var_double(id_, var(name), v.data());
    EXPECT_EQ(status, NC_NOERR) << name;
    return v;
  }
  std::string text(const std::string& var_name, const char* att) const {
    const int v = var_name.empty() ? NC_GLOBAL : var(var_name);
    std::size_t len = 0;
    if (nc_inq_attlen(id_, v, att, &len) != NC_NOERR)
      return "<none>";
    std::string t(len, '\0');
    nc_get_att_text(id_, v, att, t.data());
    return t;
  }

 private:
  int id_ = -1;
};

std::string label(int code) {
  return output_var_label(*find_output_var(code));
}

// Every run's values of every variable are its binary file's, at the years
// it ran, and missing elsewhere; the variable's units are the output table's
// (a factor of exactly 1).
void expect_values_of_runs(const Workplace& w, const Nc& nc, const char* suffix,
                           const std::vector<int>& codes, int per_year) {
  const std::vector<std::string> ids = nc.strings("run_id");
  const std::size_t nrun = ids.size(), ntime = nc.dim("time");
  ASSERT_EQ(ntime, static_cast<std::size_t>(3 * per_year)) << suffix;
  const pindor_test::Udunits udunits;
  ASSERT_TRUE(udunits.loaded());
  for (int code : codes) {
    const std::string table = pindor_test::udunits_spelling(find_output_var(code)->units);
    const std::string file = nc.text(label(code), "units");
    EXPECT_EQ(udunits.convert(table, file, 1.0), 1.0)
        << suffix << " " << label(code) << ": " << file;
    EXPECT_EQ(udunits.convert(table, file, 0.0), 0.0)
        << suffix << " " << label(code) << ": " << file;
    const std::vector<float> all = nc.values<float>(label(code), ntime * nrun);
    for (std::size_t r = 0; r < nrun; ++r) {
      const fs::path binary = w.dir() / "out" / ids[r] / (std::string("run") + suffix);
      std::vector<int> run_codes = codes;
      if (ids[r] == "c" && codes == kDailyCodes)
        run_codes = {20, 623};
      const auto at = std::find(run_codes.begin(), run_codes.end(), code);
      std::vector<float> floats;
      if (fs::exists(binary) && at != run_codes.end())
        floats = pindor_test::read_floats(binary.string());
      const std::size_t k = static_cast<std::size_t>(at - run_codes.begin());
      const std::size_t records = floats.size() / run_codes.size();
      for (std::size_t t = 0; t < ntime; ++t) {
        const float want = t < records ? floats[t * run_codes.size() + k] : NC_FILL_FLOAT;
        ASSERT_EQ(all[t * nrun + r], want) << ids[r] << " " << label(code) << " record " << t;
      }
    }
  }
}

TEST(Dataset, AShardedBatchIsOneFileOfEveryRunsValuesAndParameters) {
  Workplace w;
  w.write("m.csv", kManifest);
  for (const char* shard : {"0/3", "1/3", "2/3"})
    w.batch(std::string("m.csv --out out --shard ") + shard);
  ASSERT_TRUE(fs::exists(w.dir() / "out/batch.json"));

  const struct {
    const char* option;
    const char* suffix;
    const std::vector<int>* codes;
    int per_year;
  } outputs[] = {{"--daily", ".dayout", &kDailyCodes, 365},
                 {"--monthly", ".monavgout", &kDailyCodes, 12},
                 {"", ".annavgout", &kDailyCodes, 1},
                 {"--annual", ".annout", &kAnnualCodes, 1}};
  for (const auto& o : outputs) {
    const pindor_test::RunResult r = w.batch(std::string("dataset out -o study.nc ") + o.option);
    ASSERT_EQ(r.status, 0) << o.option << w.err;
    const Nc nc(w.path("study.nc"));
    EXPECT_EQ(nc.strings("run_id"), (std::vector<std::string>{"a", "b", "c", "bad", "e", "f"}));
    expect_values_of_runs(w, nc, o.suffix, *o.codes, o.per_year);
  }

  const Nc nc(w.path("study.nc"));
  EXPECT_EQ(nc.strings("status"),
            (std::vector<std::string>{"ok", "ok", "ok", "failed", "ok", "ok"}));
  EXPECT_EQ(nc.strings("message")[3],
            "Error: average leaf C:N must be greater than 0.0, not -5, epc_init()");
  // The manifest's columns along run, an empty cell as the file's value (45).
  EXPECT_EQ(nc.values<double>("epc_leaf_cn", 6), (std::vector<double>{30, 40, 45, -5, 50, 60}));
  EXPECT_EQ(nc.text("epc_leaf_cn", "pindor_parameter"), "epc.leaf_cn");
  EXPECT_EQ(nc.text("epc_leaf_cn", "pindor_units"), "kgC kgN-1");
  EXPECT_EQ(nc.values<double>("time_simyears", 6), (std::vector<double>{3, 2, 3, 3, 3, 1}));
  EXPECT_EQ(nc.strings("output_daily_codes")[2], "20,623");
  // The site varies in latitude: lat along run; the elevation does not.
  EXPECT_EQ(nc.values<double>("lat", 6)[2], 40.0);
  EXPECT_EQ(nc.values<int>("year", 3), (std::vector<int>{1925, 1926, 1927}));
  EXPECT_EQ(nc.text("time", "calendar"), "noleap");
  EXPECT_EQ(nc.text("", "source"), std::string("Pindor ") + pindor::project_version());
  EXPECT_EQ(nc.text("", "manifest"), w.path("m.csv"));
  EXPECT_EQ(nc.strings("met_sha256")[0].size(), 64U);
}

TEST(Dataset, RefusesWhatIsNotTheBatchsOwn) {
  Workplace w;
  w.write("m.csv", "id,init,epc.leaf_cn\nr1,site/run.ini,30\n");
  ASSERT_EQ(w.batch("m.csv --out out").status, 0) << w.err;
  const struct {
    const char* args;
    const char* why;
  } cases[] = {
      {"dataset out -o out/r1/s.nc", "the dataset out/r1/s.nc is in the directory of run r1"},
      {"dataset out -o m.csv", "is the manifest"},
      {"dataset out -o site/met_1yr.mtc", "is the met file"},
      {"dataset out -o out/status.csv", "is one of the batch's tables"},
      {"dataset nowhere -o s.nc", "the batch directory nowhere does not exist"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w.batch(c.args).status, 1) << c.args;
    EXPECT_NE(w.err.find(c.why), std::string::npos) << c.args << ": " << w.err;
  }
  // A manifest edited since the batch ran names other runs.
  w.write("m.csv", "id,init,epc.leaf_cn\nr1,site/run.ini,31\n");
  EXPECT_EQ(w.batch("dataset out -o s.nc").status, 1);
  EXPECT_NE(w.err.find("has changed since the batch ran"), std::string::npos) << w.err;
  EXPECT_FALSE(fs::exists(w.dir() / "s.nc"));
}

// The batch writes the dataset at its end, then removes what --keep does not
// keep; the values were read before.
TEST(Dataset, TheBatchWritesItBeforeKeepRemovesTheRunsFiles) {
  for (const char* keep : {"none", "restart"}) {
    Workplace w;
    w.write("m.csv",
            "id,init,epc.leaf_cn,restart.write_restart\nr1,site/run.ini,30,1\n"
            "r2,site/run.ini,40,1\n");
    ASSERT_EQ(w.batch("m.csv --out whole").status, 0) << w.err;
    ASSERT_EQ(
        w.batch(std::string("m.csv --out out --dataset kept.nc --daily --keep ") + keep).status, 0)
        << w.err;
    ASSERT_EQ(w.batch("dataset whole -o whole.nc --daily").status, 0) << w.err;
    const Nc kept(w.path("kept.nc")), whole(w.path("whole.nc"));
    for (int code : kDailyCodes)
      EXPECT_EQ(kept.values<float>(label(code), 365 * 2 * 2),
                whole.values<float>(label(code), 365 * 2 * 2))
          << keep << " " << code;
    for (const char* id : {"r1", "r2"}) {
      const fs::path dir = w.dir() / "out" / id;
      if (std::string(keep) == "none") {
        EXPECT_FALSE(fs::exists(dir)) << id;
      } else {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"run_out.rst"}) << id;
      }
    }
    EXPECT_TRUE(fs::exists(w.dir() / "out/status.csv"));
    EXPECT_EQ(w.read("out/annual.csv"), w.read("whole/annual.csv"));
  }
}

}  // namespace
