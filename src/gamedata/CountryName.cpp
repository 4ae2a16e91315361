/*
 * Compares the code with two fixed codes; any other falls through.
 */
#include "gamedata/CountryName.h"

namespace wz3 {

std::string CountryName(std::string_view code) {
    if (code == "SHU") return "蜀国";
    if (code == "WEI") return "魏国";
    return "吴国";
}

}  // namespace wz3
