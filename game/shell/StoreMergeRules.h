#pragma once

#include <string>

#include "engine/services/ProgressValues.h"

namespace game {

// How a key the session changed merges into a save that holds other values than the session
// started from (one that could not be read at launch and can be now): counts, balances and
// upgrade levels add what the session added or spent; the best level and the collected reward
// levels keep the larger; the chosen hero and the day's curse take the session's value.
eng::ProgressValues::MergeRule storeMergeRule(const std::string& key);

}  // namespace game
