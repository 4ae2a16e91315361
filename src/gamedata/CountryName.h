#pragma once

#include <string>
#include <string_view>

namespace wz3 {

// The display name of a country code: "SHU" 蜀国, "WEI" 魏国, anything else
// (an empty code too) 吴国.
std::string CountryName(std::string_view code);

}  // namespace wz3
