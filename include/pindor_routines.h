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
