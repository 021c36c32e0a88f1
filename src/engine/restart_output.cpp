// The restart record at the end of a run: the pools, the plant variables that
// span days and the met year at which a continuing run begins.
#include "engine_fields.h"
#include "pindor_routines.h"

namespace {

template <typename Rec, std::size_t N>
void copy_out(const Rec& rec, restart_data& restart,
              const std::array<engine_fields::carried<Rec>, N>& fields) {
  for (const auto& f : fields) restart.*(f.saved) = rec.*(f.working);
}

}  // namespace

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
