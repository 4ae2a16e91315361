/*
 * Parses the hexadecimal release key and checks detached Ed25519 signatures of downloaded files
 * with libsodium, which is initialised on first use.
 */
#include "resources/update/Signature.h"

#include <sodium.h>

namespace wz3 {

namespace {

bool SodiumReady() {
    // A function-local static runs sodium_init once, even when several threads call this. If that
    // init fails, every signature check fails.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::optional<PublicKey> ParsePublicKey(std::string_view hex) {
    PublicKey key;
    if (hex.size() != key.bytes.size() * 2) return std::nullopt;
    size_t length = 0;
    // Only a text of exactly 64 characters gets this far, and one that does not decode to the full
    // 32 bytes is rejected.
    if (sodium_hex2bin(key.bytes.data(), key.bytes.size(), hex.data(), hex.size(), nullptr, &length,
                       nullptr) != 0 ||
        length != key.bytes.size())
        return std::nullopt;
    return key;
}

std::string SignatureUrl(std::string_view fileUrl) {
    const size_t end = fileUrl.find_first_of("?#");
    if (end == std::string_view::npos) return std::string(fileUrl) + ".sig";
    return std::string(fileUrl.substr(0, end)) + ".sig" + std::string(fileUrl.substr(end));
}

bool SignatureHolds(const PublicKey& key, std::span<const uint8_t> bytes,
                    std::span<const uint8_t> signature) {
    if (!SodiumReady() || signature.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(signature.data(), bytes.data(), bytes.size(),
                                       key.bytes.data()) == 0;
}

}  // namespace wz3
