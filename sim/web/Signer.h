#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace wz3::sim {

// The program maker's signing key in the simulated world: an Ed25519 key
// pair made afresh at every start, so that no private key is ever kept. The
// process prints the public half ("signing-key HEX") for the client that is
// to trust it.
class Signer {
  public:
    static constexpr size_t kSignatureBytes = 64;

    Signer();

    // The detached signature of `bytes`.
    std::array<uint8_t, kSignatureBytes> Sign(std::span<const uint8_t> bytes) const;
    // 64 hexadecimal digits.
    std::string PublicKeyHex() const;

  private:
    std::array<uint8_t, 32> publicKey_{};
    std::array<uint8_t, 64> secretKey_{};
};

}  // namespace wz3::sim
