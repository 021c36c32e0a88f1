// Field lists shared by the engine routines: which fields of the loop's
// records are pools, sinks, respiration or fire fluxes, and which are carried
// by the restart record. Each list is written once, in field order, and the
// routines walk it, so sums keep the order of the fields.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "pindor_records.h"

namespace engine_fields {

// A field of the restart record and the working-record field it copies.
template <typename Rec>
struct carried {
  double restart_data::*saved;
  double Rec::*working;
};

// Water pools carried by the restart record (the first 3 fields of wstate).
inline constexpr std::array<carried<wstate>, 3> kRestartWater = {{
    {&restart_data::soilwater, &wstate::soilwater},
    {&restart_data::snowpack, &wstate::snowpack},
    {&restart_data::canopyw, &wstate::canopyw},
}};

// The 30 carbon pools (the first 30 fields of cstate).
inline constexpr std::array<carried<cstate>, 30> kRestartCarbon = {{
    {&restart_data::leafc, &cstate::leafc},
    {&restart_data::leafc_storage, &cstate::leafc_storage},
    {&restart_data::leafc_transfer, &cstate::leafc_transfer},
    {&restart_data::frootc, &cstate::frootc},
    {&restart_data::frootc_storage, &cstate::frootc_storage},
    {&restart_data::frootc_transfer, &cstate::frootc_transfer},
    {&restart_data::livestemc, &cstate::livestemc},
    {&restart_data::livestemc_storage, &cstate::livestemc_storage},
    {&restart_data::livestemc_transfer, &cstate::livestemc_transfer},
    {&restart_data::deadstemc, &cstate::deadstemc},
    {&restart_data::deadstemc_storage, &cstate::deadstemc_storage},
    {&restart_data::deadstemc_transfer, &cstate::deadstemc_transfer},
    {&restart_data::livecrootc, &cstate::livecrootc},
    {&restart_data::livecrootc_storage, &cstate::livecrootc_storage},
    {&restart_data::livecrootc_transfer, &cstate::livecrootc_transfer},
    {&restart_data::deadcrootc, &cstate::deadcrootc},
    {&restart_data::deadcrootc_storage, &cstate::deadcrootc_storage},
    {&restart_data::deadcrootc_transfer, &cstate::deadcrootc_transfer},
    {&restart_data::gresp_storage, &cstate::gresp_storage},
    {&restart_data::gresp_transfer, &cstate::gresp_transfer},
    {&restart_data::cwdc, &cstate::cwdc},
    {&restart_data::litr1c, &cstate::litr1c},
    {&restart_data::litr2c, &cstate::litr2c},
    {&restart_data::litr3c, &cstate::litr3c},
    {&restart_data::litr4c, &cstate::litr4c},
    {&restart_data::soil1c, &cstate::soil1c},
    {&restart_data::soil2c, &cstate::soil2c},
    {&restart_data::soil3c, &cstate::soil3c},
    {&restart_data::soil4c, &cstate::soil4c},
    {&restart_data::cpool, &cstate::cpool},
}};

// The 30 nitrogen pools (the first 30 fields of nstate).
inline constexpr std::array<carried<nstate>, 30> kRestartNitrogen = {{
    {&restart_data::leafn, &nstate::leafn},
    {&restart_data::leafn_storage, &nstate::leafn_storage},
    {&restart_data::leafn_transfer, &nstate::leafn_transfer},
    {&restart_data::frootn, &nstate::frootn},
    {&restart_data::frootn_storage, &nstate::frootn_storage},
    {&restart_data::frootn_transfer, &nstate::frootn_transfer},
    {&restart_data::livestemn, &nstate::livestemn},
    {&restart_data::livestemn_storage, &nstate::livestemn_storage},
    {&restart_data::livestemn_transfer, &nstate::livestemn_transfer},
    {&restart_data::deadstemn, &nstate::deadstemn},
    {&restart_data::deadstemn_storage, &nstate::deadstemn_storage},
    {&restart_data::deadstemn_transfer, &nstate::deadstemn_transfer},
    {&restart_data::livecrootn, &nstate::livecrootn},
    {&restart_data::livecrootn_storage, &nstate::livecrootn_storage},
    {&restart_data::livecrootn_transfer, &nstate::livecrootn_transfer},
    {&restart_data::deadcrootn, &nstate::deadcrootn},
    {&restart_data::deadcrootn_storage, &nstate::deadcrootn_storage},
    {&restart_data::deadcrootn_transfer, &nstate::deadcrootn_transfer},
    {&restart_data::cwdn, &nstate::cwdn},
    {&restart_data::litr1n, &nstate::litr1n},
    {&restart_data::litr2n, &nstate::litr2n},
    {&restart_data::litr3n, &nstate::litr3n},
    {&restart_data::litr4n, &nstate::litr4n},
    {&restart_data::soil1n, &nstate::soil1n},
    {&restart_data::soil2n, &nstate::soil2n},
    {&restart_data::soil3n, &nstate::soil3n},
    {&restart_data::soil4n, &nstate::soil4n},
    {&restart_data::sminn, &nstate::sminn},
    {&restart_data::retransn, &nstate::retransn},
    {&restart_data::npool, &nstate::npool},
}};

// The plant variables that span days (the first 9 fields of epvar).
inline constexpr std::array<carried<epvar>, 9> kRestartPlant = {{
    {&restart_data::day_leafc_litfall_increment, &epvar::day_leafc_litfall_increment},
    {&restart_data::day_frootc_litfall_increment, &epvar::day_frootc_litfall_increment},
    {&restart_data::day_livestemc_turnover_increment, &epvar::day_livestemc_turnover_increment},
    {&restart_data::day_livecrootc_turnover_increment, &epvar::day_livecrootc_turnover_increment},
    {&restart_data::annmax_leafc, &epvar::annmax_leafc},
    {&restart_data::annmax_frootc, &epvar::annmax_frootc},
    {&restart_data::annmax_livestemc, &epvar::annmax_livestemc},
    {&restart_data::annmax_livecrootc, &epvar::annmax_livecrootc},
    {&restart_data::dsr, &epvar::dsr},
}};

// The 18 carbon sinks, leaf_mr_snk to fire_snk.
inline constexpr std::array<double cstate::*, 18> kCarbonSinks = {
    &cstate::leaf_mr_snk,      &cstate::leaf_gr_snk,      &cstate::froot_mr_snk,
    &cstate::froot_gr_snk,     &cstate::livestem_mr_snk,  &cstate::livestem_gr_snk,
    &cstate::deadstem_gr_snk,  &cstate::livecroot_mr_snk, &cstate::livecroot_gr_snk,
    &cstate::deadcroot_gr_snk, &cstate::litr1_hr_snk,     &cstate::litr2_hr_snk,
    &cstate::litr4_hr_snk,     &cstate::soil1_hr_snk,     &cstate::soil2_hr_snk,
    &cstate::soil3_hr_snk,     &cstate::soil4_hr_snk,     &cstate::fire_snk,
};

// The 18 growth-respiration fluxes, cpool_leaf_gr to transfer_deadcroot_gr.
inline constexpr std::array<double cflux::*, 18> kGrowthResp = {
    &cflux::cpool_leaf_gr,      &cflux::cpool_leaf_storage_gr,      &cflux::transfer_leaf_gr,
    &cflux::cpool_froot_gr,     &cflux::cpool_froot_storage_gr,     &cflux::transfer_froot_gr,
    &cflux::cpool_livestem_gr,  &cflux::cpool_livestem_storage_gr,  &cflux::transfer_livestem_gr,
    &cflux::cpool_deadstem_gr,  &cflux::cpool_deadstem_storage_gr,  &cflux::transfer_deadstem_gr,
    &cflux::cpool_livecroot_gr, &cflux::cpool_livecroot_storage_gr, &cflux::transfer_livecroot_gr,
    &cflux::cpool_deadcroot_gr, &cflux::cpool_deadcroot_storage_gr, &cflux::transfer_deadcroot_gr,
};

// The 25 fire fluxes, m_leafc_to_fire to m_cwdc_to_fire.
inline constexpr std::array<double cflux::*, 25> kFire = {
    &cflux::m_leafc_to_fire,
    &cflux::m_frootc_to_fire,
    &cflux::m_leafc_storage_to_fire,
    &cflux::m_frootc_storage_to_fire,
    &cflux::m_livestemc_storage_to_fire,
    &cflux::m_deadstemc_storage_to_fire,
    &cflux::m_livecrootc_storage_to_fire,
    &cflux::m_deadcrootc_storage_to_fire,
    &cflux::m_leafc_transfer_to_fire,
    &cflux::m_frootc_transfer_to_fire,
    &cflux::m_livestemc_transfer_to_fire,
    &cflux::m_deadstemc_transfer_to_fire,
    &cflux::m_livecrootc_transfer_to_fire,
    &cflux::m_deadcrootc_transfer_to_fire,
    &cflux::m_livestemc_to_fire,
    &cflux::m_deadstemc_to_fire,
    &cflux::m_livecrootc_to_fire,
    &cflux::m_deadcrootc_to_fire,
    &cflux::m_gresp_storage_to_fire,
    &cflux::m_gresp_transfer_to_fire,
    &cflux::m_litr1c_to_fire,
    &cflux::m_litr2c_to_fire,
    &cflux::m_litr3c_to_fire,
    &cflux::m_litr4c_to_fire,
    &cflux::m_cwdc_to_fire,
};

// The 26 mortality fluxes to litter and coarse woody debris
// (m_leafc_to_litr1c to m_gresp_transfer_to_litr1c), then the 8 litterfall
// fluxes (leafc_to_litr1c to frootc_to_litr4c).
inline constexpr std::array<double cflux::*, 34> kLitterfall = {
    &cflux::m_leafc_to_litr1c,
    &cflux::m_leafc_to_litr2c,
    &cflux::m_leafc_to_litr3c,
    &cflux::m_leafc_to_litr4c,
    &cflux::m_frootc_to_litr1c,
    &cflux::m_frootc_to_litr2c,
    &cflux::m_frootc_to_litr3c,
    &cflux::m_frootc_to_litr4c,
    &cflux::m_leafc_storage_to_litr1c,
    &cflux::m_frootc_storage_to_litr1c,
    &cflux::m_livestemc_storage_to_litr1c,
    &cflux::m_deadstemc_storage_to_litr1c,
    &cflux::m_livecrootc_storage_to_litr1c,
    &cflux::m_deadcrootc_storage_to_litr1c,
    &cflux::m_leafc_transfer_to_litr1c,
    &cflux::m_frootc_transfer_to_litr1c,
    &cflux::m_livestemc_transfer_to_litr1c,
    &cflux::m_deadstemc_transfer_to_litr1c,
    &cflux::m_livecrootc_transfer_to_litr1c,
    &cflux::m_deadcrootc_transfer_to_litr1c,
    &cflux::m_livestemc_to_cwdc,
    &cflux::m_deadstemc_to_cwdc,
    &cflux::m_livecrootc_to_cwdc,
    &cflux::m_deadcrootc_to_cwdc,
    &cflux::m_gresp_storage_to_litr1c,
    &cflux::m_gresp_transfer_to_litr1c,
    &cflux::leafc_to_litr1c,
    &cflux::leafc_to_litr2c,
    &cflux::leafc_to_litr3c,
    &cflux::leafc_to_litr4c,
    &cflux::frootc_to_litr1c,
    &cflux::frootc_to_litr2c,
    &cflux::frootc_to_litr3c,
    &cflux::frootc_to_litr4c,
};

// The working-record field named by an entry of a field list.
template <typename Rec>
constexpr double Rec::*field_of(double Rec::*field) {
  return field;
}
template <typename Rec>
constexpr double Rec::*field_of(const carried<Rec>& field) {
  return field.working;
}

// Sum of the first N fields of a field list, left to right. The list is a
// template argument so that each field is a constant offset: the sum compiles
// to plain loads and additions in list order.
template <const auto& Fields,
          std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>, typename Rec>
double sum_fields(const Rec& rec) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    double sum = 0.0;
    ((sum += rec.*field_of<Rec>(Fields[I])), ...);
    return sum;
  }
  (std::make_index_sequence<N>{});
}

}  // namespace engine_fields
