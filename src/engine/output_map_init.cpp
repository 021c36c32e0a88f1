// The output map: every output code pointed at the double it names.
#include <cstddef>

#include "engine_internal.h"
#include "pindor_output_table.h"

namespace {

// Address of the double at byte offset within rec.
template <typename Rec>
double* field_at(Rec& rec, std::size_t offset) {
  // The offset counts bytes, so the sum is done on a byte pointer; added to a double pointer it
  // would step whole doubles. It must be the offset of a double member of Rec.
  return reinterpret_cast<double*>(reinterpret_cast<std::byte*>(&rec) + offset);
}

}  // namespace

// The map holds addresses, not values, so one call before the first day is enough: the output
// steps read whatever the records hold at that moment.
int output_map_init(output_map& map, metvar& metv, wstate& ws, wflux& wf, cstate& cs, cflux& cf,
                    nstate& ns, nflux& nf, phenvar& phen, epvar& epv, psn& psn_sun, psn& psn_shade,
                    summary& summary) {
  // Codes that have no table entry stay null. daily_output and annual_output dereference without a
  // test, so a requested code must have an entry.
  map.fill(nullptr);
  for (const output_var& v : output_vars) {
    double* p = nullptr;
    switch (v.record) {
      case output_record::metv:
        p = field_at(metv, v.offset);
        break;
      case output_record::ws:
        p = field_at(ws, v.offset);
        break;
      case output_record::wf:
        p = field_at(wf, v.offset);
        break;
      case output_record::cs:
        p = field_at(cs, v.offset);
        break;
      case output_record::cf:
        p = field_at(cf, v.offset);
        break;
      case output_record::ns:
        p = field_at(ns, v.offset);
        break;
      case output_record::nf:
        p = field_at(nf, v.offset);
        break;
      case output_record::phen:
        p = field_at(phen, v.offset);
        break;
      case output_record::epv:
        p = field_at(epv, v.offset);
        break;
      case output_record::psn_sun:
        p = field_at(psn_sun, v.offset);
        break;
      case output_record::psn_shade:
        p = field_at(psn_shade, v.offset);
        break;
      case output_record::summary:
        p = field_at(summary, v.offset);
        break;
    }
    // The code is itself the index into the map; were two entries to share a code, the later one
    // would win.
    map[v.code] = p;
  }
  return 0;
}
