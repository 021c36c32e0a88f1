// The C interface of the run API, for hosts that speak C: the header is
// include/pindor/pindor_c.h, installed as such.
#pragma once

#include "pindor/pindor_c.h"
