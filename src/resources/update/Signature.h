#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wz3 {

// The key a downloaded program or codec peer must be signed with (Ed25519,
// the 32-byte public key).
struct PublicKey {
    std::array<uint8_t, 32> bytes{};
};

// The maker's release key the program trusts unless told otherwise (the
// "updateKey" setting), as 64 hexadecimal digits.
inline constexpr std::string_view kBuiltInUpdateKey =
    "056f50fd996bd73af0c644a51ad744f3a5f0fbbe9980ad920ed717f3f887ff3f";

// A key from its 64 hexadecimal digits; nothing for any other text.
std::optional<PublicKey> ParsePublicKey(std::string_view hex);

// Where the signature of a published file is: the file's address with
// ".sig" after its path. The signature file holds the 64 bytes of the
// detached Ed25519 signature of the whole file.
std::string SignatureUrl(std::string_view fileUrl);

// Whether `signature` is the key's signature of exactly `bytes`.
bool SignatureHolds(const PublicKey& key, std::span<const uint8_t> bytes,
                    std::span<const uint8_t> signature);

}  // namespace wz3
