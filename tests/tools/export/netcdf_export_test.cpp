#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "pindor.h"
#include "pindor_output_attributes.h"
#include "pindor_version.h"
#include "run_outputs.h"
#include "test_support.h"

using pindor_export::kOutputKinds;
using pindor_export::output_series;
using pindor_export::run_setup;
using pindor_export::station;
using pindor_test::TempDir;

namespace {

output_series monthly(bool spinup) {
  output_series s;
  s.info = &kOutputKinds[1];
  s.codes = {509, 20, 20};
  s.names = {"proj_lai", "soilwater", "soilwater_2"};
  s.years = 2;
  s.spinup = spinup;
  s.first_year = spinup ? 0 : 1925;
  s.time_origin_year = spinup ? 1 : 1925;
  for (int r = 0; r < 24; r++)
    for (int i = 0; i < 3; i++) s.values.push_back(static_cast<float>(r) + 0.1f * i);
  return s;
}

run_setup site() {
  run_setup run;
  run.init_name = "sites/run.ini";
  run.sitec.lat = 36.0133;
  run.sitec.elev = 279.0;
  return run;
}

// The site with all that a met file can tell of it.
station oak_ridge() {
  station st;
  st.lat = 36.0133;
  st.elev = 279.0;
  st.lon = -84.2625;
  st.name = "Oak Ridge, Tennessee, USA";
  st.description = "Oak Ridge, Tennessee, USA (lat 36.0133 lon -84.2625), years 2000-2010";
  return st;
}

// A NetCDF file open for reading, closed at the end of the test.
struct NcFile {
  int id = -1;
  explicit NcFile(const std::string& path) {
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
  }
  ~NcFile() {
    if (id >= 0)
      nc_close(id);
  }
  int var(const char* name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id, name, &v), NC_NOERR) << name;
    return v;
  }
  bool has(const char* name) const {
    int v = -1;
    return nc_inq_varid(id, name, &v) == NC_NOERR;
  }
  std::string text(int var, const char* att) const {
    std::size_t len = 0;
    if (nc_inq_attlen(id, var, att, &len) != NC_NOERR)
      return "<none>";
    std::string s(len, '\0');
    nc_get_att_text(id, var, att, s.data());
    return s;
  }
  double number(int var, const char* att) const {
    double d = -1;
    EXPECT_EQ(nc_get_att_double(id, var, att, &d), NC_NOERR) << att;
    return d;
  }
  template <class T>
  std::vector<T> values(const char* name, std::size_t n) const {
    std::vector<T> v(n);
    if constexpr (std::is_same_v<T, float>)
      EXPECT_EQ(nc_get_var_float(id, var(name), v.data()), NC_NOERR);
    else if constexpr (std::is_same_v<T, int>)
      EXPECT_EQ(nc_get_var_int(id, var(name), v.data()), NC_NOERR);
    else
      EXPECT_EQ(nc_get_var_double(id, var(name), v.data()), NC_NOERR);
    return v;
  }
};

}  // namespace

TEST(NetcdfExport, VariablesCarryTheirTableEntryAndValues) {
  TempDir dir;
  const std::string path = (dir.path() / "run.monavgout.nc").string();
  const output_series s = monthly(false);
  ASSERT_EQ(pindor_export::write_netcdf(s, site(), oak_ridge(), "made by a test", path), 0);
  NcFile nc(path);
  int ndims = 0, nvars = 0, format = -1;
  ASSERT_EQ(nc_inq(nc.id, &ndims, &nvars, nullptr, nullptr), NC_NOERR);
  // time, time_bnds, lat, lon, alt, station_name, year, month and the codes
  EXPECT_EQ(nvars, 8 + 3);
  ASSERT_EQ(nc_inq_format(nc.id, &format), NC_NOERR);
  EXPECT_EQ(format, NC_FORMAT_NETCDF4_CLASSIC);
  int time_dim = -1;
  std::size_t nrec = 0;
  ASSERT_EQ(nc_inq_dimid(nc.id, "time", &time_dim), NC_NOERR);
  ASSERT_EQ(nc_inq_dimlen(nc.id, time_dim, &nrec), NC_NOERR);
  EXPECT_EQ(nrec, 24u);

  for (std::size_t i = 0; i < s.codes.size(); i++) {
    const output_attributes a =
        *output_var_attributes(s.codes[i], output_file_kind::monthly_average);
    const int var = nc.var(s.names[i].c_str());
    EXPECT_EQ(nc.text(var, "units"), a.units);
    EXPECT_EQ(nc.text(var, "standard_name"), a.standard_name);
    EXPECT_EQ(nc.text(var, "long_name"), a.long_name);
    EXPECT_EQ(nc.text(var, "cell_methods"), "time: mean");
    EXPECT_EQ(nc.text(var, "comment"), "<none>");
    // year and month are auxiliary coordinates, as the site's are.
    EXPECT_EQ(nc.text(var, "coordinates"), "year month lat lon alt station_name");
    int shuffle = 0, deflate = 0, level = 0;
    ASSERT_EQ(nc_inq_var_deflate(nc.id, var, &shuffle, &deflate, &level), NC_NOERR);
    EXPECT_EQ(deflate, 1);
    int code = -1;
    EXPECT_EQ(nc_get_att_int(nc.id, var, "pindor_code", &code), NC_NOERR);
    EXPECT_EQ(code, s.codes[i]);
    const std::vector<float> got = nc.values<float>(s.names[i].c_str(), 24);
    for (int r = 0; r < 24; r++) EXPECT_EQ(got[r], s.values[r * 3 + i]) << s.names[i] << r;
  }
  EXPECT_EQ(nc.values<int>("year", 24)[11], 1925);
  EXPECT_EQ(nc.values<int>("year", 24)[12], 1926);
  EXPECT_EQ(nc.values<int>("month", 24)[13], 2);
}

TEST(NetcdfExport, TimeAxisAndGlobalAttributes) {
  TempDir dir;
  const std::string path = (dir.path() / "run.monavgout.nc").string();
  ASSERT_EQ(
      pindor_export::write_netcdf(monthly(false), site(), oak_ridge(), "made by a test", path), 0);
  NcFile nc(path);
  const int time = nc.var("time");
  EXPECT_EQ(nc.text(time, "units"), "days since 1925-01-01 00:00:00");
  EXPECT_EQ(nc.text(time, "calendar"), "noleap");
  EXPECT_EQ(nc.text(time, "axis"), "T");
  EXPECT_EQ(nc.text(time, "long_name"), "time");
  EXPECT_EQ(nc.text(time, "bounds"), "time_bnds");
  EXPECT_EQ(nc.text(time, "comment"), "<none>");
  const std::vector<double> t = nc.values<double>("time", 24);
  EXPECT_EQ(t[0], 15.5);
  EXPECT_EQ(t[1], 45.0);
  EXPECT_EQ(t[23], 714.5);
  const std::vector<double> b = nc.values<double>("time_bnds", 48);
  EXPECT_EQ(b[2], 31.0);
  EXPECT_EQ(b[3], 59.0);
  EXPECT_EQ(b[47], 730.0);

  struct {
    const char* name;
    std::string value;
  } texts[] = {{"title", "Pindor monthly averages of the daily output"},
               {"source", "Pindor " PINDOR_VERSION},
               {"pindor_version", pindor::project_version()},
               {"model_version", pindor::model_version()},
               {"init_file", "sites/run.ini"},
               {"Conventions", "CF-1.8"},
               {"history", "made by a test"},
               {"featureType", "timeSeries"},
               {"site", oak_ridge().description},
               {"site_latitude_units", "degrees_north"},
               {"site_elevation_units", "m"}};
  for (const auto& a : texts) EXPECT_EQ(nc.text(NC_GLOBAL, a.name), a.value) << a.name;
  EXPECT_EQ(nc.number(NC_GLOBAL, "site_latitude"), 36.0133);
  EXPECT_EQ(nc.number(NC_GLOBAL, "site_elevation"), 279.0);
}

// A spinup has no calendar years: the axis starts at year 1 and says so.
TEST(NetcdfExport, SpinupAxisStartsAtYearOneAndSaysSo) {
  TempDir dir;
  const std::string path = (dir.path() / "spin.monavgout.nc").string();
  ASSERT_EQ(pindor_export::write_netcdf(monthly(true), site(), oak_ridge(), "h", path), 0);
  NcFile nc(path);
  const int time = nc.var("time");
  EXPECT_EQ(nc.text(time, "units"), "days since 0001-01-01 00:00:00");
  EXPECT_EQ(nc.text(time, "comment"),
            "spinup run: its years count 0, 1, 2, ... through the whole spinup and carry no "
            "calendar date; spinup year 0 starts at 0001-01-01 of this axis");
  EXPECT_EQ(nc.values<int>("year", 24)[0], 0);
  EXPECT_EQ(nc.values<int>("year", 24)[23], 1);
}

TEST(NetcdfExport, AFileThatCannotBeCreatedFails) {
  TempDir dir;
  const std::string path = (dir.path() / "no" / "r.nc").string();
  testing::internal::CaptureStdout();
  EXPECT_EQ(pindor_export::write_netcdf(monthly(false), site(), oak_ridge(), "h", path), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error writing " + path + ": No such file or directory\n");
}

// The station is a point: scalar lat, lon and alt, which CDO reads as a grid
// of one point, and its name as the id of the time series.
TEST(NetcdfExport, TheStationIsAPointWithItsName) {
  TempDir dir;
  const std::string path = (dir.path() / "run.monavgout.nc").string();
  ASSERT_EQ(pindor_export::write_netcdf(monthly(false), site(), oak_ridge(), "h", path), 0);
  NcFile nc(path);
  struct {
    const char* name;
    double value;
    const char* units;
    const char* standard_name;
  } coordinates[] = {{"lat", 36.0133, "degrees_north", "latitude"},
                     {"lon", -84.2625, "degrees_east", "longitude"},
                     {"alt", 279.0, "m", "altitude"}};
  for (const auto& c : coordinates) {
    const int var = nc.var(c.name);
    int ndims = -1;
    ASSERT_EQ(nc_inq_varndims(nc.id, var, &ndims), NC_NOERR);
    EXPECT_EQ(ndims, 0) << c.name;
    EXPECT_EQ(nc.values<double>(c.name, 1)[0], c.value) << c.name;
    EXPECT_EQ(nc.text(var, "units"), c.units) << c.name;
    EXPECT_EQ(nc.text(var, "standard_name"), c.standard_name) << c.name;
  }
  const int name = nc.var("station_name");
  EXPECT_EQ(nc.text(name, "cf_role"), "timeseries_id");
  std::string text(oak_ridge().name.size(), '?');
  ASSERT_EQ(nc_get_var_text(nc.id, name, text.data()), NC_NOERR);
  EXPECT_EQ(text, oak_ridge().name);
  // year and month sit at the station too, so that every variable has one grid.
  EXPECT_EQ(nc.text(nc.var("year"), "coordinates"), "lat lon alt station_name");
  EXPECT_EQ(nc.text(nc.var("month"), "coordinates"), "lat lon alt station_name");
}

// Without a longitude the file has no lon and is no station time series;
// without a site name it has no station_name.
TEST(NetcdfExport, AnUnknownLongitudeOrNameIsLeftOut) {
  TempDir dir;
  const std::string path = (dir.path() / "run.monavgout.nc").string();
  station st;
  st.lat = 36.0133;
  st.elev = 279.0;
  ASSERT_EQ(pindor_export::write_netcdf(monthly(false), site(), st, "h", path), 0);
  NcFile nc(path);
  EXPECT_FALSE(nc.has("lon"));
  EXPECT_FALSE(nc.has("station_name"));
  EXPECT_EQ(nc.values<double>("lat", 1)[0], 36.0133);
  EXPECT_EQ(nc.text(nc.var("proj_lai"), "coordinates"), "year month lat alt");
  EXPECT_EQ(nc.text(NC_GLOBAL, "featureType"), "<none>");
  EXPECT_EQ(nc.text(NC_GLOBAL, "site"), "<none>");
}
