// The VadAdoru27 church programme: two printed pages of the library book "DA" a day for 361
// days from 2026-10-01, read by a fixed paragraph schedule.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "models/pelk_book.h"
#include "models/plan.h"

namespace cv {

inline constexpr std::string_view kVadAdoru27Id = "zi27-DA";
inline constexpr std::string_view kVadAdoru27BookCode = "DA";
// Epoch day of 2026-10-01, day 1 of the programme.
inline constexpr int kVadAdoru27StartDay = 20727;
inline constexpr int kVadAdoru27Days = 361;
inline constexpr int kVadAdoru27FirstPage = 9;
inline constexpr int kVadAdoru27PagesPerDay = 2;

// The 361-row schedule, row d - 1 for day d: [chapter, from paragraph, chapter, to paragraph].
const std::shared_ptr<const PlanSchedule>& vadAdoru27Schedule();

// The programme plan over the last library entry with code "DA"; none when there is no such
// book or it has fewer chapters than the schedule reaches (88).
std::optional<PlanDef> vadAdoru27Plan(std::span<const PelkBookRef> refs);

}  // namespace cv
