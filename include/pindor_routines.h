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
