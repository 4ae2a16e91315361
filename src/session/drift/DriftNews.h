#pragma once

namespace wz3 {

// How many rows of the protocol drift list one message added, by kind (the
// account's hourly summary).
struct DriftNews {
    int unhandled = 0;
    int missing = 0;
    int wrongType = 0;
    int Total() const { return unhandled + missing + wrongType; }
    DriftNews& operator+=(const DriftNews& more) {
        unhandled += more.unhandled;
        missing += more.missing;
        wrongType += more.wrongType;
        return *this;
    }
};

}  // namespace wz3
