// The copies between the working records and the restart record.
#include <cstdio>

#include "engine_fields_internal.h"
#include "engine_internal.h"

namespace {

template <typename Rec, std::size_t N>
void copy_in(const restart_data& restart, Rec& rec,
             const std::array<engine_fields::carried<Rec>, N>& fields) {
  for (const auto& f : fields) rec.*(f.working) = restart.*(f.saved);
}

template <typename Rec, std::size_t N>
void copy_out(const Rec& rec, restart_data& restart,
              const std::array<engine_fields::carried<Rec>, N>& fields) {
  for (const auto& f : fields) restart.*(f.saved) = rec.*(f.working);
}

}  // namespace

int restart_input(message_sink& msg, const control& ctrl, wstate& ws, cstate& cs, nstate& ns,
                  epvar& epv, int* metyr, const restart_data& restart) {
  copy_in(restart, ws, engine_fields::kRestartWater);
  copy_in(restart, cs, engine_fields::kRestartCarbon);
  copy_in(restart, ns, engine_fields::kRestartNitrogen);
  copy_in(restart, epv, engine_fields::kRestartPlant);
  if (!ctrl.keep_metyr) {
    *metyr = 0;
    return 0;
  }
  // The stored met year indexes the met arrays of this run; one past the
  // last year is allowed, since the loop wraps it at the first year start.
  if (restart.metyr < 0 || restart.metyr > ctrl.metyears) {
    msg.print("Error: restart record met year %d is outside 0 to %d (met years of this run)\n",
              restart.metyr, ctrl.metyears);
    return 1;
  }
  *metyr = restart.metyr;
  return 0;
}

int restart_output(const control& /*ctrl*/, const wstate& ws, const cstate& cs, const nstate& ns,
                   const epvar& epv, int metyr, restart_data& restart) {
  copy_out(ws, restart, engine_fields::kRestartWater);
  copy_out(cs, restart, engine_fields::kRestartCarbon);
  copy_out(ns, restart, engine_fields::kRestartNitrogen);
  copy_out(epv, restart, engine_fields::kRestartPlant);
  restart.metyr = metyr;
  restart.padding = 0;
  return 0;
}
