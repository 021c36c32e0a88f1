// The run layer's face is the run API of include/pindor.h.
#pragma once

#include "pindor.h"
