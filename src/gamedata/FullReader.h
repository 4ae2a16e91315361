#pragma once

#include <string_view>
#include <vector>

#include "gamedata/TableRules.h"

namespace wz3 {

// Reads the whole game data text into the kept tables with simdjson's
// on-demand reader: any JSON it takes, escapes, odd numbers and deep nesting
// included. The text must be followed by kConfigTextPadding readable bytes.
// False when the reader refuses the text; `tooDeep` then says whether for
// nesting deeper than kJsonDepthLimit.
bool ReadTablesFully(std::string_view text, const std::vector<TableRules>& rules, bool& tooDeep);

}  // namespace wz3
