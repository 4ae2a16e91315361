// The byte buffer over any bytes: typed reads in an order the input picks,
// from a cursor anywhere, then inflating the content with and without a
// size header.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "protocol/ByteArray.h"

using wz3::ByteArray;

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

void Reads(FuzzedDataProvider& input, ByteArray& b) {
    const int steps = input.ConsumeIntegralInRange(0, 32);
    for (int i = 0; i < steps; ++i) {
        const uint32_t before = b.position();
        switch (input.ConsumeIntegralInRange(0, 6)) {
            case 0:
                b.readByte();
                break;
            case 1:
                b.readInt();
                break;
            case 2:
                b.readDouble();
                break;
            case 3:
                b.readString();
                break;
            case 4: {
                const std::string text = b.readString(input.ConsumeIntegral<int32_t>());
                Require(text.size() <= size_t(b.length()));
                break;
            }
            case 5:
                b.textOfFirst(input.ConsumeIntegral<int32_t>());
                break;
            case 6:
                b.setPosition(input.ConsumeIntegralInRange<uint32_t>(0, uint32_t(b.length()) + 8));
                continue;
        }
        // A read never moves the cursor back, nor past the content unless
        // it stood there already.
        Require(b.position() >= before);
        Require(b.position() <= uint32_t(b.length()) || b.position() == before);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool sized = input.ConsumeBool();
    const bool header = input.ConsumeBool();
    const std::string content = input.ConsumeRandomLengthString(size);
    ByteArray b = sized ? ByteArray(uint32_t(content.size())) : ByteArray();
    b.writeBytes(content.data(), uint32_t(content.size()));
    b.setPosition(0);
    Reads(input, b);

    const std::string before = b.textOfFirst(b.length());
    if (!b.uncompress(header)) {
        // A failure leaves the content as it was.
        Require(b.textOfFirst(b.length()) == before);
        return 0;
    }
    // What inflated compresses and comes back the same.
    const std::string inflated = b.textOfFirst(b.length());
    if (b.compress()) {
        Require(b.uncompress(true));
        Require(b.textOfFirst(b.length()) == inflated);
    }
    return 0;
}
