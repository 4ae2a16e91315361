#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wz3::datagen {

// Appends JSON text straight into one growing string: the data set is tens of
// megabytes, far too large to build as a document first.
class JsonText {
  public:
    explicit JsonText(std::string& out) : out_(out) {}

    // Containers: the writer puts the commas between members and elements.
    JsonText& BeginObject();
    JsonText& EndObject();
    JsonText& BeginArray();
    JsonText& EndArray();
    // The name of the next object member.
    JsonText& Key(std::string_view name);

    JsonText& Text(std::string_view value);
    JsonText& Int(int64_t value);
    JsonText& Real(double value);
    JsonText& Bool(bool value);
    JsonText& Null();

    // Shorthands for one member.
    JsonText& Text(std::string_view name, std::string_view value) { return Key(name).Text(value); }
    JsonText& Int(std::string_view name, int64_t value) { return Key(name).Int(value); }
    JsonText& Real(std::string_view name, double value) { return Key(name).Real(value); }
    JsonText& Bool(std::string_view name, bool value) { return Key(name).Bool(value); }

  private:
    void Separate();
    void Quoted(std::string_view text);

    std::string& out_;
    // Whether the value being written is the first in its container.
    bool first_ = true;
    bool afterKey_ = false;
};

}  // namespace wz3::datagen
