// The writing of NetCDF files through the C library: every call checked,
// the first failure kept, the calls after it skipped.
#pragma once

#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pindor_output_attributes.h"

namespace pindor_export {

// Records per chunk of a compressed variable: a hundred years of days.
inline constexpr std::size_t kChunkRecords = 36500;
inline constexpr int kDeflateLevel = 4;

// Stops at the first failing library call and keeps its status.
class nc_writer {
 public:
  bool ok() const { return status_ == NC_NOERR; }
  int status() const { return status_; }

  // Runs one library call unless an earlier one failed.
  template <class Call>
  void operator()(Call call) {
    if (ok())
      status_ = call();
  }

  void text(int var, const char* name, const std::string& value) {
    (*this)([&] { return nc_put_att_text(ncid, var, name, value.size(), value.c_str()); });
  }
  // A text attribute that an empty value leaves out.
  void text_if(int var, const char* name, const std::string& value) {
    if (!value.empty())
      text(var, name, value);
  }
  void number(int var, const char* name, double value) {
    (*this)([&] { return nc_put_att_double(ncid, var, name, NC_DOUBLE, 1, &value); });
  }
  void integer(int var, const char* name, int value) {
    (*this)([&] { return nc_put_att_int(ncid, var, name, NC_INT, 1, &value); });
  }
  // A variable; one along the time dimension (its first) is compressed
  // when the file is NetCDF-4.
  int define(const char* name, nc_type type, std::vector<int> dims) {
    int var = -1;
    (*this)([&] {
      return nc_def_var(ncid, name, type, static_cast<int>(dims.size()), dims.data(), &var);
    });
    if (compress && !dims.empty() && dims[0] == time_dim) {
      std::vector<std::size_t> chunks(dims.size(), 0);
      chunks[0] = std::min(records, kChunkRecords);
      for (std::size_t d = 1; d < dims.size(); d++)
        (*this)([&] { return nc_inq_dimlen(ncid, dims[d], &chunks[d]); });
      (*this)([&] { return nc_def_var_chunking(ncid, var, NC_CHUNKED, chunks.data()); });
      (*this)([&] { return nc_def_var_deflate(ncid, var, 1, 1, kDeflateLevel); });
    }
    return var;
  }

  // A variable compressed in chunks of the given sizes (when the file is
  // NetCDF-4), one per dimension.
  int define_chunked(const char* name, nc_type type, const std::vector<int>& dims,
                     const std::vector<std::size_t>& chunks) {
    int var = -1;
    (*this)([&] {
      return nc_def_var(ncid, name, type, static_cast<int>(dims.size()), dims.data(), &var);
    });
    if (compress) {
      (*this)([&] { return nc_def_var_chunking(ncid, var, NC_CHUNKED, chunks.data()); });
      (*this)([&] { return nc_def_var_deflate(ncid, var, 1, 1, kDeflateLevel); });
    }
    return var;
  }

  // Closes the file when it was created; the status of the first failing
  // call, the closing included.
  int close(bool created) {
    if (created) {
      const int closed = nc_close(ncid);
      if (status_ == NC_NOERR)
        status_ = closed;
    }
    return status_;
  }

  // close(created), then 0, or 1 after printing why the file at path could
  // not be written.
  int finish(bool created, const std::string& path) {
    if (const int status = close(created); status != NC_NOERR) {
      std::printf("Error writing %s: %s\n", path.c_str(), nc_strerror(status));
      return 1;
    }
    return 0;
  }

  int ncid = -1;
  int time_dim = -1;
  std::size_t records = 0;
  bool compress = false;

 private:
  int status_ = NC_NOERR;
};

// Creates the file: NetCDF-4 with the classic data model, or 64-bit offset
// where the library was built without NetCDF-4.
inline void create(nc_writer& nc, const std::string& path, int format = NC_CLASSIC_MODEL) {
  nc([&] { return nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4 | format, &nc.ncid); });
  nc.compress = nc.ok();
  if (nc.status() == NC_ENOTBUILT) {
    std::fprintf(stderr,
                 "Note: this NetCDF library writes no NetCDF-4 files: %s is written "
                 "uncompressed in the 64-bit offset format\n",
                 path.c_str());
    nc = nc_writer{};
    nc([&] { return nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc.ncid); });
  }
}

// Whether a file can be created at path, saying why not: the NetCDF-4 library
// reports a file it cannot create with a reason of its own (a missing
// directory as a denied permission), the system's comes first.
inline bool can_create(const std::string& path) {
  if (std::FILE* probe = std::fopen(path.c_str(), "wb")) {
    std::fclose(probe);
    return true;
  }
  std::printf("Error writing %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

// A new file at path for nc (see create); false, after saying why, when no
// file can be made there. created says whether the library opened it.
inline bool create_file(nc_writer& nc, const std::string& path, bool& created) {
  if (!can_create(path))
    return false;
  create(nc, path);
  created = nc.ok();
  return true;
}

// The attributes of a time axis in days of the noleap calendar from units,
// with its bounds variable time_bnds; a spinup's axis says what its years are.
inline void describe_time(nc_writer& nc, int var, const char* units, bool spinup) {
  nc.text(var, "units", units);
  nc.text(var, "calendar", "noleap");
  nc.text(var, "long_name", "time");
  nc.text(var, "standard_name", "time");
  nc.text(var, "axis", "T");
  nc.text(var, "bounds", "time_bnds");
  if (spinup)
    nc.text(var, "comment",
            "spinup run: its years count 0, 1, 2, ... through the whole spinup and carry no "
            "calendar date; spinup year 0 starts at 0001-01-01 of this axis");
}

// The attributes of the variable of an output code in a file of the kind.
inline void describe_output(nc_writer& nc, int var, int code, output_file_kind kind,
                            const std::string& coordinates) {
  if (const auto a = output_var_attributes(code, kind)) {
    nc.text(var, "units", a->units);
    nc.text_if(var, "standard_name", a->standard_name);
    nc.text(var, "long_name", a->long_name);
    nc.text_if(var, "cell_methods", a->cell_methods);
    nc.text_if(var, "comment", a->comment);
  }
  nc.text(var, "coordinates", coordinates);
  nc.integer(var, "pindor_code", code);
}

}  // namespace pindor_export
