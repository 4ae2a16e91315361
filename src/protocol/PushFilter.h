#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wz3 {

// Decides which server pushes (negative actions) travel on to the codec peer.
// Built once at start-up from a JSON object whose keys are module numbers in
// decimal and whose values are arrays of the actions that pass.
class PushFilter {
  public:
    // The game's own list of pushes the program acts on.
    static const char* const kDefaultText;

    explicit PushFilter(std::string_view jsonText = kDefaultText);

    // Actions >= 0 always pass; a push passes while tracing is on or when the
    // filter lists it for its module.
    bool Passes(int32_t module, int32_t action, bool traceEnabled) const;

  private:
    std::map<std::string, std::vector<int32_t>, std::less<>> passed_;
};

}  // namespace wz3
