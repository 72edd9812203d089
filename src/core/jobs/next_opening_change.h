// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/places/xml_tovin_places.h"

#include <optional>
#include <string_view>

namespace kelvaro {

// The first whole minute after `now` at which a place of the current place's here list
// opens or closes, or nothing when none of them ever changes (all open round the clock, or
// never open, or no places at all). The job list's place filter is recomputed then, so it
// follows the opening hours as time passes without polling. A place whose hours cannot be
// read is left out; the recomputation itself reports it.
std::optional<LocalDateTime> nextOpeningChange(const XmlTovinPlaces& root, std::string_view current,
                                               const LocalDateTime& now);

} // namespace kelvaro
