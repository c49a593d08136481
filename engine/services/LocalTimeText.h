#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Services.h"

namespace eng {

struct LocalTimeParse {
  std::optional<LocalTime> time;  // set when the text is a real calendar time
  std::string error;              // why not, otherwise
};

// The years a pinned clock is started in: well inside what its 64-bit nanoseconds hold.
inline constexpr int kFirstPinnableYear = 1970;
inline constexpr int kLastPinnableYear = 2200;

// Reads "YYYY-MM-DDTHH:MM:SS" exactly (the --time option's form); rejects other shapes, impossible
// times such as 2026-02-30 or 24:00:00, and years outside kFirstPinnableYear..kLastPinnableYear.
LocalTimeParse parseLocalTime(std::string_view text);

// The same form back: "2026-01-05T09:05:03".
std::string formatLocalTime(const LocalTime& time);

}  // namespace eng
