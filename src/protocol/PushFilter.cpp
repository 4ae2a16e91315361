/*
 * Builds the push filter's table from JSON text and answers whether a module's action passes.
 */
#include "protocol/PushFilter.h"

#include <algorithm>

#include "protocol/Json.h"

namespace wz3 {

const char* const PushFilter::kDefaultText =
    R"({"0":[-1],"10":[-1],"15":[-1,-3],"19":[-1],"30":[-2,-3,-4,-5,-6,-10,-11],)"
    R"("32":[-2,-3,-4,-5,-6,-8],"34":[-20,-21,-22],"37":[-1,-6],"39":[-1],"47":[-3],)"
    R"("48":[-2,-3,-4,-5],"50":[-1],"51":[-1,-2,-3,-6,-7],"55":[-1,-3],)"
    R"("61":[-3,-4,-5,-7,-8],"68":[-1,-2],"9":[-1]})";

PushFilter::PushFilter(std::string_view jsonText) {
    Json::Value root = ParseJson(jsonText);
    // Text that does not parse, or is no object, leaves the table empty: every push is held back
    // unless tracing is on.
    if (!root.isObject()) return;
    for (const auto& key : root.getMemberNames()) {
        // A key whose array holds no integers still gets an empty list, which passes nothing.
        std::vector<int32_t>& actions = passed_[key];
        for (const auto& element : root[key]) {
            // Only whole numbers can equal an action; other elements never match.
            if (element.isInt()) actions.push_back(element.asInt());
        }
    }
}

bool PushFilter::Passes(int32_t module, int32_t action, bool traceEnabled) const {
    if (action >= 0 || traceEnabled) return true;
    // Modules are looked up by their decimal text: module 30 as "30".
    auto it = passed_.find(std::to_string(module));
    if (it == passed_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), action) != it->second.end();
}

}  // namespace wz3
