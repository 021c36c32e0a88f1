// Prototypes of every routine of the Pindor model core.
//
// Every routine returns an int status (0 success, non-zero failure) and
// prints its own message on standard output; its caller adds a line naming
// the failed call. Only the driver ends the process.
#pragma once

#include "pindor_records.h"

// ---------------------------------------------------------------------------
// Program entry
// ---------------------------------------------------------------------------
// The whole life of a run: argument check, init file, met file, daily loop,
// restart record. Returns the process exit status (0 complete run, 1 failure).
int pointpindor(int argc, char** argv);

// ---------------------------------------------------------------------------
// Initialization file primitives and block readers
// ---------------------------------------------------------------------------
// @@init@@

// Opens target.name in mode 'r' (binary read), 'i' (text read), 'w' (binary
// write, created or truncated) or 'o' (text write, created or truncated).
//   target  in-out: name in, ptr out
//   mode    one of r, i, w, o; any other opens nothing
int file_open(file& target, char mode);

// Reads one value from the current position of f and skips the rest of its
// line. type 'd': value is a double* (finite numbers only); 'i': an int*
// (must fit an int); 's': a std::string* (one word, any length).
int scan_value(const file& f, void* value, char type);

// Reads a file name word from init into target.name and opens it in mode.
int scan_open_file(const file& init, file& target, char mode);

// Reads the keyword word that opens a block and compares it with keyword.
//   read_error       printed when no word can be read
//   mismatch_format  printf format with the expected keyword and f.name
int scan_keyword(const file& f, const char* keyword, const char* read_error,
                 const char* mismatch_format);

// ---------------------------------------------------------------------------
// Met input and the daily met record
// ---------------------------------------------------------------------------
// @@met@@

// Trailing running average: out[i] is the weighted mean of in[i - w + 1] to
// in[i] (weights 1 .. w from the oldest day to the newest when weighted,
// otherwise all 1); the first w - 1 days use in[0] to in[i] with the newest
// weights. Fails when w is longer than n or shorter than 1.
//   in        any unit   n daily values
//   out       same unit  out: n averaged values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: linear weights
int run_avg(const double* in, double* out, int n, int w, int weighted);

// Centred moving average: out[i] is the weighted mean of in[i - h] to
// in[i + h] cut to the array, with w = 2h + 1 (an even w grows by one) and the
// triangular weights 1 .. h + 1 .. 1 when weighted, otherwise all 1. Fails
// when w is longer than n / 2 or negative.
//   in        any unit   n daily values
//   out       same unit  out: n smoothed values
//   n         days       length of in and out
//   w         days       window length
//   weighted  flag       nonzero: triangular weights
int boxcar_smooth(const double* in, double* out, int n, int w, int weighted);

// ---------------------------------------------------------------------------
// Daily simulation engine
// ---------------------------------------------------------------------------
// @@engine@@

// ---------------------------------------------------------------------------
// Phenology
// ---------------------------------------------------------------------------
// @@phenology@@

// ---------------------------------------------------------------------------
// Canopy radiation and the water cycle
// ---------------------------------------------------------------------------
// @@water@@

// ---------------------------------------------------------------------------
// Carbon and nitrogen cycle
// ---------------------------------------------------------------------------
// @@carbon_nitrogen@@
