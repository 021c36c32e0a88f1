// Shared records of the Pindor ecosystem model.
//
// Every record is a plain structure with its fields in a fixed order: that
// order fixes the output codes (the output map indexes fields by position)
// and the layout of the restart record, so sizes and offsets are pinned with
// static_assert at the end of this file. Amounts are in the model's units:
// carbon kgC m-2, nitrogen kgN m-2, water kg m-2 (mm), fluxes per day.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Files and the initialization blocks
// ---------------------------------------------------------------------------

struct row_reading;

// A file of the run: its name and its open stream. Copies share the stream;
// whoever opened it closes it.
struct file {
  std::string name;          // path of the file
  std::FILE* ptr = nullptr;  // open stream, valid after a successful file_open
  // The values set in place of its value lines' words and where the block
  // readers read each (null: the file's words, nothing noted).
  row_reading* rows = nullptr;
};

// The initialization file's free header line and the met data file.
struct point {
  char header[100] = {};  // first line of the init file, at most 99 characters
  file metf;              // met data file, opened by met_init
  int header_lines = 0;   // header lines of the met file, skipped by met_init
};

// Run control: time frame, spinup settings, output switches and restart flags.
struct control {
  int metyears = 0;               // years in the met data file (365 days each)
  int simyears = 0;               // simulated years of a normal run
  int simstartyear = 0;           // calendar year of the first simulated year
  int spinup = 0;                 // nonzero: spinup run
  int maxspinyears = 0;           // largest number of spinup years
  int dodaily = 0;                // daily binary output wanted
  int domonavg = 0;               // monthly-average binary output wanted
  int doannavg = 0;               // annual-average binary output wanted
  int doannual = 0;               // annual binary output wanted
  int ndayout = 0;                // number of daily output codes
  int nannout = 0;                // number of annual output codes
  const int* daycodes = nullptr;  // daily output codes (owned by outputctrl)
  const int* anncodes = nullptr;  // annual output codes (owned by outputctrl)
  int read_restart = 0;           // run starts from the restart record
  int write_restart = 0;          // restart record written at the end
  int keep_metyr = 0;             // continue the met-year cycle of the restart record
  int onscreen = 0;               // progress lines on standard output
};

// Restart files and flags.
struct restartctrl {
  int read_restart = 0;   // nonzero: the run starts from the record in in_restart
  int write_restart = 0;  // nonzero: the final state is written to out_restart
  int keep_metyr = 0;     // nonzero: continue at the met year stored in the record
  file in_restart;        // input restart file (binary read)
  file out_restart;       // output restart file (binary write)
};

// Climate-change scalars applied to the whole met record.
struct climchange {
  double s_tmax = 0.0;     // deg C, added to every daily maximum temperature
  double s_tmin = 0.0;     // deg C, added to every daily minimum temperature
  double s_prcp = 0.0;     // multiplies every daily precipitation (>= 0)
  double s_vpd = 0.0;      // multiplies every daily vapour pressure deficit (>= 0)
  double s_swavgfd = 0.0;  // multiplies every daily shortwave flux density (>= 0)
};

// Atmospheric CO2.
struct co2control {
  int varco2 = 0;                     // 0: constant co2ppm; nonzero: one value per simulated year
  double co2ppm = 0.0;                // ppm, constant atmospheric CO2 concentration
  std::vector<double> co2ppm_array;   // ppm, one value per simulated year
  std::vector<double> co2year_array;  // the year number of each pair read (not used by the loops)
};

// Site constants; the soil water constants follow from texture.
struct siteconst {
  double soil_depth = 0.0;  // m, effective soil depth
  double soil_b = 0.0;      // soil water retention exponent (negative)
  double vwc_sat = 0.0;     // m3 m-3, volumetric water content at saturation
  double vwc_fc = 0.0;      // m3 m-3, volumetric water content at field capacity
  double psi_sat = 0.0;     // MPa, soil water potential at saturation (negative)
  double soilw_sat = 0.0;   // kg m-2, soil water at saturation
  double soilw_fc = 0.0;    // kg m-2, soil water at field capacity
  double elev = 0.0;        // m, site elevation
  double lat = 0.0;         // site latitude (its sign picks the hemisphere)
  double sw_alb = 0.0;      // surface shortwave albedo
  double ndep = 0.0;        // kgN m-2 yr-1, annual nitrogen deposition
  double nfix = 0.0;        // kgN m-2 yr-1, annual nitrogen fixation
};

// Nitrogen deposition ramp.
struct ndepcontrol {
  int doramp = 0;                      // 1: annual deposition values from the ramp file
  int ind_year = 0;                    // year of reference for industrial N deposition
  double ind_ndep = 0.0;               // kgN m-2 yr-1, industrial N deposition value
  std::vector<double> ndep_array;      // kgN m-2 yr-1, one value per simulated year
  std::vector<double> ndepyear_array;  // the year number of each pair read (not used by the loops)
};

// Ecophysiological constants of the vegetation type.
struct epconst {
  int woody = 0;                             // 1 woody, 0 non-woody
  int evergreen = 0;                         // 1 evergreen, 0 deciduous
  int c3_psn = 0;                            // 1 C3 photosynthesis, 0 C4
  int phenology_flag = 0;                    // 0 user-given onday/offday, otherwise modelled
  int onday = 0;                             // yearday, user-specified growing-season start
  int offday = 0;                            // yearday, user-specified growing-season end
  double transfer_pdays = 0.0;               // proportion of the growing season in transfer growth
  double litfall_pdays = 0.0;                // proportion of the growing season in litterfall
  double leaf_turnover = 0.0;                // 1/yr, leaf and fine root turnover
  double froot_turnover = 0.0;               // 1/yr, equal to leaf_turnover
  double livewood_turnover = 0.0;            // 1/yr, live wood turnover
  double daily_mortality_turnover = 0.0;     // 1/day, whole-plant mortality
  double daily_fire_turnover = 0.0;          // 1/day, fire mortality
  double alloc_frootc_leafc = 0.0;           // new fine root C : new leaf C
  double alloc_newstemc_newleafc = 0.0;      // new stem C : new leaf C
  double alloc_newlivewoodc_newwoodc = 0.0;  // new live wood C : new total wood C
  double alloc_crootc_stemc = 0.0;           // new coarse root C : new stem C
  double alloc_prop_curgrowth = 0.0;         // current growth : storage growth
  double avg_proj_sla = 0.0;     // m2 kgC-1, canopy average projected specific leaf area
  double sla_ratio = 0.0;        // shaded to sunlit specific leaf area
  double lai_ratio = 0.0;        // all-sided to projected leaf area
  double int_coef = 0.0;         // 1/LAI/day, canopy water interception coefficient
  double ext_coef = 0.0;         // canopy light extinction coefficient
  double flnr = 0.0;             // fraction of leaf N in Rubisco
  double psi_close = 0.0;        // MPa, start of stomatal closure by leaf water potential
  double psi_sat = 0.0;          // MPa, complete stomatal closure by leaf water potential
  double vpd_max = 0.0;          // Pa, start of conductance reduction by VPD
  double vpd_min = 0.0;          // Pa, complete conductance reduction by VPD
  double gl_smax = 0.0;          // m s-1, maximum stomatal conductance
  double gl_c = 0.0;             // m s-1, cuticular conductance
  double gl_bl = 0.0;            // m s-1, boundary layer conductance
  double froot_cn = 0.0;         // kgC kgN-1, fine root C:N
  double leaf_cn = 0.0;          // kgC kgN-1, average leaf C:N
  double livewood_cn = 0.0;      // kgC kgN-1, live wood C:N
  double deadwood_cn = 0.0;      // kgC kgN-1, dead wood C:N
  double leaflitr_cn = 0.0;      // kgC kgN-1, leaf litter C:N
  double leaflitr_flab = 0.0;    // leaf litter labile fraction
  double leaflitr_fucel = 0.0;   // leaf litter unshielded cellulose fraction
  double leaflitr_fscel = 0.0;   // leaf litter shielded cellulose fraction
  double leaflitr_flig = 0.0;    // leaf litter lignin fraction
  double frootlitr_flab = 0.0;   // fine root litter labile fraction
  double frootlitr_fucel = 0.0;  // fine root litter unshielded cellulose fraction
  double frootlitr_fscel = 0.0;  // fine root litter shielded cellulose fraction
  double frootlitr_flig = 0.0;   // fine root litter lignin fraction
  double deadwood_fucel = 0.0;   // dead wood unshielded cellulose fraction
  double deadwood_fscel = 0.0;   // dead wood shielded cellulose fraction
  double deadwood_flig = 0.0;    // dead wood lignin fraction
};

// First-year maximum leaf and stem carbon.
struct cinit {
  double max_leafc = 0.0;  // kgC m-2, first-year maximum leaf carbon
  double max_stemc = 0.0;  // kgC m-2, first-year maximum stem carbon
};

// Output switches, codes and files.
struct outputctrl {
  int onscreen = 0;           // nonzero: progress lines on standard output
  std::string outprefix;      // output file name prefix
  int dodaily = 0;            // nonzero: daily binary output
  int domonavg = 0;           // nonzero: monthly-average binary output
  int doannavg = 0;           // nonzero: annual-average binary output
  int doannual = 0;           // nonzero: annual binary output
  int ndayout = 0;            // number of daily output codes
  int nannout = 0;            // number of annual output codes
  std::vector<int> daycodes;  // codes of the daily-based outputs
  std::vector<int> anncodes;  // codes of the annual output
  file dayout;                // prefix + ".dayout"
  file monavgout;             // prefix + ".monavgout"
  file annavgout;             // prefix + ".annavgout"
  file annout;                // prefix + ".annout"
  file anntext;               // prefix + "_ann.txt"
};

// ---------------------------------------------------------------------------
// Met input
// ---------------------------------------------------------------------------

// The days of a met file as read, before the climate-change scalars: one
// entry per day in file order.
struct met_days {
  std::vector<int> year;        // year field (read and not otherwise used)
  std::vector<int> yday;        // yearday field (read and not otherwise used)
  std::vector<double> tmax;     // deg C, daily maximum air temperature
  std::vector<double> tmin;     // deg C, daily minimum air temperature
  std::vector<double> tday;     // deg C, daylight mean air temperature (not used)
  std::vector<double> prcp;     // cm, daily precipitation
  std::vector<double> vpd;      // Pa, daylight mean vapour pressure deficit
  std::vector<double> swavgfd;  // W m-2, daylight mean shortwave flux density
  std::vector<double> dayl;     // s, day length
  std::size_t size() const { return tmax.size(); }
};

// Per-day met arrays of the whole met record (metyears x 365 days).
struct metarr {
  std::vector<double> tmax;     // deg C, + s_tmax
  std::vector<double> tmin;     // deg C, + s_tmin
  std::vector<double> prcp;     // cm, x s_prcp
  std::vector<double> vpd;      // Pa, x s_vpd
  std::vector<double> swavgfd;  // W m-2, x s_swavgfd
  std::vector<double> par;      // W m-2, adjusted swavgfd x 0.45
  std::vector<double> dayl;     // s, day length
  std::vector<double> tavg;     // deg C, (tmin + tmax) x 0.5
  std::vector<double> tavg_ra;  // deg C, 11-day running mean of tavg
};

// The day's met variables.
struct metvar {
  double prcp = 0.0;               // kg m-2 d-1 (mm); precipitation of the day
  double tmax = 0.0;               // deg C; daily maximum air temperature
  double tmin = 0.0;               // deg C; daily minimum air temperature
  double tavg = 0.0;               // deg C; daily mean air temperature
  double tday = 0.0;               // deg C; mean daylight air temperature
  double tnight = 0.0;             // deg C; mean night air temperature
  double tsoil = 0.0;              // deg C; soil temperature
  double vpd = 0.0;                // Pa; daylight mean vapour pressure deficit
  double swavgfd = 0.0;            // W m-2; daylight mean incident shortwave flux density
  double swabs = 0.0;              // W m-2; shortwave absorbed by the canopy
  double swtrans = 0.0;            // W m-2; shortwave transmitted through the canopy to the ground
  double swabs_per_plaisun = 0.0;  // W m-2; shortwave absorbed per unit sunlit projected leaf area
  double swabs_per_plaishade =
      0.0;  // W m-2; shortwave absorbed per unit shaded projected leaf area
  double ppfd_per_plaisun =
      0.0;  // umol m-2 s-1; absorbed photosynthetic photon flux density per unit sunlit leaf area
  double ppfd_per_plaishade = 0.0;  // umol m-2 s-1; the same per unit shaded leaf area
  double par = 0.0;                 // W m-2; incident photosynthetically active radiation
  double parabs = 0.0;              // W m-2; PAR absorbed by the canopy
  double pa = 0.0;                  // Pa; air pressure at the site
  double co2 = 0.0;                 // ppm; atmospheric CO2 concentration of the year
  double dayl = 0.0;                // s; daylength
};

// ---------------------------------------------------------------------------
// Water
// ---------------------------------------------------------------------------

// Water pools with their run-long sources and sinks.
struct wstate {
  double soilwater = 0.0;       // kg m-2; water held in the soil profile
  double snowpack = 0.0;        // kg m-2; water equivalent of the snowpack
  double canopyw = 0.0;         // kg m-2; water held on the canopy
  double prcp_src = 0.0;        // kg m-2; total precipitation since the run began (the only source)
  double outflow_snk = 0.0;     // kg m-2; total soil-water outflow
  double soilevap_snk = 0.0;    // kg m-2; total bare-soil evaporation
  double snowsubl_snk = 0.0;    // kg m-2; total snow sublimation
  double canopyevap_snk = 0.0;  // kg m-2; total evaporation of intercepted water
  double trans_snk = 0.0;       // kg m-2; total transpiration
};

// The day's water fluxes, from the first pool to the second.
struct wflux {
  double prcp_to_canopyw = 0.0;   // kg m-2 d-1; precipitation -> canopy water
  double prcp_to_soilw = 0.0;     // kg m-2 d-1; precipitation -> soil water
  double prcp_to_snoww = 0.0;     // kg m-2 d-1; precipitation -> snowpack
  double canopyw_evap = 0.0;      // kg m-2 d-1; canopy water -> atmosphere
  double canopyw_to_soilw = 0.0;  // kg m-2 d-1; canopy water -> soil water
  double snoww_subl = 0.0;        // kg m-2 d-1; snowpack -> atmosphere
  double snoww_to_soilw = 0.0;    // kg m-2 d-1; snowpack -> soil water
  double soilw_evap = 0.0;        // kg m-2 d-1; soil water -> atmosphere
  double soilw_trans = 0.0;       // kg m-2 d-1; soil water -> atmosphere through the plants
  double soilw_outflow = 0.0;  // kg m-2 d-1; soil water -> out of the system (drainage and runoff)
};

// ---------------------------------------------------------------------------
// Carbon and nitrogen
// ---------------------------------------------------------------------------

// Carbon pools (the first 30 fields), then run-long sources and sinks.
struct cstate {
  double leafc = 0.0;               // leaf carbon (displayed pool)
  double leafc_storage = 0.0;       // leaf carbon in storage (next year's growth)
  double leafc_transfer = 0.0;      // leaf carbon moving from storage to display this year
  double frootc = 0.0;              // fine root carbon (displayed pool)
  double frootc_storage = 0.0;      // fine root carbon in storage (next year's growth)
  double frootc_transfer = 0.0;     // fine root carbon moving from storage to display this year
  double livestemc = 0.0;           // live stem carbon (displayed pool)
  double livestemc_storage = 0.0;   // live stem carbon in storage (next year's growth)
  double livestemc_transfer = 0.0;  // live stem carbon moving from storage to display this year
  double deadstemc = 0.0;           // dead stem carbon (displayed pool)
  double deadstemc_storage = 0.0;   // dead stem carbon in storage (next year's growth)
  double deadstemc_transfer = 0.0;  // dead stem carbon moving from storage to display this year
  double livecrootc = 0.0;          // live coarse root carbon (displayed pool)
  double livecrootc_storage = 0.0;  // live coarse root carbon in storage (next year's growth)
  double livecrootc_transfer =
      0.0;                  // live coarse root carbon moving from storage to display this year
  double deadcrootc = 0.0;  // dead coarse root carbon (displayed pool)
  double deadcrootc_storage = 0.0;  // dead coarse root carbon in storage (next year's growth)
  double deadcrootc_transfer =
      0.0;                     // dead coarse root carbon moving from storage to display this year
  double gresp_storage = 0.0;  // growth respiration carbon stored for next year's transfer growth
  double gresp_transfer =
      0.0;                    // growth respiration carbon available for this year's transfer growth
  double cwdc = 0.0;          // coarse woody debris carbon
  double litr1c = 0.0;        // litter carbon, labile pool
  double litr2c = 0.0;        // litter carbon, unshielded cellulose pool
  double litr3c = 0.0;        // litter carbon, shielded cellulose pool
  double litr4c = 0.0;        // litter carbon, lignin pool
  double soil1c = 0.0;        // soil organic matter carbon, fast microbial recycling pool
  double soil2c = 0.0;        // soil organic matter carbon, medium microbial recycling pool
  double soil3c = 0.0;        // soil organic matter carbon, slow microbial recycling pool
  double soil4c = 0.0;        // soil organic matter carbon, recalcitrant pool
  double cpool = 0.0;         // carbon available for allocation (photosynthate pool)
  double psnsun_src = 0.0;    // source: sunlit-canopy photosynthesis summed over the run
  double psnshade_src = 0.0;  // source: shaded-canopy photosynthesis summed over the run
  double leaf_mr_snk = 0.0;   // sink: leaf maintenance respiration
  double leaf_gr_snk = 0.0;   // sink: leaf growth respiration
  double froot_mr_snk = 0.0;  // sink: fine root maintenance respiration
  double froot_gr_snk = 0.0;  // sink: fine root growth respiration
  double livestem_mr_snk = 0.0;   // sink: live stem maintenance respiration
  double livestem_gr_snk = 0.0;   // sink: live stem growth respiration
  double deadstem_gr_snk = 0.0;   // sink: dead stem growth respiration
  double livecroot_mr_snk = 0.0;  // sink: live coarse root maintenance respiration
  double livecroot_gr_snk = 0.0;  // sink: live coarse root growth respiration
  double deadcroot_gr_snk = 0.0;  // sink: dead coarse root growth respiration
  double litr1_hr_snk = 0.0;      // sink: heterotrophic respiration from litter pool 1
  double litr2_hr_snk = 0.0;      // sink: heterotrophic respiration from litter pool 2
  double litr4_hr_snk = 0.0;      // sink: heterotrophic respiration from litter pool 4
  double soil1_hr_snk = 0.0;      // sink: heterotrophic respiration from soil pool 1
  double soil2_hr_snk = 0.0;      // sink: heterotrophic respiration from soil pool 2
  double soil3_hr_snk = 0.0;      // sink: heterotrophic respiration from soil pool 3
  double soil4_hr_snk = 0.0;      // sink: heterotrophic respiration from soil pool 4
  double fire_snk = 0.0;          // sink: carbon lost to fire
};

// Nitrogen pools (the first 30 fields), then run-long sources and sinks.
struct nstate {
  double leafn = 0.0;                // leaf nitrogen (displayed pool)
  double leafn_storage = 0.0;        // leaf nitrogen in storage
  double leafn_transfer = 0.0;       // leaf nitrogen moving from storage to display
  double frootn = 0.0;               // fine root nitrogen (displayed pool)
  double frootn_storage = 0.0;       // fine root nitrogen in storage
  double frootn_transfer = 0.0;      // fine root nitrogen moving from storage to display
  double livestemn = 0.0;            // live stem nitrogen (displayed pool)
  double livestemn_storage = 0.0;    // live stem nitrogen in storage
  double livestemn_transfer = 0.0;   // live stem nitrogen moving from storage to display
  double deadstemn = 0.0;            // dead stem nitrogen (displayed pool)
  double deadstemn_storage = 0.0;    // dead stem nitrogen in storage
  double deadstemn_transfer = 0.0;   // dead stem nitrogen moving from storage to display
  double livecrootn = 0.0;           // live coarse root nitrogen (displayed pool)
  double livecrootn_storage = 0.0;   // live coarse root nitrogen in storage
  double livecrootn_transfer = 0.0;  // live coarse root nitrogen moving from storage to display
  double deadcrootn = 0.0;           // dead coarse root nitrogen (displayed pool)
  double deadcrootn_storage = 0.0;   // dead coarse root nitrogen in storage
  double deadcrootn_transfer = 0.0;  // dead coarse root nitrogen moving from storage to display
  double cwdn = 0.0;                 // coarse woody debris nitrogen
  double litr1n = 0.0;               // litter nitrogen, labile pool
  double litr2n = 0.0;               // litter nitrogen, unshielded cellulose pool
  double litr3n = 0.0;               // litter nitrogen, shielded cellulose pool
  double litr4n = 0.0;               // litter nitrogen, lignin pool
  double soil1n = 0.0;               // soil organic matter nitrogen, fast pool
  double soil2n = 0.0;               // soil organic matter nitrogen, medium pool
  double soil3n = 0.0;               // soil organic matter nitrogen, slow pool
  double soil4n = 0.0;               // soil organic matter nitrogen, recalcitrant pool
  double sminn = 0.0;                // soil mineral nitrogen
  double retransn =
      0.0;  // plant nitrogen retranslocated from senescing tissue, available for allocation
  double npool = 0.0;         // nitrogen available for allocation (plant pool)
  double nfix_src = 0.0;      // source: biological N fixation summed over the run
  double ndep_src = 0.0;      // source: N deposition summed over the run
  double nleached_snk = 0.0;  // sink: mineral N leached
  double nvol_snk = 0.0;      // sink: N volatilized / denitrified
  double fire_snk = 0.0;      // sink: nitrogen lost to fire
};

// The day's carbon fluxes, kgC m-2 d-1, source -> destination.
struct cflux {
  double m_leafc_to_litr1c = 0.0;                  // leafc -> litr1c
  double m_leafc_to_litr2c = 0.0;                  // leafc -> litr2c
  double m_leafc_to_litr3c = 0.0;                  // leafc -> litr3c
  double m_leafc_to_litr4c = 0.0;                  // leafc -> litr4c
  double m_frootc_to_litr1c = 0.0;                 // frootc -> litr1c
  double m_frootc_to_litr2c = 0.0;                 // frootc -> litr2c
  double m_frootc_to_litr3c = 0.0;                 // frootc -> litr3c
  double m_frootc_to_litr4c = 0.0;                 // frootc -> litr4c
  double m_leafc_storage_to_litr1c = 0.0;          // leafc_storage -> litr1c
  double m_frootc_storage_to_litr1c = 0.0;         // frootc_storage -> litr1c
  double m_livestemc_storage_to_litr1c = 0.0;      // livestemc_storage -> litr1c
  double m_deadstemc_storage_to_litr1c = 0.0;      // deadstemc_storage -> litr1c
  double m_livecrootc_storage_to_litr1c = 0.0;     // livecrootc_storage -> litr1c
  double m_deadcrootc_storage_to_litr1c = 0.0;     // deadcrootc_storage -> litr1c
  double m_leafc_transfer_to_litr1c = 0.0;         // leafc_transfer -> litr1c
  double m_frootc_transfer_to_litr1c = 0.0;        // frootc_transfer -> litr1c
  double m_livestemc_transfer_to_litr1c = 0.0;     // livestemc_transfer -> litr1c
  double m_deadstemc_transfer_to_litr1c = 0.0;     // deadstemc_transfer -> litr1c
  double m_livecrootc_transfer_to_litr1c = 0.0;    // livecrootc_transfer -> litr1c
  double m_deadcrootc_transfer_to_litr1c = 0.0;    // deadcrootc_transfer -> litr1c
  double m_livestemc_to_cwdc = 0.0;                // livestemc -> cwdc
  double m_deadstemc_to_cwdc = 0.0;                // deadstemc -> cwdc
  double m_livecrootc_to_cwdc = 0.0;               // livecrootc -> cwdc
  double m_deadcrootc_to_cwdc = 0.0;               // deadcrootc -> cwdc
  double m_gresp_storage_to_litr1c = 0.0;          // gresp_storage -> litr1c
  double m_gresp_transfer_to_litr1c = 0.0;         // gresp_transfer -> litr1c
  double m_leafc_to_fire = 0.0;                    // leafc -> fire_snk
  double m_frootc_to_fire = 0.0;                   // frootc -> fire_snk
  double m_leafc_storage_to_fire = 0.0;            // leafc_storage -> fire_snk
  double m_frootc_storage_to_fire = 0.0;           // frootc_storage -> fire_snk
  double m_livestemc_storage_to_fire = 0.0;        // livestemc_storage -> fire_snk
  double m_deadstemc_storage_to_fire = 0.0;        // deadstemc_storage -> fire_snk
  double m_livecrootc_storage_to_fire = 0.0;       // livecrootc_storage -> fire_snk
  double m_deadcrootc_storage_to_fire = 0.0;       // deadcrootc_storage -> fire_snk
  double m_leafc_transfer_to_fire = 0.0;           // leafc_transfer -> fire_snk
  double m_frootc_transfer_to_fire = 0.0;          // frootc_transfer -> fire_snk
  double m_livestemc_transfer_to_fire = 0.0;       // livestemc_transfer -> fire_snk
  double m_deadstemc_transfer_to_fire = 0.0;       // deadstemc_transfer -> fire_snk
  double m_livecrootc_transfer_to_fire = 0.0;      // livecrootc_transfer -> fire_snk
  double m_deadcrootc_transfer_to_fire = 0.0;      // deadcrootc_transfer -> fire_snk
  double m_livestemc_to_fire = 0.0;                // livestemc -> fire_snk
  double m_deadstemc_to_fire = 0.0;                // deadstemc -> fire_snk
  double m_livecrootc_to_fire = 0.0;               // livecrootc -> fire_snk
  double m_deadcrootc_to_fire = 0.0;               // deadcrootc -> fire_snk
  double m_gresp_storage_to_fire = 0.0;            // gresp_storage -> fire_snk
  double m_gresp_transfer_to_fire = 0.0;           // gresp_transfer -> fire_snk
  double m_litr1c_to_fire = 0.0;                   // litr1c -> fire_snk
  double m_litr2c_to_fire = 0.0;                   // litr2c -> fire_snk
  double m_litr3c_to_fire = 0.0;                   // litr3c -> fire_snk
  double m_litr4c_to_fire = 0.0;                   // litr4c -> fire_snk
  double m_cwdc_to_fire = 0.0;                     // cwdc -> fire_snk
  double leafc_transfer_to_leafc = 0.0;            // leafc_transfer -> leafc
  double frootc_transfer_to_frootc = 0.0;          // frootc_transfer -> frootc
  double livestemc_transfer_to_livestemc = 0.0;    // livestemc_transfer -> livestemc
  double deadstemc_transfer_to_deadstemc = 0.0;    // deadstemc_transfer -> deadstemc
  double livecrootc_transfer_to_livecrootc = 0.0;  // livecrootc_transfer -> livecrootc
  double deadcrootc_transfer_to_deadcrootc = 0.0;  // deadcrootc_transfer -> deadcrootc
  double leafc_to_litr1c = 0.0;                    // leafc -> litr1c
  double leafc_to_litr2c = 0.0;                    // leafc -> litr2c
  double leafc_to_litr3c = 0.0;                    // leafc -> litr3c
  double leafc_to_litr4c = 0.0;                    // leafc -> litr4c
  double frootc_to_litr1c = 0.0;                   // frootc -> litr1c
  double frootc_to_litr2c = 0.0;                   // frootc -> litr2c
  double frootc_to_litr3c = 0.0;                   // frootc -> litr3c
  double frootc_to_litr4c = 0.0;                   // frootc -> litr4c
  double leaf_day_mr = 0.0;                        // cpool -> leaf_mr_snk
  double leaf_night_mr = 0.0;                      // cpool -> leaf_mr_snk
  double froot_mr = 0.0;                           // cpool -> froot_mr_snk
  double livestem_mr = 0.0;                        // cpool -> livestem_mr_snk
  double livecroot_mr = 0.0;                       // cpool -> livecroot_mr_snk
  double psnsun_to_cpool = 0.0;              // -> cpool (and psnsun_src grows by the same amount)
  double psnshade_to_cpool = 0.0;            // -> cpool (and psnshade_src grows by the same amount)
  double cwdc_to_litr2c = 0.0;               // cwdc -> litr2c
  double cwdc_to_litr3c = 0.0;               // cwdc -> litr3c
  double cwdc_to_litr4c = 0.0;               // cwdc -> litr4c
  double litr1_hr = 0.0;                     // litr1c -> litr1_hr_snk
  double litr1c_to_soil1c = 0.0;             // litr1c -> soil1c
  double litr2_hr = 0.0;                     // litr2c -> litr2_hr_snk
  double litr2c_to_soil2c = 0.0;             // litr2c -> soil2c
  double litr3c_to_litr2c = 0.0;             // litr3c -> litr2c
  double litr4_hr = 0.0;                     // litr4c -> litr4_hr_snk
  double litr4c_to_soil3c = 0.0;             // litr4c -> soil3c
  double soil1_hr = 0.0;                     // soil1c -> soil1_hr_snk
  double soil1c_to_soil2c = 0.0;             // soil1c -> soil2c
  double soil2_hr = 0.0;                     // soil2c -> soil2_hr_snk
  double soil2c_to_soil3c = 0.0;             // soil2c -> soil3c
  double soil3_hr = 0.0;                     // soil3c -> soil3_hr_snk
  double soil3c_to_soil4c = 0.0;             // soil3c -> soil4c
  double soil4_hr = 0.0;                     // soil4c -> soil4_hr_snk
  double cpool_to_leafc = 0.0;               // cpool -> leafc
  double cpool_to_leafc_storage = 0.0;       // cpool -> leafc_storage
  double cpool_to_frootc = 0.0;              // cpool -> frootc
  double cpool_to_frootc_storage = 0.0;      // cpool -> frootc_storage
  double cpool_to_livestemc = 0.0;           // cpool -> livestemc
  double cpool_to_livestemc_storage = 0.0;   // cpool -> livestemc_storage
  double cpool_to_deadstemc = 0.0;           // cpool -> deadstemc
  double cpool_to_deadstemc_storage = 0.0;   // cpool -> deadstemc_storage
  double cpool_to_livecrootc = 0.0;          // cpool -> livecrootc
  double cpool_to_livecrootc_storage = 0.0;  // cpool -> livecrootc_storage
  double cpool_to_deadcrootc = 0.0;          // cpool -> deadcrootc
  double cpool_to_deadcrootc_storage = 0.0;  // cpool -> deadcrootc_storage
  double cpool_to_gresp_storage = 0.0;       // cpool -> gresp_storage
  double cpool_leaf_gr = 0.0;                // cpool -> leaf_gr_snk
  double cpool_leaf_storage_gr = 0.0;        // cpool -> leaf_gr_snk
  double transfer_leaf_gr = 0.0;             // gresp_transfer -> leaf_gr_snk
  double cpool_froot_gr = 0.0;               // cpool -> froot_gr_snk
  double cpool_froot_storage_gr = 0.0;       // cpool -> froot_gr_snk
  double transfer_froot_gr = 0.0;            // gresp_transfer -> froot_gr_snk
  double cpool_livestem_gr = 0.0;            // cpool -> livestem_gr_snk
  double cpool_livestem_storage_gr = 0.0;    // cpool -> livestem_gr_snk
  double transfer_livestem_gr = 0.0;         // gresp_transfer -> livestem_gr_snk
  double cpool_deadstem_gr = 0.0;            // cpool -> deadstem_gr_snk
  double cpool_deadstem_storage_gr = 0.0;    // cpool -> deadstem_gr_snk
  double transfer_deadstem_gr = 0.0;         // gresp_transfer -> deadstem_gr_snk
  double cpool_livecroot_gr = 0.0;           // cpool -> livecroot_gr_snk
  double cpool_livecroot_storage_gr = 0.0;   // cpool -> livecroot_gr_snk
  double transfer_livecroot_gr = 0.0;        // gresp_transfer -> livecroot_gr_snk
  double cpool_deadcroot_gr = 0.0;           // cpool -> deadcroot_gr_snk
  double cpool_deadcroot_storage_gr = 0.0;   // cpool -> deadcroot_gr_snk
  double transfer_deadcroot_gr = 0.0;        // gresp_transfer -> deadcroot_gr_snk
  double leafc_storage_to_leafc_transfer = 0.0;          // leafc_storage -> leafc_transfer
  double frootc_storage_to_frootc_transfer = 0.0;        // frootc_storage -> frootc_transfer
  double livestemc_storage_to_livestemc_transfer = 0.0;  // livestemc_storage -> livestemc_transfer
  double deadstemc_storage_to_deadstemc_transfer = 0.0;  // deadstemc_storage -> deadstemc_transfer
  double livecrootc_storage_to_livecrootc_transfer =
      0.0;  // livecrootc_storage -> livecrootc_transfer
  double deadcrootc_storage_to_deadcrootc_transfer =
      0.0;                                       // deadcrootc_storage -> deadcrootc_transfer
  double gresp_storage_to_gresp_transfer = 0.0;  // gresp_storage -> gresp_transfer
  double livestemc_to_deadstemc = 0.0;           // livestemc -> deadstemc
  double livecrootc_to_deadcrootc = 0.0;         // livecrootc -> deadcrootc
};

// The day's nitrogen fluxes, kgN m-2 d-1, source -> destination.
struct nflux {
  double m_leafn_to_litr1n = 0.0;                  // leafn -> litr1n
  double m_leafn_to_litr2n = 0.0;                  // leafn -> litr2n
  double m_leafn_to_litr3n = 0.0;                  // leafn -> litr3n
  double m_leafn_to_litr4n = 0.0;                  // leafn -> litr4n
  double m_frootn_to_litr1n = 0.0;                 // frootn -> litr1n
  double m_frootn_to_litr2n = 0.0;                 // frootn -> litr2n
  double m_frootn_to_litr3n = 0.0;                 // frootn -> litr3n
  double m_frootn_to_litr4n = 0.0;                 // frootn -> litr4n
  double m_leafn_storage_to_litr1n = 0.0;          // leafn_storage -> litr1n
  double m_frootn_storage_to_litr1n = 0.0;         // frootn_storage -> litr1n
  double m_livestemn_storage_to_litr1n = 0.0;      // livestemn_storage -> litr1n
  double m_deadstemn_storage_to_litr1n = 0.0;      // deadstemn_storage -> litr1n
  double m_livecrootn_storage_to_litr1n = 0.0;     // livecrootn_storage -> litr1n
  double m_deadcrootn_storage_to_litr1n = 0.0;     // deadcrootn_storage -> litr1n
  double m_leafn_transfer_to_litr1n = 0.0;         // leafn_transfer -> litr1n
  double m_frootn_transfer_to_litr1n = 0.0;        // frootn_transfer -> litr1n
  double m_livestemn_transfer_to_litr1n = 0.0;     // livestemn_transfer -> litr1n
  double m_deadstemn_transfer_to_litr1n = 0.0;     // deadstemn_transfer -> litr1n
  double m_livecrootn_transfer_to_litr1n = 0.0;    // livecrootn_transfer -> litr1n
  double m_deadcrootn_transfer_to_litr1n = 0.0;    // deadcrootn_transfer -> litr1n
  double m_livestemn_to_litr1n = 0.0;              // livestemn -> litr1n
  double m_livestemn_to_cwdn = 0.0;                // livestemn -> cwdn
  double m_deadstemn_to_cwdn = 0.0;                // deadstemn -> cwdn
  double m_livecrootn_to_litr1n = 0.0;             // livecrootn -> litr1n
  double m_livecrootn_to_cwdn = 0.0;               // livecrootn -> cwdn
  double m_deadcrootn_to_cwdn = 0.0;               // deadcrootn -> cwdn
  double m_retransn_to_litr1n = 0.0;               // retransn -> litr1n
  double m_leafn_to_fire = 0.0;                    // leafn -> fire_snk
  double m_frootn_to_fire = 0.0;                   // frootn -> fire_snk
  double m_leafn_storage_to_fire = 0.0;            // leafn_storage -> fire_snk
  double m_frootn_storage_to_fire = 0.0;           // frootn_storage -> fire_snk
  double m_livestemn_storage_to_fire = 0.0;        // livestemn_storage -> fire_snk
  double m_deadstemn_storage_to_fire = 0.0;        // deadstemn_storage -> fire_snk
  double m_livecrootn_storage_to_fire = 0.0;       // livecrootn_storage -> fire_snk
  double m_deadcrootn_storage_to_fire = 0.0;       // deadcrootn_storage -> fire_snk
  double m_leafn_transfer_to_fire = 0.0;           // leafn_transfer -> fire_snk
  double m_frootn_transfer_to_fire = 0.0;          // frootn_transfer -> fire_snk
  double m_livestemn_transfer_to_fire = 0.0;       // livestemn_transfer -> fire_snk
  double m_deadstemn_transfer_to_fire = 0.0;       // deadstemn_transfer -> fire_snk
  double m_livecrootn_transfer_to_fire = 0.0;      // livecrootn_transfer -> fire_snk
  double m_deadcrootn_transfer_to_fire = 0.0;      // deadcrootn_transfer -> fire_snk
  double m_livestemn_to_fire = 0.0;                // livestemn -> fire_snk
  double m_deadstemn_to_fire = 0.0;                // deadstemn -> fire_snk
  double m_livecrootn_to_fire = 0.0;               // livecrootn -> fire_snk
  double m_deadcrootn_to_fire = 0.0;               // deadcrootn -> fire_snk
  double m_retransn_to_fire = 0.0;                 // retransn -> fire_snk
  double m_litr1n_to_fire = 0.0;                   // litr1n -> fire_snk
  double m_litr2n_to_fire = 0.0;                   // litr2n -> fire_snk
  double m_litr3n_to_fire = 0.0;                   // litr3n -> fire_snk
  double m_litr4n_to_fire = 0.0;                   // litr4n -> fire_snk
  double m_cwdn_to_fire = 0.0;                     // cwdn -> fire_snk
  double leafn_transfer_to_leafn = 0.0;            // leafn_transfer -> leafn
  double frootn_transfer_to_frootn = 0.0;          // frootn_transfer -> frootn
  double livestemn_transfer_to_livestemn = 0.0;    // livestemn_transfer -> livestemn
  double deadstemn_transfer_to_deadstemn = 0.0;    // deadstemn_transfer -> deadstemn
  double livecrootn_transfer_to_livecrootn = 0.0;  // livecrootn_transfer -> livecrootn
  double deadcrootn_transfer_to_deadcrootn = 0.0;  // deadcrootn_transfer -> deadcrootn
  double leafn_to_litr1n = 0.0;                    // leafn -> litr1n
  double leafn_to_litr2n = 0.0;                    // leafn -> litr2n
  double leafn_to_litr3n = 0.0;                    // leafn -> litr3n
  double leafn_to_litr4n = 0.0;                    // leafn -> litr4n
  double leafn_to_retransn = 0.0;                  // leafn -> retransn
  double frootn_to_litr1n = 0.0;                   // frootn -> litr1n
  double frootn_to_litr2n = 0.0;                   // frootn -> litr2n
  double frootn_to_litr3n = 0.0;                   // frootn -> litr3n
  double frootn_to_litr4n = 0.0;                   // frootn -> litr4n
  double ndep_to_sminn = 0.0;                    // -> sminn (and ndep_src grows by the same amount)
  double nfix_to_sminn = 0.0;                    // -> sminn (and nfix_src grows by the same amount)
  double cwdn_to_litr2n = 0.0;                   // cwdn -> litr2n
  double cwdn_to_litr3n = 0.0;                   // cwdn -> litr3n
  double cwdn_to_litr4n = 0.0;                   // cwdn -> litr4n
  double litr1n_to_soil1n = 0.0;                 // litr1n -> soil1n
  double sminn_to_soil1n_l1 = 0.0;               // sminn -> soil1n
  double litr2n_to_soil2n = 0.0;                 // litr2n -> soil2n
  double sminn_to_soil2n_l2 = 0.0;               // sminn -> soil2n
  double litr3n_to_litr2n = 0.0;                 // litr3n -> litr2n
  double litr4n_to_soil3n = 0.0;                 // litr4n -> soil3n
  double sminn_to_soil3n_l4 = 0.0;               // sminn -> soil3n
  double soil1n_to_soil2n = 0.0;                 // soil1n -> soil2n
  double sminn_to_soil2n_s1 = 0.0;               // sminn -> soil2n
  double soil2n_to_soil3n = 0.0;                 // soil2n -> soil3n
  double sminn_to_soil3n_s2 = 0.0;               // sminn -> soil3n
  double soil3n_to_soil4n = 0.0;                 // soil3n -> soil4n
  double sminn_to_soil4n_s3 = 0.0;               // sminn -> soil4n
  double soil4n_to_sminn = 0.0;                  // soil4n -> sminn
  double sminn_to_nvol_l1s1 = 0.0;               // sminn -> nvol_snk
  double sminn_to_nvol_l2s2 = 0.0;               // sminn -> nvol_snk
  double sminn_to_nvol_l4s3 = 0.0;               // sminn -> nvol_snk
  double sminn_to_nvol_s1s2 = 0.0;               // sminn -> nvol_snk
  double sminn_to_nvol_s2s3 = 0.0;               // sminn -> nvol_snk
  double sminn_to_nvol_s3s4 = 0.0;               // sminn -> nvol_snk
  double sminn_to_nvol_s4 = 0.0;                 // sminn -> nvol_snk
  double sminn_leached = 0.0;                    // sminn -> nleached_snk
  double retransn_to_npool = 0.0;                // retransn -> npool
  double sminn_to_npool = 0.0;                   // sminn -> npool
  double npool_to_leafn = 0.0;                   // npool -> leafn
  double npool_to_leafn_storage = 0.0;           // npool -> leafn_storage
  double npool_to_frootn = 0.0;                  // npool -> frootn
  double npool_to_frootn_storage = 0.0;          // npool -> frootn_storage
  double npool_to_livestemn = 0.0;               // npool -> livestemn
  double npool_to_livestemn_storage = 0.0;       // npool -> livestemn_storage
  double npool_to_deadstemn = 0.0;               // npool -> deadstemn
  double npool_to_deadstemn_storage = 0.0;       // npool -> deadstemn_storage
  double npool_to_livecrootn = 0.0;              // npool -> livecrootn
  double npool_to_livecrootn_storage = 0.0;      // npool -> livecrootn_storage
  double npool_to_deadcrootn = 0.0;              // npool -> deadcrootn
  double npool_to_deadcrootn_storage = 0.0;      // npool -> deadcrootn_storage
  double leafn_storage_to_leafn_transfer = 0.0;  // leafn_storage -> leafn_transfer
  double frootn_storage_to_frootn_transfer = 0.0;        // frootn_storage -> frootn_transfer
  double livestemn_storage_to_livestemn_transfer = 0.0;  // livestemn_storage -> livestemn_transfer
  double deadstemn_storage_to_deadstemn_transfer = 0.0;  // deadstemn_storage -> deadstemn_transfer
  double livecrootn_storage_to_livecrootn_transfer =
      0.0;  // livecrootn_storage -> livecrootn_transfer
  double deadcrootn_storage_to_deadcrootn_transfer =
      0.0;                                // deadcrootn_storage -> deadcrootn_transfer
  double livestemn_to_deadstemn = 0.0;    // livestemn -> deadstemn
  double livestemn_to_retransn = 0.0;     // livestemn -> retransn
  double livecrootn_to_deadcrootn = 0.0;  // livecrootn -> deadcrootn
  double livecrootn_to_retransn = 0.0;    // livecrootn -> retransn
};

// Input and output of one photosynthesis call (one leaf class).
struct psn {
  int c3 = 0;          // flag; 1 = C3, 0 = C4 (epc.c3_psn)
  double pa = 0.0;     // Pa; air pressure (metv.pa)
  double co2 = 0.0;    // ppm; atmospheric CO2 (metv.co2)
  double t = 0.0;      // deg C; leaf temperature = metv.tday
  double lnc = 0.0;    // kgN/m2; leaf N per unit projected leaf area
  double flnr = 0.0;   // proportion; fraction of leaf N in Rubisco (epc.flnr)
  double ppfd = 0.0;   // µmol/m2/s; photon flux density absorbed per unit leaf area
  double g = 0.0;      // µmol/m2/s/Pa; leaf conductance to CO2
  double dlmr = 0.0;   // µmol/m2/s; daylight leaf maintenance respiration per unit leaf area
  double ci = 0.0;     // Pa; intercellular CO2 partial pressure
  double o2 = 0.0;     // Pa; atmospheric O2 partial pressure
  double ca = 0.0;     // Pa; atmospheric CO2 partial pressure (C4: scaled, see below)
  double gamma = 0.0;  // Pa; CO2 compensation point without dark respiration
  double kc = 0.0;     // Pa; Michaelis-Menten constant for carboxylation
  double ko = 0.0;     // Pa; Michaelis-Menten constant for oxygenation
  double vmax = 0.0;   // µmol/m2/s; maximum carboxylation rate
  double jmax = 0.0;   // µmol/m2/s; maximum electron transport rate
  double j = 0.0;      // µmol/m2/s; electron transport rate at the given ppfd
  double av = 0.0;     // µmol/m2/s; carboxylation-limited net assimilation
  double aj = 0.0;     // µmol/m2/s; electron-transport-limited net assimilation
  double a = 0.0;      // µmol/m2/s; net assimilation, the smaller of av and aj
};

// Potential decomposition fluxes handed from decomp to the allocation.
struct decomp_potentials {
  double pot_mineralized = 0.0;  // kgN/m2/d; potential gross mineralization: minus the sum of the
                                 // negative step fluxes, plus the soil-4 mineralization
  double pot_immob = 0.0;  // kgN/m2/d; potential immobilization: sum of the positive step fluxes
  double pot_litr1c_loss = 0.0;  // kgC/m2/d; potential C loss of litr1c
  double pot_immob_l1s1 = 0.0;   // kgN/m2/d; potential mineral-N flux of step l1s1
  double pot_litr2c_loss = 0.0;  // kgC/m2/d; potential C loss of litr2c
  double pot_immob_l2s2 = 0.0;   // kgN/m2/d; potential mineral-N flux of step l2s2
  double pot_litr4c_loss = 0.0;  // kgC/m2/d; potential C loss of litr4c
  double pot_immob_l4s3 = 0.0;   // kgN/m2/d; potential mineral-N flux of step l4s3
  double pot_soil1c_loss = 0.0;  // kgC/m2/d; potential C loss of soil1c
  double pot_immob_s1s2 = 0.0;   // kgN/m2/d; potential mineral-N flux of step s1s2
  double pot_soil2c_loss = 0.0;  // kgC/m2/d; potential C loss of soil2c
  double pot_immob_s2s3 = 0.0;   // kgN/m2/d; potential mineral-N flux of step s2s3
  double pot_soil3c_loss = 0.0;  // kgC/m2/d; potential C loss of soil3c
  double pot_immob_s3s4 = 0.0;   // kgN/m2/d; potential mineral-N flux of step s3s4
  double pot_soil4c_loss = 0.0;  // kgC/m2/d; potential C loss of soil4c
  double k_litr4 = 0.0;  // 1/d; the day's rate constant of litr4c (0.014 × rate scalar), used for
                         // the litr3c release
};

// ---------------------------------------------------------------------------
// Phenology and ecophysiological variables
// ---------------------------------------------------------------------------

// Per-day phenological calendar of the whole met record (metyears x 365).
struct phenarray {
  std::vector<int> remdays_curgrowth;  // days left in the growth period, counting the day
  std::vector<int> remdays_transfer;   // days left in the transfer period, counting the day
  std::vector<int> remdays_litfall;    // days left in the litterfall period, counting the day
  std::vector<int> predays_transfer;   // days of the transfer period already passed
  std::vector<int> predays_litfall;    // days of the litterfall period already passed
};

// The day's phenological counters.
struct phenvar {
  double remdays_curgrowth = 0.0;  // days;
  double remdays_transfer = 0.0;   // days;
  double remdays_litfall = 0.0;    // days;
  double predays_transfer = 0.0;   // days;
  double predays_litfall = 0.0;    // days;
};

// Derived ecophysiological variables shared by all processes.
struct epvar {
  double day_leafc_litfall_increment = 0.0;   // kgC m-2 d-1; daily leaf litterfall amount
  double day_frootc_litfall_increment = 0.0;  // kgC m-2 d-1; daily fine-root litterfall amount
  double day_livestemc_turnover_increment =
      0.0;  // kgC m-2 d-1; daily live-stem to dead-stem turnover amount
  double day_livecrootc_turnover_increment =
      0.0;                         // kgC m-2 d-1; daily live to dead coarse-root turnover amount
  double annmax_leafc = 0.0;       // kgC m-2; year-to-date maximum of leafc
  double annmax_frootc = 0.0;      // kgC m-2; year-to-date maximum of frootc
  double annmax_livestemc = 0.0;   // kgC m-2; year-to-date maximum of livestemc
  double annmax_livecrootc = 0.0;  // kgC m-2; year-to-date maximum of livecrootc
  double dsr = 0.0;                // days; days since rain, drying counter of soil evaporation
  double proj_lai = 0.0;           // m2 m-2; projected leaf area index
  double all_lai = 0.0;            // m2 m-2; all-sided leaf area index
  double plaisun = 0.0;            // m2 m-2; sunlit projected leaf area index
  double plaishade = 0.0;          // m2 m-2; shaded projected leaf area index
  double sun_proj_sla = 0.0;       // m2 kgC-1; projected specific leaf area of sunlit leaves
  double shade_proj_sla = 0.0;     // m2 kgC-1; projected specific leaf area of shaded leaves
  double psi = 0.0;                // MPa; soil water potential
  double vwc = 0.0;                // m3 m-3; volumetric soil water content
  double dlmr_area_sun =
      0.0;  // umol m-2 s-1; daylight leaf maintenance respiration per unit sunlit leaf area
  double dlmr_area_shade = 0.0;     // umol m-2 s-1; the same per unit shaded leaf area
  double gl_t_wv_sun = 0.0;         // m s-1; total leaf conductance to water vapour, sunlit
  double gl_t_wv_shade = 0.0;       // m s-1; total leaf conductance to water vapour, shaded
  double assim_sun = 0.0;           // umol m-2 s-1; net assimilation per unit sunlit leaf area
  double assim_shade = 0.0;         // umol m-2 s-1; net assimilation per unit shaded leaf area
  double t_scalar = 0.0;            // 1; decomposition rate scalar for soil temperature
  double w_scalar = 0.0;            // 1; decomposition rate scalar for soil water potential
  double rate_scalar = 0.0;         // 1; product of the two scalars
  double daily_gross_nmin = 0.0;    // kgN m-2 d-1; gross nitrogen mineralization of the day
  double daily_gross_nimmob = 0.0;  // kgN m-2 d-1; actual gross nitrogen immobilization of the day
  double daily_net_nmin = 0.0;      // kgN m-2 d-1; net nitrogen mineralization of the day
  double m_tmin = 0.0;              // 1; conductance multiplier for the night minimum temperature
  double m_psi = 0.0;               // 1; conductance multiplier for soil water potential
  double m_co2 = 0.0;               // 1; conductance multiplier for CO2 (always 1.0)
  double m_ppfd_sun = 0.0;          // 1; conductance multiplier for light, sunlit
  double m_ppfd_shade = 0.0;        // 1; conductance multiplier for light, shaded
  double m_vpd = 0.0;               // 1; conductance multiplier for vapour pressure deficit
  double m_final_sun = 0.0;         // 1; product of the multipliers, sunlit (at least 1e-8)
  double m_final_shade = 0.0;       // 1; product of the multipliers, shaded (at least 1e-8)
  double gl_bl =
      0.0;  // m s-1; leaf boundary-layer conductance, corrected for temperature and pressure
  double gl_c = 0.0;        // m s-1; leaf cuticular conductance, corrected
  double gl_s_sun = 0.0;    // m s-1; leaf stomatal conductance, sunlit
  double gl_s_shade = 0.0;  // m s-1; leaf stomatal conductance, shaded
  double gl_e_wv = 0.0;     // m s-1; leaf conductance to evaporated water vapour (= gl_bl)
  double gl_sh = 0.0;       // m s-1; leaf conductance to sensible heat (= gl_bl)
  double gc_e_wv =
      0.0;             // m s-1; canopy conductance to evaporated water vapour (= gl_bl × proj_lai)
  double gc_sh = 0.0;  // m s-1; canopy conductance to sensible heat (= gl_bl × proj_lai)
  double ytd_maxplai = 0.0;  // m2 m-2; year-to-date maximum of proj_lai
};

// ---------------------------------------------------------------------------
// Evapotranspiration
// ---------------------------------------------------------------------------

// Input of the Penman-Monteith routine.
struct pmvar {
  double ta = 0.0;    // deg C; air temperature
  double pa = 0.0;    // Pa; air pressure
  double vpd = 0.0;   // Pa; vapour pressure deficit
  double irad = 0.0;  // W m-2; radiation absorbed by the evaporating surface
  double rv = 0.0;    // s m-1; resistance to water vapour transfer
  double rh = 0.0;    // s m-1; resistance to sensible heat transfer
};

// ---------------------------------------------------------------------------
// Carbon summary
// ---------------------------------------------------------------------------

// The day's carbon budget, run-long sums and carbon totals (kgC m-2).
struct summary {
  double daily_npp = 0.0;  // daily_gpp − daily_mr − daily_gr
  double daily_nep = 0.0;  // daily_npp − daily_hr
  double daily_nbp = 0.0;  // daily_nep − daily_fire
  double daily_gpp = 0.0;  // cf.psnsun_to_cpool + cf.psnshade_to_cpool
  double daily_mr =
      0.0;  // cf.leaf_day_mr + cf.leaf_night_mr + cf.froot_mr + cf.livestem_mr + cf.livecroot_mr
  double daily_gr = 0.0;    // the 18 growth-respiration fluxes of cf, cpool_leaf_gr to
                            // transfer_deadcroot_gr (current, storage and transfer growth of leaf,
                            // fine root, live and dead stem, live and dead coarse root)
  double daily_hr = 0.0;    // cf.litr1_hr + cf.litr2_hr + cf.litr4_hr + cf.soil1_hr + cf.soil2_hr +
                            // cf.soil3_hr + cf.soil4_hr
  double daily_fire = 0.0;  // the 25 fire fluxes of cf, m_leafc_to_fire to m_cwdc_to_fire
  double daily_litfallc = 0.0;  // the 26 mortality fluxes of cf to litter and coarse woody debris
                                // (m_leafc_to_litr1c to m_gresp_transfer_to_litr1c) + the 8
                                // litterfall fluxes (leafc_to_litr1c to frootc_to_litr4c)
  double cum_npp = 0.0;         // running sum of daily_npp
  double cum_nep = 0.0;         // running sum of daily_nep
  double cum_nbp = 0.0;         // running sum of daily_nbp
  double cum_gpp = 0.0;         // running sum of daily_gpp
  double cum_mr = 0.0;          // running sum of daily_mr
  double cum_gr = 0.0;          // running sum of daily_gr
  double cum_hr = 0.0;          // running sum of daily_hr
  double cum_fire = 0.0;        // running sum of daily_fire
  double vegc = 0.0;            // the 20 plant pools of cs (leafc to gresp_transfer) + cs.cpool
  double litrc = 0.0;           // cs.cwdc + cs.litr1c + cs.litr2c + cs.litr3c + cs.litr4c
  double soilc = 0.0;           // cs.soil1c + cs.soil2c + cs.soil3c + cs.soil4c
  double totalc = 0.0;          // soilc + litrc + vegc
};

// ---------------------------------------------------------------------------
// Restart record
// ---------------------------------------------------------------------------

// State carried between runs: 584 bytes, also the exact content of a restart file.
struct restart_data {
  double soilwater = 0.0;
  double snowpack = 0.0;
  double canopyw = 0.0;
  double leafc = 0.0;
  double leafc_storage = 0.0;
  double leafc_transfer = 0.0;
  double frootc = 0.0;
  double frootc_storage = 0.0;
  double frootc_transfer = 0.0;
  double livestemc = 0.0;
  double livestemc_storage = 0.0;
  double livestemc_transfer = 0.0;
  double deadstemc = 0.0;
  double deadstemc_storage = 0.0;
  double deadstemc_transfer = 0.0;
  double livecrootc = 0.0;
  double livecrootc_storage = 0.0;
  double livecrootc_transfer = 0.0;
  double deadcrootc = 0.0;
  double deadcrootc_storage = 0.0;
  double deadcrootc_transfer = 0.0;
  double gresp_storage = 0.0;
  double gresp_transfer = 0.0;
  double cwdc = 0.0;
  double litr1c = 0.0;
  double litr2c = 0.0;
  double litr3c = 0.0;
  double litr4c = 0.0;
  double soil1c = 0.0;
  double soil2c = 0.0;
  double soil3c = 0.0;
  double soil4c = 0.0;
  double cpool = 0.0;
  double leafn = 0.0;
  double leafn_storage = 0.0;
  double leafn_transfer = 0.0;
  double frootn = 0.0;
  double frootn_storage = 0.0;
  double frootn_transfer = 0.0;
  double livestemn = 0.0;
  double livestemn_storage = 0.0;
  double livestemn_transfer = 0.0;
  double deadstemn = 0.0;
  double deadstemn_storage = 0.0;
  double deadstemn_transfer = 0.0;
  double livecrootn = 0.0;
  double livecrootn_storage = 0.0;
  double livecrootn_transfer = 0.0;
  double deadcrootn = 0.0;
  double deadcrootn_storage = 0.0;
  double deadcrootn_transfer = 0.0;
  double cwdn = 0.0;
  double litr1n = 0.0;
  double litr2n = 0.0;
  double litr3n = 0.0;
  double litr4n = 0.0;
  double soil1n = 0.0;
  double soil2n = 0.0;
  double soil3n = 0.0;
  double soil4n = 0.0;
  double sminn = 0.0;
  double retransn = 0.0;
  double npool = 0.0;
  double day_leafc_litfall_increment = 0.0;
  double day_frootc_litfall_increment = 0.0;
  double day_livestemc_turnover_increment = 0.0;
  double day_livecrootc_turnover_increment = 0.0;
  double annmax_leafc = 0.0;
  double annmax_frootc = 0.0;
  double annmax_livestemc = 0.0;
  double annmax_livecrootc = 0.0;
  double dsr = 0.0;
  int metyr = 0;    // met year index at which a continuing run begins
  int padding = 0;  // written as 0, ignored when read
};

// ---------------------------------------------------------------------------
// Run bundles
// ---------------------------------------------------------------------------

// Everything the daily loops read; the driver's readers fill it in place.
struct simin {
  restart_data restart;  // record read from the input restart file
  control ctrl;
  ndepcontrol ndepctrl;
  co2control co2;
  struct metarr metarr;
  wstate ws;           // initial water state
  struct cinit cinit;  // first-year maximum leaf and stem carbon
  cstate cs;           // initial carbon state
  nstate ns;           // initial nitrogen state
  siteconst sitec;
  epconst epc;
  // The host's cancellation flag (or null): once it is set, the run stops
  // at the start of its next simulated year, as a failed run.
  const std::atomic<bool>* cancel = nullptr;
};

// What a run saw of its stand in the current year, started over at each
// year end.
struct stand_year {
  double live_c = 0.0;   // kgC m-2, largest leaf + fine-root C of any day
  double vegc = 0.0;     // kgC m-2, largest vegetation C of any day
  double max_lai = 0.0;  // m2 m-2, largest projected LAI of any day
  double outflow = 0.0;  // kg m-2, soil-water outflow (drainage and runoff)
  double prcp = 0.0;     // kg m-2, precipitation
};

// What a run saw of its stand, for the diagnostics of a run that ended:
// whether it died, the largest leaf area, and whether its soil mineral N kept
// rising. Updated once a day (stand_watch_day) and at each year end
// (stand_watch_year_end); the loop allocates nothing for it.
struct stand_watch {
  stand_year year;             // the current year
  int years = 0;               // years ended
  int dead_from = -1;          // 0-based year since which every year had no leaf or fine-root C
                               // on any day, or vegetation C never above 0; -1: alive
  bool dead_by_vegc = false;   // the vegetation C, not the leaf and fine-root C, said so
  double max_lai = 0.0;        // m2 m-2, largest projected LAI of any day
  int max_lai_year = -1;       // 0-based year of it
  double sminn_end = 0.0;      // kgN m-2, soil mineral N at the last year end
  int sminn_rising_years = 0;  // the last year ends at each of which it was above the one before
  stand_year last;             // the last year ended
};

// Everything the daily loops write through.
struct simout {
  restart_data restart;                  // filled at the end of a run that writes a restart file
  file dayout;                           // copy of outputctrl::dayout
  file monavgout;                        // copy of outputctrl::monavgout
  file annavgout;                        // copy of outputctrl::annavgout
  file annout;                           // copy of outputctrl::annout
  file anntext;                          // copy of outputctrl::anntext
  double spinup_resid_trend = 0.0;       // residual trend at which the spinup stopped
  int spinup_years = 0;                  // number of spinup years run
  int spinup_steady = 0;                 // 1: the spinup stopped at a confirmed steady state
  const char* failed_balance = nullptr;  // "water", "carbon" or "nitrogen": the failed check
  double spinup_soilc_trend = 0.0;       // kgC m-2 yr-1, soil carbon trend of its last test
  // The semi-analytic spinup: its solving passes, the years they took (part
  // of spinup_years), and why it went on as the block loop from the start
  // of a cycle instead (null: it did not).
  int spinup_passes = 0;                  // passes whose steady state was solved
  int spinup_pass_years = 0;              // years simulated in the passes
  const char* spinup_fallback = nullptr;  // why the solve was given up
  stand_watch watch;                      // what the run saw of its stand
};

// How a spinup reaches the steady state: by the block loop alone
// (specified), or first by passes over the met record whose mean fluxes give
// the steady state of the slow pools, then by the block loop from there,
// which confirms it (semi_analytic).
enum class spinup_method { specified, semi_analytic };

// The model version, as the header of the annual text file shows it.
constexpr const char* kModelVersion = "4.1.1";

// One day as a fraction of the model's 365-day year, for daily shares of
// annual amounts.
constexpr double kDaysPerYearInv = 0.0027397260273972603;  // 1/365, yr d-1

// The output map: output code k reads the double at entry k (null: no variable).
constexpr int kOutputMapSize = 700;
using output_map = std::array<double*, kOutputMapSize>;

// ---------------------------------------------------------------------------
// Layout checks
// ---------------------------------------------------------------------------

static_assert(sizeof(metvar) == 20 * sizeof(double));
static_assert(sizeof(wstate) == 9 * sizeof(double));
static_assert(sizeof(wflux) == 10 * sizeof(double));
static_assert(sizeof(cstate) == 50 * sizeof(double));
static_assert(sizeof(nstate) == 35 * sizeof(double));
static_assert(sizeof(cflux) == 129 * sizeof(double));
static_assert(sizeof(nflux) == 117 * sizeof(double));
static_assert(sizeof(phenvar) == 5 * sizeof(double));
static_assert(sizeof(epvar) == 46 * sizeof(double));
static_assert(sizeof(decomp_potentials) == 16 * sizeof(double));
static_assert(sizeof(pmvar) == 6 * sizeof(double));
static_assert(sizeof(summary) == 21 * sizeof(double));
static_assert(sizeof(epconst) == 6 * sizeof(int) + 41 * sizeof(double));
static_assert(offsetof(epconst, transfer_pdays) == 24);
static_assert(offsetof(epconst, deadwood_flig) == 24 + 40 * 8);
static_assert(sizeof(psn) == 8 + 20 * sizeof(double));
static_assert(offsetof(psn, pa) == 8);
static_assert(offsetof(psn, a) == 8 + 19 * 8);
static_assert(sizeof(climchange) == 5 * sizeof(double));
static_assert(sizeof(siteconst) == 12 * sizeof(double));
static_assert(sizeof(cinit) == 2 * sizeof(double));
static_assert(sizeof(restart_data) == 584);
static_assert(offsetof(restart_data, soilwater) == 0);
static_assert(offsetof(restart_data, leafc) == 24);
static_assert(offsetof(restart_data, cpool) == 256);
static_assert(offsetof(restart_data, leafn) == 264);
static_assert(offsetof(restart_data, npool) == 496);
static_assert(offsetof(restart_data, day_leafc_litfall_increment) == 504);
static_assert(offsetof(restart_data, dsr) == 568);
static_assert(offsetof(restart_data, metyr) == 576);
static_assert(offsetof(restart_data, padding) == 580);
static_assert(sizeof(int) == 4 && sizeof(float) == 4 && sizeof(double) == 8);
static_assert(offsetof(cstate, fire_snk) == 49 * sizeof(double));
static_assert(offsetof(nstate, fire_snk) == 34 * sizeof(double));
static_assert(offsetof(cflux, livecrootc_to_deadcrootc) == 128 * sizeof(double));
static_assert(offsetof(nflux, livecrootn_to_retransn) == 116 * sizeof(double));
static_assert(offsetof(epvar, ytd_maxplai) == 45 * sizeof(double));
static_assert(offsetof(summary, totalc) == 20 * sizeof(double));
static_assert(offsetof(metvar, dayl) == 19 * sizeof(double));

// ---------------------------------------------------------------------------
// Records of the daily loop
// ---------------------------------------------------------------------------

// The previous day's balance of each mass-balance check, owned by the daily
// loop for the length of one run (sources - sinks - storage).
struct balance_state {
  double water = 0.0;     // kg m-2
  double carbon = 0.0;    // kgC m-2
  double nitrogen = 0.0;  // kgN m-2
};

// The seven sums behind one line of the annual text file, reset at the start
// of every simulation year.
struct annual_text_sums {
  double ann_prcp = 0.0;    // kg m-2 (mm), sum of the daily precipitation
  double ann_tavg = 0.0;    // deg C, mean of the 365 daily mean air temperatures
  double ann_maxlai = 0.0;  // m2 m-2, largest projected leaf area index of the year
  double ann_et = 0.0;      // mm yr-1, transpiration and evaporation
  double ann_of = 0.0;      // mm yr-1, soil water outflow
  double ann_npp = 0.0;     // gC m-2 yr-1, net primary production
  double ann_nbp = 0.0;     // gC m-2 yr-1, net biome production
};

// The three blocks of a spinup cycle, in the order they run.
enum class spinup_phase {
  supplemented = 0,  // allocation adds the N supplement while it applies; not summed
  first_sum = 1,     // the daily soil and total carbon summed into the first sums
  second_sum = 2,    // summed into the second sums; the steady-state test follows
};

// The block bookkeeping of a spinup run: years run in blocks tied to the met
// record, each block in one of three phases, with a steady-state test of the
// soil carbon at the end of every third block.
struct spinup_state {
  int nblock = 0;                                   // years per block
  int block_year = 0;                               // 0-based year within the current block
  int spinyears = 0;                                // years simulated so far
  spinup_phase phase = spinup_phase::supplemented;  // phase of the current block
  int steady = 0;                                   // a steady-state test has passed
  int supplement = 1;         // supplemented blocks use the N supplement while steady is 0
  int confirmed = 0;          // the latest test made while steady was 1 passed
  double nsupp_weight = 0.0;  // share of the N shortfall supplied this year
  double soilc_sum1 = 0.0;    // kgC m-2 summed over the days of the last first_sum block
  double soilc_sum2 = 0.0;    // kgC m-2 summed over the days of the last second_sum block
  double totalc_sum1 = 0.0;   // kgC m-2 summed over the days of the last first_sum block
  double totalc_sum2 = 0.0;   // kgC m-2 summed over the days of the last second_sum block
  double trend = 0.0;         // kgC m-2 yr-1, soil carbon trend found by the latest test
};

// The steady-state test passes while the soil carbon trend stays within it.
constexpr double kSpinupTolerance = 0.0005;  // kgC m-2 yr-1
