// Ecophysiological constants of the vegetation type ("EPC_FILE").
#include <cstdio>
#include <initializer_list>

#include "init.h"
#include "init_internal.h"
#include "parameter_rows.h"

namespace {

int reject_cn(message_sink& msg, const file& f, const char* what, const char* row) {
  msg.print("%s", what);
  msg.print("change the values in ECOPHYS block of initialization file\n");
  return pindor_init::refused(f, row);
}

// A constant that no vegetation can have: a C:N ratio or a specific leaf
// area at or below 0 (the model divides by them), or a fraction outside 0
// to 1, as the row's limits in the parameter table say. The leaf litter and
// dead wood C:N are refused below the leaf and live wood C:N, so they are
// positive once those are.
struct physical_limit {
  const double* value;
  const char* what;
  const char* row;  // the parameter table's name, whose hard limits apply
};

int refuse_unphysical(message_sink& msg, const file& f,
                      std::initializer_list<physical_limit> limits) {
  for (const physical_limit& l : limits) {
    const value_bounds& hard = find_parameter(l.row)->hard;
    const double v = *l.value;
    if (hard.contains(v))
      continue;
    if (hard.has_max())
      msg.print("Error: %s must be from %.1f to %.1f, not %g, epc_init()\n", l.what, hard.min,
                hard.max, v);
    else
      msg.print("Error: %s must be greater than %.1f, not %g, epc_init()\n", l.what, hard.min, v);
    msg.print("change the values in ECOPHYS block of initialization file\n");
    return pindor_init::refused(f, l.row);
  }
  return 0;
}

}  // namespace

// Divides cellulose into a shielded and an unshielded part by its ratio to lignin; the two parts
// add up to the cellulose given, apart from rounding. With lignin 0.4 and cellulose 0.5 the ratio
// is 0.8, so 0.4 is shielded and 0.1 is not. Lignin without cellulose gives an infinite ratio and
// two parts of 0.
void cellulose_split(double lignin, double cellulose, double* unshielded, double* shielded) {
  const double r = lignin / cellulose;
  if (r > 0.45 && r < 0.7) {
    // The ramp joins the two constant cases: f is 0 at a ratio of 0.45 and 0.8 at 0.7. With lignin
    // 0.24 and cellulose 0.4 the ratio is 0.6 and f is 0.48, so 0.192 is shielded and 0.208 is
    // not.
    const double f = (r - 0.45) * 3.2;
    *shielded = f * cellulose;
    *unshielded = (1.0 - f) * cellulose;
  } else if (r >= 0.7) {
    *shielded = 0.8 * cellulose;
    *unshielded = 0.2 * cellulose;
  } else {  // r <= 0.45, or undefined (0 / 0)
    *shielded = 0.0;
    *unshielded = cellulose;
  }
}

// Needs evergreen and leaf_turnover to be set already. For deciduous vegetation the turnover given
// in the file is overwritten.
void epc_turnover(epconst& epc) {
  // Deciduous vegetation renews all its leaves and fine roots every year.
  if (epc.evergreen == 0)
    epc.leaf_turnover = 1.0;
  // Fine roots have no turnover line of their own in the file. This must follow the deciduous
  // case, or they would keep the value read from the file.
  epc.froot_turnover = epc.leaf_turnover;
}

// Takes yearly rates and stores daily ones; passing a rate that is already daily would scale it
// down twice.
void epc_daily_mortality(double whole_plant, double fire, epconst& epc) {
  epc.daily_mortality_turnover = whole_plant * kDaysPerYearInv;
  epc.daily_fire_turnover = fire * kDaysPerYearInv;
}

namespace {

// Lines 2 to 44 of the epc file, with the derived constants and checks made
// as soon as their lines are read.
int epc_read(message_sink& msg, const file& f, row_target& t) {
  epconst& epc = *t.epc;
  if (scan_keyword(msg, f, "ECOPHYS", "Error reading keyword, epc_init()\n",
                   "Expecting keyword --> %s in %s\n"))
    return 1;
  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 1, 6))
    return 1;
  // Fixed growing-season days must not run backwards: the calendar has no
  // growth period for them.
  if (!phenology_days_hold(epc.phenology_flag, epc.onday, epc.offday)) {
    msg.print("Error: with phenology flag 0, offday (%d) must not be earlier than onday (%d)\n",
              epc.offday, epc.onday);
    msg.print("change the values in ECOPHYS block of initialization file\n");
    return pindor_init::refused(f, "epc.offday");
  }
  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 7, 9))
    return 1;
  if (refuse_unphysical(msg, f,
                        {{&epc.transfer_pdays, "transfer_pdays", "epc.transfer_pdays"},
                         {&epc.litfall_pdays, "litfall_pdays", "epc.litfall_pdays"}}))
    return 1;
  epc_turnover(epc);
  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 10, 12))
    return 1;
  epc_daily_mortality(t.local.whole_plant_mortality, t.local.fire_mortality, epc);
  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 13, 19))
    return 1;
  if (!leaf_litter_cn_holds(epc.leaf_cn, epc.leaflitr_cn))
    return reject_cn(msg, f, "Error: leaf litter C:N must be >= leaf C:N\n", "epc.leaflitr_cn");
  if (refuse_unphysical(
          msg, f,
          {{&epc.alloc_newlivewoodc_newwoodc, "new livewood C:new wood C",
            "epc.alloc_newlivewoodc_newwoodc"},
           {&epc.alloc_prop_curgrowth, "new growth:storage growth", "epc.alloc_prop_curgrowth"},
           {&epc.leaf_cn, "average leaf C:N", "epc.leaf_cn"}}))
    return 1;
  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 20, 22))
    return 1;
  if (!deadwood_cn_holds(epc.livewood_cn, epc.deadwood_cn))
    return reject_cn(msg, f, "Error: deadwood C:N must be >= livewood C:N\n", "epc.deadwood_cn");
  if (refuse_unphysical(msg, f,
                        {{&epc.froot_cn, "fine root C:N", "epc.froot_cn"},
                         {&epc.livewood_cn, "livewood C:N", "epc.livewood_cn"}}))
    return 1;

  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 23, 25))
    return 1;
  double labile = epc.leaflitr_flab;
  double cellulose = t.local.leaflitr_fcel;
  double lignin = epc.leaflitr_flig;
  if (!leaf_litter_fractions_hold(labile, cellulose, lignin)) {
    msg.print("Error:\n");
    msg.print("leaf litter proportions of labile, cellulose, and lignin\n");
    msg.print("must sum to 1.0. Check initialization file and try again.\n");
    return pindor_init::refused(f, "epc.leaflitr_flab");
  }
  cellulose_split(lignin, cellulose, &epc.leaflitr_fucel, &epc.leaflitr_fscel);

  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 26, 28))
    return 1;
  labile = epc.frootlitr_flab;
  cellulose = t.local.frootlitr_fcel;
  lignin = epc.frootlitr_flig;
  const double froot_sum = litter_fraction_sum(labile, cellulose, lignin);
  msg.print("sum %.10f\n", froot_sum);
  if (!froot_litter_fractions_hold(labile, cellulose, lignin)) {
    msg.print("Error in fractions: %.2f %.2f %.2f %.3f\n", labile, cellulose, lignin, froot_sum);
    msg.print("froot litter proportions of labile, cellulose, and lignin\n");
    msg.print("must sum to 1.0. Check initialization file and try again.\n");
    return pindor_init::refused(f, "epc.frootlitr_flab");
  }
  cellulose_split(lignin, cellulose, &epc.frootlitr_fucel, &epc.frootlitr_fscel);

  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 29, 30))
    return 1;
  cellulose = t.local.deadwood_fcel;
  lignin = epc.deadwood_flig;
  if (!deadwood_fractions_hold(cellulose, lignin)) {
    msg.print("Error:\n");
    msg.print("deadwood proportions of cellulose and lignin must sum\n");
    msg.print("to 1.0. Check initialization file and try again.\n");
    return pindor_init::refused(f, "epc.deadwood_fcel");
  }
  cellulose_split(lignin, cellulose, &epc.deadwood_fucel, &epc.deadwood_fscel);

  if (pindor_init::read_rows(msg, f, t, "ECOPHYS", 31))
    return 1;
  return refuse_unphysical(
      msg, f,
      {{&epc.avg_proj_sla, "canopy average projected specific leaf area", "epc.avg_proj_sla"},
       {&epc.flnr, "Rubisco N fraction", "epc.flnr"}});
}

}  // namespace

int epc_init(run_context& ctx, const file& init, epconst& epc) {
  message_sink& msg = ctx.messages;
  if (scan_keyword(msg, init, "EPC_FILE", "Error reading keyword for control data\n",
                   "Expecting keyword --> %s in file %s\n"))
    return 1;
  row_target t(init);
  t.epc = &epc;
  file epcf;
  epcf.rows = init.rows;  // the epc file's lines are noted with the init file's
  if (pindor_init::open_row_file(ctx, init, t, pindor_init::row_index("epc.file"), epcf, 'r')) {
    msg.print("Error opening epconst file, epc_init()\n");
    return 1;
  }
  const int status = epc_read(msg, epcf, t);
  std::fclose(epcf.ptr);
  return status;
}
