// The reading of CF NetCDF weather: the quantities found by standard_name,
// their units converted by UDUNITS-2, the time axes of every file put on one
// day count, and a site's days read from the cell or station it lies in.
#include "met_netcdf.h"

#include <netcdf.h>
#include <udunits2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>

#include "met_rows.h"
#include "pindor_files.h"

namespace pindor_met {

namespace {

constexpr double kEarthRadius = 6371.0;  // km, mean radius
constexpr double kSecondsPerDay = 86400.0;

// The quantities of a day, and how each is named in messages.
enum quantity : int { q_tmax, q_tmin, q_prcp, q_sw, q_vp, q_tdew, q_q, q_pres, q_count };

// Indexed by quantity, so the entries must stay in the order of the enum; two of them are joined
// from adjacent string literals and still count as one entry each.
constexpr std::array<const char*, q_count> kQuantityNames = {
    "daily maximum air temperature (air_temperature, cell_methods time: maximum)",
    "daily minimum air temperature (air_temperature, cell_methods time: minimum)",
    "precipitation (precipitation_amount, precipitation_flux, "
    "lwe_thickness_of_precipitation_amount or lwe_precipitation_rate)",
    "shortwave radiation (surface_downwelling_shortwave_flux_in_air or "
    "integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air)",
    "vapour pressure (water_vapor_partial_pressure_in_air)",
    "dew-point temperature (dew_point_temperature)",
    "specific humidity (specific_humidity)",
    "air pressure (surface_air_pressure or air_pressure)",
};

// Also indexed by quantity and in the same order; these are the names used in the messages about a
// single day.
constexpr std::array<const char*, q_count> kShortNames = {"tmax", "tmin", "prcp", "shortwave",
                                                          "vp",   "tdew", "q",    "pressure"};

// A standard name, the quantity it gives, and the units it is read in: the
// first of the targets its unit converts to, with the factor applied after.
struct reading {
  // A null target ends the list of readings of an entry.
  const char* target;
  // Applied after the unit conversion: 1 kg m-2 of water is 1 mm deep, so 0.1 gives cm, and a mean
  // of 200 W m-2 times 86400 gives 17280000 J m-2 for the day.
  double factor;  // to the converter's units: degC, cm, J m-2 d-1, Pa, 1
};

struct standard_entry {
  const char* standard_name;
  quantity q;
  // Searched for as a substring of the variable's cell_methods; an empty string is found in any
  // text, so it accepts every method.
  const char* cell_method;  // "" when any
  std::array<reading, 2> readings;
};

// The units of one quantity must agree after the factor, whichever row supplied it, because
// read_site mixes the rows freely. An air_temperature whose cell_methods name neither maximum nor
// minimum matches no row and is passed over.
constexpr standard_entry kStandardNames[] = {
    {"air_temperature", q_tmax, "time: maximum", {{{"degC", 1.0}, {nullptr, 0.0}}}},
    {"air_temperature", q_tmin, "time: minimum", {{{"degC", 1.0}, {nullptr, 0.0}}}},
    {"precipitation_amount", q_prcp, "", {{{"kg m-2", 0.1}, {nullptr, 0.0}}}},
    {"precipitation_flux", q_prcp, "", {{{"kg m-2 d-1", 0.1}, {nullptr, 0.0}}}},
    {"lwe_thickness_of_precipitation_amount", q_prcp, "", {{{"mm", 0.1}, {nullptr, 0.0}}}},
    {"lwe_precipitation_rate", q_prcp, "", {{{"mm d-1", 0.1}, {nullptr, 0.0}}}},
    {"surface_downwelling_shortwave_flux_in_air",
     q_sw,
     "",
     {{{"W m-2", kSecondsPerDay}, {nullptr, 0.0}}}},
    {"integral_wrt_time_of_surface_downwelling_shortwave_flux_in_air",
     q_sw,
     "",
     {{{"J m-2", 1.0}, {nullptr, 0.0}}}},
    {"water_vapor_partial_pressure_in_air", q_vp, "", {{{"Pa", 1.0}, {nullptr, 0.0}}}},
    {"dew_point_temperature", q_tdew, "", {{{"degC", 1.0}, {nullptr, 0.0}}}},
    {"specific_humidity", q_q, "", {{{"1", 1.0}, {nullptr, 0.0}}}},
    {"surface_air_pressure", q_pres, "", {{{"Pa", 1.0}, {nullptr, 0.0}}}},
    {"air_pressure", q_pres, "", {{{"Pa", 1.0}, {nullptr, 0.0}}}},
};

std::string four_decimals(double v) {
  // Room for the largest double: 309 digits before the point, a sign, the point and four decimals
  // come to 315 characters.
  char s[400];
  std::snprintf(s, sizeof s, "%.4f", v);
  return s;
}

std::string nc_why(int status) {
  return nc_strerror(status);
}

// A text attribute of a variable, or "" when it has none.
std::string text_attribute(int ncid, int varid, const char* name) {
  nc_type type = NC_NAT;
  size_t length = 0;
  // Only character attributes are taken; one of another type, a numeric one for instance, reads as
  // absent.
  if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR || type != NC_CHAR)
    return "";
  // The attribute's length is stored without a promise of a terminating null, so the string is
  // sized from it; nulls that a writer did store at the end are stripped below, before the blanks.
  std::string value(length, '\0');
  if (nc_get_att_text(ncid, varid, name, value.data()) != NC_NOERR)
    return "";
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return std::string(trim(value));
}

std::optional<double> number_attribute(int ncid, int varid, const char* name) {
  nc_type type = NC_NAT;
  size_t length = 0;
  // The length must be 1 because nc_get_att_double writes every element of the attribute, and v
  // has room for one.
  if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR || length != 1 || type == NC_CHAR ||
      type == NC_STRING)
    return std::nullopt;
  double v = 0.0;
  if (nc_get_att_double(ncid, varid, name, &v) != NC_NOERR)
    return std::nullopt;
  return v;
}

// The value of a variable's unwritten elements: its _FillValue, or the
// default fill of its type.
std::optional<double> fill_value(int ncid, int varid) {
  // A fill value given by the file takes precedence over the default of the type.
  if (const std::optional<double> given = number_attribute(ncid, varid, "_FillValue"))
    return given;
  nc_type type = NC_NAT;
  nc_inq_vartype(ncid, varid, &type);
  switch (type) {
    case NC_FLOAT:
      return static_cast<double>(NC_FILL_FLOAT);
    case NC_DOUBLE:
      return NC_FILL_DOUBLE;
    case NC_SHORT:
      return NC_FILL_SHORT;
    case NC_INT:
      return NC_FILL_INT;
    case NC_BYTE:
      return NC_FILL_BYTE;
    default:
      // For other types there is no fill value, and read_series then compares against
      // missing_value alone.
      return std::nullopt;
  }
}

// Days from 1 January of year 1 of the proleptic Gregorian calendar, or of a
// calendar of 365-day years.
long day_number(int year, int yday, calendar cal) {
  // Counts the whole years before this one, so 1 January of year 1 is day 0. For 1 January 2000, y
  // is 1999: 729635 days and 499 - 19 + 4 leap days give 730119, or 729635 in the 365-day
  // calendar.
  const long y = year - 1;
  if (cal == calendar::noleap)
    return y * 365 + (yday - 1);
  return y * 365 + y / 4 - y / 100 + y / 400 + (yday - 1);
}

void year_and_day(long n, calendar cal, int& year, int& yday) {
  // The inverse of day_number. Dividing by 366 gives a start at or below the right year, and the
  // loops close the gap: 730119 / 366 is 1994, so the search starts at 1995 and steps up five
  // times to 2000.
  year = static_cast<int>(n / 366) + 1;
  while (day_number(year + 1, 1, cal) <= n) year++;
  while (day_number(year, 1, cal) > n) year--;
  yday = static_cast<int>(n - day_number(year, 1, cal)) + 1;
}

// The month must be 1 to 12, as it indexes the table; read_time checks this before it calls.
int month_day_to_yday(int year, int month, int day, calendar cal) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // The leap day shifts the dates from March on: 1 March 2004 is 59 + 1 + 1 = 61 in the Gregorian
  // calendar and 60 in the 365-day one.
  const bool leap = cal == calendar::gregorian && leap_year(year) && month > 2;
  return kBefore[month - 1] + day + (leap ? 1 : 0);
}

double great_circle_km(double lat1, double lon1, double lat2, double lon2) {
  constexpr double rad = std::numbers::pi / 180.0;
  const double dlat = (lat2 - lat1) * rad, dlon = (lon2 - lon1) * rad;
  // The haversine form, which keeps its precision at the short distances between a site and its
  // cell. One degree of latitude comes to about 111.19 km.
  const double a =
      std::sin(dlat / 2) * std::sin(dlat / 2) +
      std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Rounding can lift the root just above 1 for opposite points of the globe, where asin would
  // return NaN.
  return 2.0 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// A longitude difference in -180 to 180 degrees.
double lon_difference(double a, double b) {
  // Makes axes of 0 to 360 and of -180 to 180 degrees comparable: 10 against 350 is
  // remainder(-340, 360) = 20, and -10 against 350 is 0.
  return std::remainder(a - b, 360.0);
}

// "day 45 of 2003", as the messages name a day.
std::string day_name(long n, calendar cal) {
  int year = 0, yday = 0;
  year_and_day(n, cal, year, yday);
  return std::to_string(year) + " day " + std::to_string(yday);
}

}  // namespace

// One variable of a file that gives a quantity.
struct weather_variable {
  // An index into files_ and not a pointer, since files_ grows while the files are opened.
  size_t file = 0;
  int varid = 0;
  std::string name;
  quantity q = q_tmax;
  std::vector<int> dim_role;  // per dimension: 0 time, 1 lat or station, 2 lon, -1 of length 1
  // Applied to the raw value before the unit conversion; 1 and 0 mean that the variable is not
  // packed.
  double scale = 1.0, offset = 0.0;  // of a packed variable
  // Both are in the packed form of the file and must be compared before scale and offset are
  // applied.
  std::optional<double> fill, missing;
  // Shared by the copies of this struct and freed once, by the destructor of netcdf_weather for
  // the elements of vars_.
  cv_converter* converter = nullptr;
  double factor = 1.0;
  std::string unit;  // as the file gives it
};

struct weather_file_info {
  std::string name;
  // Stays -1 while the file is not open, which tells the destructor that there is nothing to
  // close.
  int ncid = -1;
  // Strictly increasing, as read_time enforces; the binary search in check_record relies on it.
  std::vector<long> days;  // day number of each time step
  // For station files lon_dim is -1 and lat_dim is the station dimension.
  int time_dim = -1, lat_dim = -1, lon_dim = -1;
  // The variable of surface_altitude, or -1; elev_roles uses the same codes as dim_role.
  int elev_var = -1;
  std::vector<int> elev_roles;
  cv_converter* elev_converter = nullptr;
};

// Owns the unit system, the open files and the converters. Call open once, and read_site for as
// many sites as needed after it has succeeded; open numbers its files from 0, so a second call
// would address the entries of the first. Methods returning int give 0 on success and 1 on failure
// with the error text set.
class netcdf_weather {
 public:
  netcdf_weather() {
    // Keeps UDUNITS from printing its own messages, as a unit that fails to parse is reported
    // through the error text. The handler is set for the whole process.
    ut_set_error_message_handler(ut_ignore);
    // A null path makes UDUNITS look for its database itself. A failure leaves units_ null, which
    // open reports, since a constructor has no return value for it.
    units_ = ut_read_xml(nullptr);
  }
  ~netcdf_weather() {
    // The converters and files go first and the unit system last. This also cleans up after an
    // open that failed halfway.
    for (weather_variable& v : vars_) cv_free(v.converter);
    for (weather_file_info& f : files_) {
      cv_free(f.elev_converter);
      if (f.ncid >= 0)
        nc_close(f.ncid);
    }
    ut_free_system(units_);
  }
  // A copy would close the same files and free the same converters a second time.
  netcdf_weather(const netcdf_weather&) = delete;
  netcdf_weather& operator=(const netcdf_weather&) = delete;

  int open(const std::vector<std::string>& files, double max_station_km, std::string& error);
  int read_site(const weather_site& site, const year_range& years, met_source& src,
                weather_cell& cell, std::string& error);

 private:
  // A converter from a unit to a target, or nullptr when it does not convert.
  cv_converter* converter(const std::string& from, const char* to) const;
  int open_file(size_t index, std::string& error);
  int read_axes(weather_file_info& f, std::string& error);
  int read_time(weather_file_info& f, int time_var, std::string& error);
  int read_variables(size_t index, std::string& error);
  int check_record(std::string& error);
  int locate(const weather_site& site, weather_cell& cell, size_t& y, size_t& x,
             std::string& error) const;
  int read_series(const weather_variable& v, size_t y, size_t x, std::vector<double>& out,
                  std::string& error) const;
  std::optional<double> elevation(size_t y, size_t x) const;

  ut_system* units_ = nullptr;
  std::vector<weather_file_info> files_;
  std::vector<weather_variable> vars_;
  // Set by the first file, and the later files must agree; it decides whether y is a station or a
  // latitude index.
  bool stations_ = false;
  // In the station form both have one entry per station and are read with the same index; in the
  // grid form their lengths are independent.
  std::vector<double> lat_, lon_;  // the grid's axes, or the stations' positions
  calendar cal_ = calendar::noleap;
  std::string cal_file_;  // the file whose calendar is taken
  // Limits the distance to a station; a grid uses its own spacing instead.
  double max_station_km_ = 0.0;
  quantity humidity_ = q_vp;  // the form of humidity read
  std::string described_;     // the files, for the header
};

cv_converter* netcdf_weather::converter(const std::string& from, const char* to) const {
  // The file's text may hold UTF-8 such as a degree sign, while the targets are plain ASCII from
  // this code. A unit that does not parse gives null and so no converter.
  ut_unit* a = ut_parse(units_, std::string(trim(from)).c_str(), UT_UTF8);
  ut_unit* b = ut_parse(units_, to, UT_ASCII);
  cv_converter* c = nullptr;
  if (a && b && ut_are_convertible(a, b))
    c = ut_get_converter(a, b);
  // The converter does not depend on the two units once it is made; the caller has to free it with
  // cv_free.
  ut_free(a);
  ut_free(b);
  return c;
}

int netcdf_weather::open(const std::vector<std::string>& files, double max_station_km,
                         std::string& error) {
  if (!units_) {
    error = "cannot read the UDUNITS-2 unit database (set UDUNITS2_XML_PATH to udunits2.xml)";
    return 1;
  }
  max_station_km_ = max_station_km;
  for (size_t i = 0; i < files.size(); i++) {
    // The entry is added before the file is opened, so that the destructor finds the handle even
    // when a later step fails.
    files_.push_back(weather_file_info{});
    files_.back().name = files[i];
    if (open_file(i, error))
      return 1;
  }
  // At least one file must be given, as files[0] is read here. Three files read as the first name
  // and "2 more".
  described_ = files.size() == 1 ? files[0]
                                 : files[0] + " and " + std::to_string(files.size() - 1) + " more";
  // Runs after every file is read, because the quantities may be spread over several files.
  return check_record(error);
}

int netcdf_weather::open_file(size_t index, std::string& error) {
  weather_file_info& f = files_[index];
  // A binary input: any size, but a regular file (nc_open of a FIFO blocks).
  if (const std::string why = pindor::input_file_problem(f.name, UINTMAX_MAX); !why.empty()) {
    f.ncid = -1;
    error = "cannot read " + f.name + ": " + why;
    return 1;
  }
  const int status = nc_open(f.name.c_str(), NC_NOWRITE, &f.ncid);
  if (status != NC_NOERR) {
    // Whatever a failed nc_open left here is not a handle to close.
    f.ncid = -1;
    error = "cannot read " + f.name + ": " + nc_why(status);
    return 1;
  }
  // The order matters: read_variables needs the dimensions and the station or grid form that
  // read_axes finds, and it is skipped when read_axes fails.
  return read_axes(f, error) || read_variables(index, error);
}

// The latitude, longitude and time coordinates of a file: one-dimensional
// latitude and longitude on dimensions of their own (a grid) or on one
// dimension (stations), and the time.
int netcdf_weather::read_axes(weather_file_info& f, std::string& error) {
  int nvars = 0;
  nc_inq_nvars(f.ncid, &nvars);
  int lat_var = -1, lon_var = -1, time_var = -1;
  for (int v = 0; v < nvars; v++) {
    const std::string sn = text_attribute(f.ncid, v, "standard_name");
    const std::string units = lower(text_attribute(f.ncid, v, "units"));
    const std::string axis = text_attribute(f.ncid, v, "axis");
    // The units identify a coordinate only when it has no standard_name. In each of the three
    // cases the first variable that matches is kept.
    if (sn == "latitude" || (sn.empty() && (units == "degrees_north" || units == "degree_north")))
      lat_var = lat_var < 0 ? v : lat_var;
    else if (sn == "longitude" ||
             (sn.empty() && (units == "degrees_east" || units == "degree_east")))
      lon_var = lon_var < 0 ? v : lon_var;
    else if (sn == "time" || axis == "T")
      time_var = time_var < 0 ? v : time_var;
  }
  if (lat_var < 0 || lon_var < 0 || time_var < 0) {
    error = f.name + ": no " +
            std::string(lat_var < 0   ? "latitude (standard_name latitude)"
                        : lon_var < 0 ? "longitude (standard_name longitude)"
                                      : "time (standard_name time)") +
            " coordinate";
    return 1;
  }
  int lat_nd = 0, lon_nd = 0, time_nd = 0;
  nc_inq_varndims(f.ncid, lat_var, &lat_nd);
  nc_inq_varndims(f.ncid, lon_var, &lon_nd);
  nc_inq_varndims(f.ncid, time_var, &time_nd);
  if (lat_nd != 1 || lon_nd != 1 || time_nd != 1) {
    error = f.name + ": latitude, longitude and time must be one-dimensional coordinates (a " +
            "curvilinear grid is not read)";
    return 1;
  }
  nc_inq_vardimid(f.ncid, lat_var, &f.lat_dim);
  nc_inq_vardimid(f.ncid, lon_var, &f.lon_dim);
  nc_inq_vardimid(f.ncid, time_var, &f.time_dim);
  // Latitude and longitude on one shared dimension list the positions of stations; on two
  // dimensions they span a grid.
  const bool stations = f.lat_dim == f.lon_dim;
  if (stations)
    f.lon_dim = -1;
  size_t nlat = 0, nlon = 0;
  nc_inq_dimlen(f.ncid, f.lat_dim, &nlat);
  // In the station form the longitudes have the length of the station dimension, as lon_dim has
  // just been set to -1.
  nc_inq_dimlen(f.ncid, stations ? f.lat_dim : f.lon_dim, &nlon);
  std::vector<double> lat(nlat), lon(nlon);
  // The lengths are checked first, since later code takes the smallest and largest of the axes and
  // an element at index 0.
  if (nlat == 0 || nlon == 0 || nc_get_var_double(f.ncid, lat_var, lat.data()) != NC_NOERR ||
      nc_get_var_double(f.ncid, lon_var, lon.data()) != NC_NOERR) {
    error = f.name + ": cannot read its latitude and longitude";
    return 1;
  }
  for (double v : lat)
    if (!std::isfinite(v) || v < -90.0 || v > 90.0) {
      error = f.name + ": latitude " + four_decimals(v) + " is not a latitude (-90 to 90)";
      return 1;
    }
  // The range admits both common conventions, 0 to 360 and -180 to 180; lon_difference settles the
  // rest.
  for (double v : lon)
    if (!std::isfinite(v) || v < -360.0 || v > 360.0) {
      error = f.name + ": longitude " + four_decimals(v) + " is not a longitude";
      return 1;
    }
  // The first file sets the positions for the record. Later files must match them exactly, since
  // one pair of indices found by locate is used to read every file.
  if (&f == &files_.front()) {
    stations_ = stations;
    lat_ = lat;
    lon_ = lon;
  } else if (stations != stations_ || lat != lat_ || lon != lon_) {
    error = f.name + ": its " + (stations ? "stations" : "grid") + " differ from those of " +
            files_.front().name + " (the files of one record share their grid)";
    return 1;
  }
  return read_time(f, time_var, error);
}

// The time coordinate as day numbers: "<unit> since <date>" in the file's
// calendar, each step the day its value falls in.
int netcdf_weather::read_time(weather_file_info& f, int time_var, std::string& error) {
  const std::string units = text_attribute(f.ncid, time_var, "units");
  const std::string cal_name = lower(text_attribute(f.ncid, time_var, "calendar"));
  // A time coordinate without a calendar attribute is taken as Gregorian.
  calendar cal = calendar::gregorian;
  if (cal_name == "noleap" || cal_name == "365_day")
    cal = calendar::noleap;
  else if (!cal_name.empty() && cal_name != "standard" && cal_name != "gregorian" &&
           cal_name != "proleptic_gregorian") {
    error = f.name + ": calendar " + cal_name +
            " is not read (standard, gregorian, proleptic_gregorian, noleap or 365_day)";
    return 1;
  }
  // One day count serves the whole record, so day numbers of different files can be compared only
  // when their calendars agree.
  if (&f == &files_.front()) {
    cal_ = cal;
    cal_file_ = f.name;
  } else if (cal != cal_) {
    error = f.name + ": its calendar differs from that of " + cal_file_;
    return 1;
  }
  const size_t since = units.find(" since ");
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
  cv_converter* to_days =
      since == std::string::npos ? nullptr : converter(units.substr(0, since), "day");
  // Skips the seven characters of " since ".
  const std::string date = since == std::string::npos ? "" : units.substr(since + 7);
  // The blank or T between date and time is read but not counted, so a date alone gives 3 fields
  // and one with a full time gives 6. Time fields that are absent stay 0.
  const int fields = std::sscanf(date.c_str(), "%d-%d-%d%*[ T]%d:%d:%lf", &year, &month, &day,
                                 &hour, &minute, &second);
  if (!to_days || fields < 3 || month < 1 || month > 12 || day < 1 || day > 31 || year < 1) {
    cv_free(to_days);
    error = f.name + ": time units '" + units +
            "': expected '<days, hours or seconds> since YYYY-MM-DD [hh:mm:ss]'";
    return 1;
  }
  // The reference time as a day number with a fraction; a start at 12:00 adds 0.5.
  const double start =
      static_cast<double>(day_number(year, month_day_to_yday(year, month, day, cal), cal)) +
      (hour + minute / 60.0 + second / 3600.0) / 24.0;
  size_t n = 0;
  nc_inq_dimlen(f.ncid, f.time_dim, &n);
  std::vector<double> t(n);
  if (n > 0 && nc_get_var_double(f.ncid, time_var, t.data()) != NC_NOERR) {
    cv_free(to_days);
    error = f.name + ": cannot read its time coordinate";
    return 1;
  }
  f.days.resize(n);
  for (size_t i = 0; i < n; i++) {
    // For "hours since 2000-01-01" the value 36 becomes 1.5 days, so d is 730120.5 and the step
    // falls on day 730120, 2 January.
    const double d = start + cv_convert_double(to_days, t[i]);
    // The upper bound, somewhat beyond the year 10900, keeps the conversion to long and the int
    // years of year_and_day in range.
    if (!std::isfinite(t[i]) || d < 0.0 || d > 4e6) {
      cv_free(to_days);
      error = f.name + ": time step " + std::to_string(i + 1) + " is not a date";
      return 1;
    }
    // A whole-day value stays on its day despite rounding in the unit's factor.
    f.days[i] = static_cast<long>(std::floor(d + 1e-6));
    // Two steps on one day are refused too, so subdaily data stop here and each day number occurs
    // once in a file.
    if (i > 0 && f.days[i] <= f.days[i - 1]) {
      cv_free(to_days);
      error = f.name + ": time step " + std::to_string(i + 1) + " (" + day_name(f.days[i], cal) +
              ") does not follow " + day_name(f.days[i - 1], cal) +
              " (one value a day, in order, is read)";
      return 1;
    }
  }
  cv_free(to_days);
  return 0;
}

// The variables of a file that give a quantity, with their units' converters.
int netcdf_weather::read_variables(size_t index, std::string& error) {
  weather_file_info& f = files_[index];
  int nvars = 0;
  nc_inq_nvars(f.ncid, &nvars);
  // The name of the variable that gave each quantity in this file, empty while none has; the same
  // quantity in different files is left to check_record.
  std::array<std::string, q_count> seen;
  for (int v = 0; v < nvars; v++) {
    const std::string sn = text_attribute(f.ncid, v, "standard_name");
    const std::string methods = text_attribute(f.ncid, v, "cell_methods");
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_varname(f.ncid, v, name);
    int nd = 0;
    nc_inq_varndims(f.ncid, v, &nd);
    std::vector<int> dims(static_cast<size_t>(nd));
    nc_inq_vardimid(f.ncid, v, dims.data());
    // The roles of its dimensions; a variable without time is not a series.
    std::vector<int> roles;
    // With stations one dimension gives both coordinates, so x counts as found from the start.
    bool time = false, y = false, x = stations_, other = false;
    for (int d : dims) {
      size_t len = 0;
      nc_inq_dimlen(f.ncid, d, &len);
      // The three known dimensions are tested before the length, so a time axis with a single step
      // still has the role of time and not of a dimension of length 1.
      if (d == f.time_dim && !time)
        roles.push_back(0), time = true;
      else if (d == f.lat_dim && !y)
        roles.push_back(1), y = true;
      else if (d == f.lon_dim && !stations_ && !x)
        roles.push_back(2), x = true;
      else if (len == 1)
        roles.push_back(-1);
      else
        other = true;
    }
    // The altitude is constant in time, so it is taken before the check that demands a time
    // dimension. Units that do not convert to metres leave a null converter, and elevation passes
    // the file over.
    if (sn == "surface_altitude" && !time && y && x && !other) {
      f.elev_var = v;
      f.elev_roles = roles;
      f.elev_converter = converter(text_attribute(f.ncid, v, "units"), "m");
      continue;
    }
    const standard_entry* entry = nullptr;
    // Both the name and the cell method must fit, which is how one standard_name serves the
    // maximum and the minimum temperature.
    for (const standard_entry& e : kStandardNames)
      if (sn == e.standard_name && methods.find(e.cell_method) != std::string::npos)
        entry = &e;
    if (!entry)
      continue;
    // Reached only by variables that matched an entry; an unrelated variable of any shape has been
    // passed over above.
    if (!time || !y || !x || other) {
      error = f.name + ": " + name + " (" + sn + ") is not a daily series on the " +
              (stations_ ? "stations" : "grid") + " (its dimensions are time and " +
              (stations_ ? "station" : "latitude and longitude") + ")";
      return 1;
    }
    if (!seen[entry->q].empty()) {
      error = f.name + ": " + seen[entry->q] + " and " + name + " both give the " +
              kQuantityNames[entry->q];
      return 1;
    }
    seen[entry->q] = name;
    weather_variable w;
    w.file = index;
    w.varid = v;
    w.name = name;
    w.q = entry->q;
    w.dim_role = roles;
    w.unit = text_attribute(f.ncid, v, "units");
    w.scale = number_attribute(f.ncid, v, "scale_factor").value_or(1.0);
    w.offset = number_attribute(f.ncid, v, "add_offset").value_or(0.0);
    w.fill = fill_value(f.ncid, v);
    w.missing = number_attribute(f.ncid, v, "missing_value");
    // Stops at the first target that the unit converts to, so the factor kept belongs to the
    // converter kept.
    for (const reading& r : entry->readings) {
      if (!r.target || w.converter)
        break;
      w.converter = converter(w.unit, r.target);
      w.factor = r.factor;
    }
    if (!w.converter) {
      error = f.name + ": " + name + " (" + sn + "): units '" + w.unit + "' do not convert to " +
              entry->readings[0].target;
      return 1;
    }
    // The converter now belongs to the element of vars_; w itself frees nothing.
    vars_.push_back(w);
  }
  return 0;
}

// The quantities all present, and no day given twice for one.
int netcdf_weather::check_record(std::string& error) {
  std::array<bool, q_count> have{};
  for (const weather_variable& v : vars_) have[v.q] = true;
  // One form of humidity is used for the whole record: vapour pressure first, then dew point, then
  // specific humidity. A form given for just part of the days is not filled in from another.
  humidity_ = have[q_vp] ? q_vp : have[q_tdew] ? q_tdew : q_q;
  for (quantity q : {q_tmax, q_tmin, q_prcp, q_sw}) {
    if (!have[q]) {
      error = "no " + std::string(kQuantityNames[q]) + " in " + described_;
      return 1;
    }
  }
  if (!have[q_vp] && !have[q_tdew] && !have[q_q]) {
    error = "no humidity in " + described_ + ": " + kQuantityNames[q_vp] + ", " +
            kQuantityNames[q_tdew] + " or " + kQuantityNames[q_q] + " with the air pressure";
    return 1;
  }
  // Pressure is required for specific humidity alone; the other two forms lead to the vapour
  // pressure without it.
  if (humidity_ == q_q && !have[q_pres]) {
    error = "specific humidity without the " + std::string(kQuantityNames[q_pres]) + " in " +
            described_ + ": the vapour pressure needs both";
    return 1;
  }
  // Compares each pair of variables once. A quantity split over files by year passes, while a
  // single shared day is refused, as read_site could not tell which value to keep.
  for (size_t i = 0; i < vars_.size(); i++) {
    for (size_t j = 0; j < i; j++) {
      if (vars_[i].q != vars_[j].q)
        continue;
      const std::vector<long>& a = files_[vars_[i].file].days;
      const std::vector<long>& b = files_[vars_[j].file].days;
      for (long d : a) {
        if (std::binary_search(b.begin(), b.end(), d)) {
          error = files_[vars_[j].file].name + " and " + files_[vars_[i].file].name +
                  " both give " + kShortNames[vars_[i].q] + " for " + day_name(d, cal_);
          return 1;
        }
      }
    }
  }
  return 0;
}

int netcdf_weather::locate(const weather_site& site, weather_cell& cell, size_t& y, size_t& x,
                           std::string& error) const {
  const std::string at = "site " + site.id + " (lat " + four_decimals(site.lat) + " lon " +
                         four_decimals(site.lon) + ")";
  if (stations_) {
    double best = std::numeric_limits<double>::infinity();
    // With equal distances the first station wins, since a later one must be strictly nearer.
    for (size_t i = 0; i < lat_.size(); i++) {
      const double d = great_circle_km(site.lat, site.lon, lat_[i], lon_[i]);
      if (d < best)
        best = d, y = i;
    }
    // The station index is in y alone; no dimension has the longitude role in this form.
    x = 0;
    cell.lat = lat_[y];
    cell.lon = lon_[y];
    cell.distance = best;
    if (best > max_station_km_) {
      char s[64];
      std::snprintf(s, sizeof s, "%.1f km", best);
      char limit[64];
      std::snprintf(limit, sizeof limit, "%g km", max_station_km_);
      error = at + ": the nearest station (lat " + four_decimals(cell.lat) + " lon " +
              four_decimals(cell.lon) + ") is " + s + " away, beyond --max-distance " + limit;
      return 1;
    }
    return 0;
  }
  // Nearest centre on each axis, and the half spacing around it.
  auto nearest = [](const std::vector<double>& axis, double v, bool lon, size_t& index) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < axis.size(); i++) {
      const double d = std::fabs(lon ? lon_difference(v, axis[i]) : v - axis[i]);
      if (d < best)
        best = d, index = i;
    }
    const auto gap = [&](size_t a, size_t b) {
      return std::fabs(lon ? lon_difference(axis[a], axis[b]) : axis[a] - axis[b]);
    };
    // Takes the wider of the half spacings to the two neighbours, which also suits an uneven axis
    // and one in descending order. With centres 50.0, 50.5 and 51.0 the half is 0.25, so 51.2 is
    // inside and 51.3 is not. An axis with one centre has a half of 0 and holds just that point.
    double half = 0.0;
    if (index > 0)
      half = std::max(half, gap(index, index - 1) / 2.0);
    if (index + 1 < axis.size())
      half = std::max(half, gap(index, index + 1) / 2.0);
    // The small allowance keeps a site exactly on a cell's edge inside despite rounding.
    return best <= half + 1e-9;
  };
  const bool in_lat = nearest(lat_, site.lat, false, y);
  const bool in_lon = nearest(lon_, site.lon, true, x);
  if (!in_lat || !in_lon) {
    error = at + " lies outside the grid of " + described_ + " (latitude " +
            four_decimals(*std::min_element(lat_.begin(), lat_.end())) + " to " +
            four_decimals(*std::max_element(lat_.begin(), lat_.end())) + ", longitude " +
            four_decimals(*std::min_element(lon_.begin(), lon_.end())) + " to " +
            four_decimals(*std::max_element(lon_.begin(), lon_.end())) + ", cell centres)";
    return 1;
  }
  cell.lat = lat_[y];
  cell.lon = lon_[x];
  cell.distance = great_circle_km(site.lat, site.lon, cell.lat, cell.lon);
  return 0;
}

// A variable's values at a cell or station, one a time step, in the
// converter's units; NaN where the file holds its fill value.
int netcdf_weather::read_series(const weather_variable& v, size_t y, size_t x,
                                std::vector<double>& out, std::string& error) const {
  const weather_file_info& f = files_[v.file];
  std::vector<size_t> start, count;
  for (int role : v.dim_role) {
    // Start and count follow the variable's own order of dimensions, so time may stand anywhere;
    // it is read in full and each other dimension at one index.
    start.push_back(role == 1 ? y : role == 2 ? x : 0);
    count.push_back(role == 0 ? f.days.size() : 1);
  }
  out.resize(f.days.size());
  // A file without time steps has nothing to read, and is not an error.
  if (out.empty())
    return 0;
  const int status = nc_get_vara_double(f.ncid, v.varid, start.data(), count.data(), out.data());
  if (status != NC_NOERR) {
    error = f.name + ": cannot read " + v.name + ": " + nc_why(status);
    return 1;
  }
  for (double& value : out) {
    // Compared with the raw values, before unpacking, because both markers are stored in packed
    // form. NaN and infinity in the file count as missing as well.
    if (!std::isfinite(value) || (v.fill && value == *v.fill) ||
        (v.missing && value == *v.missing)) {
      value = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // Unpack, convert, then apply the factor, in this order: the unit describes the unpacked
    // value. A flux of 0.0001 kg m-2 s-1 becomes 8.64 kg m-2 d-1 and then 0.864 cm.
    if (v.scale != 1.0 || v.offset != 0.0)
      value = value * v.scale + v.offset;
    value = cv_convert_double(v.converter, value);
    if (v.factor != 1.0)
      value = value * v.factor;
  }
  return 0;
}

// The surface_altitude of a cell or station in m, where a file gives it.
std::optional<double> netcdf_weather::elevation(size_t y, size_t x) const {
  for (const weather_file_info& f : files_) {
    // The first file with a usable altitude decides; a file without one, or with a failed read or
    // a fill value here, passes the search on to the next.
    if (f.elev_var < 0 || !f.elev_converter)
      continue;
    // Every count is 1, so the read returns the single element that v has room for.
    std::vector<size_t> start, count(f.elev_roles.size(), 1);
    for (int role : f.elev_roles) start.push_back(role == 1 ? y : role == 2 ? x : 0);
    double v = 0.0;
    if (nc_get_vara_double(f.ncid, f.elev_var, start.data(), count.data(), &v) != NC_NOERR)
      continue;
    const std::optional<double> fill = number_attribute(f.ncid, f.elev_var, "_FillValue");
    if (!std::isfinite(v) || (fill && v == *fill))
      continue;
    const double scale = number_attribute(f.ncid, f.elev_var, "scale_factor").value_or(1.0);
    const double offset = number_attribute(f.ncid, f.elev_var, "add_offset").value_or(0.0);
    return cv_convert_double(f.elev_converter, v * scale + offset);
  }
  return std::nullopt;
}

int netcdf_weather::read_site(const weather_site& site, const year_range& years, met_source& src,
                              weather_cell& cell, std::string& error) {
  cell = weather_cell{};
  size_t y = 0, x = 0;
  if (locate(site, cell, y, x, error))
    return 1;
  const std::string at = "site " + site.id;
  // The days of the record: from the first to the last any file holds,
  // within the years asked for.
  long first = std::numeric_limits<long>::max(), last = std::numeric_limits<long>::min();
  for (const weather_variable& v : vars_) {
    for (long d : files_[v.file].days) {
      int year = 0, yday = 0;
      year_and_day(d, cal_, year, yday);
      if (!years.holds(year))
        continue;
      first = std::min(first, d);
      last = std::max(last, d);
    }
  }
  if (first > last) {
    error = at + ": " + described_ + " hold no day of the years " + std::to_string(years.first) +
            "-" + std::to_string(years.last);
    return 1;
  }
  // The days from first to last without a break, including days that no file holds; those are
  // found as gaps below.
  const size_t n = static_cast<size_t>(last - first + 1);
  // The pressure stands last so that a count of 5 leaves it out unless specific humidity needs it.
  const std::array<quantity, 6> needed = {q_tmax, q_tmin, q_prcp, q_sw, humidity_, q_pres};
  const size_t count = humidity_ == q_q ? 6 : 5;
  std::array<std::vector<double>, q_count> values;
  std::array<std::vector<const weather_variable*>, q_count> from;
  for (size_t k = 0; k < count; k++) {
    // NaN with a null source means that no file has the day; NaN with a source means that the
    // file's value is missing. The messages below tell the two apart.
    values[needed[k]].assign(n, std::numeric_limits<double>::quiet_NaN());
    from[needed[k]].assign(n, nullptr);
  }
  std::vector<double> series;
  for (const weather_variable& v : vars_) {
    // A quantity that is not needed has no space here, such as a dew point beside a vapour
    // pressure, and its data are not read.
    if (values[v.q].empty())
      continue;
    if (read_series(v, y, x, series, error))
      return 1;
    const std::vector<long>& days = files_[v.file].days;
    for (size_t i = 0; i < days.size(); i++) {
      if (days[i] < first || days[i] > last)
        continue;
      values[v.q][static_cast<size_t>(days[i] - first)] = series[i];
      // Points into vars_, which does not change after open. A day has at most one source for a
      // quantity, as check_record made certain.
      from[v.q][static_cast<size_t>(days[i] - first)] = &v;
    }
  }
  const std::string cell_name = std::string(stations_ ? "station" : "cell") + " at lat " +
                                four_decimals(cell.lat) + " lon " + four_decimals(cell.lon);
  src = met_source{};
  src.name = at;
  src.cal = cal_;
  // The shortwave is a total for the day in J m-2, whether the file gave a mean flux or the
  // integral.
  src.sw_total = true;
  src.lat = site.lat;
  src.lon = site.lon;
  src.site = site.id;
  src.days.reserve(n);
  for (size_t i = 0; i < n; i++) {
    const long d = first + static_cast<long>(i);
    for (size_t k = 0; k < count; k++) {
      const quantity q = needed[k];
      const double v = values[q][i];
      std::string why;
      // The source is tested first, since the next message reads through it, and NaN before the
      // ranges, since comparisons with NaN are false and would let it pass.
      if (!from[q][i])
        why = "no file gives " + std::string(kShortNames[q]) + " for " + day_name(d, cal_);
      else if (std::isnan(v))
        why = std::string(kShortNames[q]) + " is missing on " + day_name(d, cal_) + " in " +
              files_[from[q][i]->file].name + " (" + from[q][i]->name + ")";
      else if ((q == q_tmax || q == q_tmin || q == q_tdew) && (v < -100.0 || v > 70.0))
        why = std::string(kShortNames[q]) + " " + four_decimals(v) + " degC on " +
              day_name(d, cal_) + " is not a possible air temperature (-100 to 70 degC)";
      else if ((q == q_prcp || q == q_sw || q == q_vp || q == q_q) && v < 0.0)
        why = std::string(kShortNames[q]) + " on " + day_name(d, cal_) + " is negative";
      else if ((q == q_q && v >= 1.0) || (q == q_pres && v <= 0.0))
        why = std::string(kShortNames[q]) + " " + four_decimals(v) + " on " + day_name(d, cal_) +
              " is not possible";
      if (!why.empty()) {
        error.assign(at).append(" (").append(cell_name).append("): ").append(why);
        return 1;
      }
    }
    source_day day;
    year_and_day(d, cal_, day.year, day.yday);
    day.read = true;
    day.tmax = values[q_tmax][i];
    day.tmin = values[q_tmin][i];
    day.prcp = values[q_prcp][i];
    day.sw = values[q_sw][i];
    if (humidity_ == q_vp) {
      day.ea = values[q_vp][i];
    } else if (humidity_ == q_tdew) {
      // The air is saturated at its dew point, so the saturation pressure there is the actual
      // vapour pressure.
      day.ea = saturation_vapour_pressure(values[q_tdew][i]);
    } else {
      const double q = values[q_q][i];
      // Vapour pressure from specific humidity and pressure in Pa; 0.622 is the ratio of the molar
      // masses of water and dry air. With q = 0.01 and p = 100000 it is 1000 / 0.62578, about 1598
      // Pa.
      day.ea = q * values[q_pres][i] / (0.622 + 0.378 * q);
    }
    src.days.push_back(day);
  }
  const source_day& a = src.days.front();
  const source_day& b = src.days.back();
  // Gaps inside the record have been refused above, so checking the two ends is enough to know
  // that the years are whole. When both ends are partial the start is reported.
  if (a.yday != 1 || b.yday != days_in_year(b.year, cal_)) {
    const bool starts = a.yday != 1;
    error = at + ": the days of " + described_ + " " + (starts ? "start" : "end") + " at " +
            day_name(starts ? first : last, cal_) + ": " +
            std::to_string(starts ? a.year : b.year) +
            " is a partial year (keep whole years with --years)";
    return 1;
  }
  // Must come before the local string declared below, whose name hides the method from there on.
  cell.elev = elevation(y, x);
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.2f", cell.distance);
  std::string elevation;
  // Without an altitude the description leaves the phrase out, and the site is still read.
  if (cell.elev) {
    char e[32];
    std::snprintf(e, sizeof e, "%.1f", *cell.elev);
    elevation = std::string(", elevation ") + e + " m";
  }
  src.data = "CF NetCDF " + described_ + ", " + cell_name + elevation + ", " + distance +
             " km from the site (nearest " + (stations_ ? "station" : "cell centre") + ")";
  const char* humidity = humidity_ == q_vp     ? "ea=vapour pressure"
                         : humidity_ == q_tdew ? "ea=es(dew point)"
                                               : "ea=q*p/(0.622+0.378*q)";
  // The text goes with the source as a description. Of these steps the humidity is the one done
  // above: src.days still holds the shortwave totals and any 29 February.
  src.conversion = std::string(humidity) +
                   ", dayl from latitude and day of year (FAO-56), swavgfd=shortwave/dayl, " +
                   (cal_ == calendar::gregorian ? "29 February dropped" : "365-day years");
  return 0;
}

weather_files::weather_files() : impl_(std::make_unique<netcdf_weather>()) {}
// Defined here, where netcdf_weather is a complete type, as the unique_ptr needs that to delete
// it.
weather_files::~weather_files() = default;

int weather_files::open(const std::vector<std::string>& files, double max_station_km,
                        std::string& error) {
  return impl_->open(files, max_station_km, error);
}

int weather_files::read_site(const weather_site& site, const year_range& years, met_source& src,
                             weather_cell& cell, std::string& error) {
  return impl_->read_site(site, years, src, cell, error);
}

}  // namespace pindor_met
