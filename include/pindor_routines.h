// Prototypes of every routine that the subsystems of the Pindor model core
// offer one another: the public header of each subsystem, from the bottom
// layer up. A subsystem calls only the layers below its own.
//
// Every routine returns an int status (0 success, non-zero failure). A routine
// that prints takes the run's message sink (pindor_messages.h) and prints its
// own message there, never on a stream; its caller adds a line naming the
// failed call. No routine ends the process: only a program's main does.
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
