#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace wz3 {

// The id a configuration lookup searches for: a text as it is, or a number
// written in decimal (the tables keep their ids as texts).
class ConfigId {
  public:
    ConfigId(std::string_view text) : text_(text) {}
    ConfigId(const char* text) : text_(text) {}
    ConfigId(const std::string& text) : text_(text) {}
    template <std::integral Number>
    requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) ConfigId(Number number) {
        auto end = std::to_chars(digits_, digits_ + sizeof digits_, number).ptr;
        text_ = std::string_view(digits_, size_t(end - digits_));
    }
    // The text may live inside the object: no copies.
    ConfigId(const ConfigId&) = delete;
    ConfigId& operator=(const ConfigId&) = delete;

    std::string_view Text() const { return text_; }

  private:
    char digits_[24] = {};
    std::string_view text_;
};

}  // namespace wz3
