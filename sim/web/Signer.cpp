/*
 * Holds a libsodium Ed25519 key pair created at construction, signs byte spans with it and exports
 * the public half as hex.
 */
#include "web/Signer.h"

#include <sodium.h>

#include <stdexcept>

namespace wz3::sim {

Signer::Signer() {
    // Key generation needs libsodium started, and a failed start ends construction with an
    // exception.
    if (sodium_init() < 0) throw std::runtime_error("libsodium does not start");
    crypto_sign_keypair(publicKey_.data(), secretKey_.data());
}

std::array<uint8_t, Signer::kSignatureBytes> Signer::Sign(std::span<const uint8_t> bytes) const {
    std::array<uint8_t, kSignatureBytes> signature{};
    crypto_sign_detached(signature.data(), nullptr, bytes.data(), bytes.size(), secretKey_.data());
    return signature;
}

std::string Signer::PublicKeyHex() const {
    std::string hex(publicKey_.size() * 2 + 1, '\0');
    // sodium_bin2hex writes a terminating NUL, so the string gets one extra byte that is then
    // popped. 32 key bytes give 64 digits.
    sodium_bin2hex(hex.data(), hex.size(), publicKey_.data(), publicKey_.size());
    hex.pop_back();
    return hex;
}

}  // namespace wz3::sim
