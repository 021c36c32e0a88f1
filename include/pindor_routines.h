// Prototypes of every routine that the subsystems of the Pindor model core
// offer one another: the public header of each subsystem, from the bottom
// layer up. A subsystem calls only the layers below its own.
//
// Every routine returns an int status (0 success, non-zero failure) and
// prints its own message on standard output; its caller adds a line naming
// the failed call. Only the driver ends the process.
#pragma once

#include "pindor_records.h"

// The readers of the initialization file.
#include "init.h"

// The met record.
#include "met.h"

// The processes of the day.
#include "carbon_nitrogen.h"
#include "phenology.h"
#include "water.h"

// The daily loops.
#include "engine.h"

// The program entry.
#include "driver.h"
