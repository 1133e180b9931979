// Update signing keys and signatures in the signing tool's text files, and their check.
//
// Public key file: an "untrusted comment: " line, then the base64 of "Ed", an 8-byte key
// id and the 32-byte Ed25519 key. Signature file: an "untrusted comment: " line, the base64
// of the algorithm ("Ed": the file itself is signed; "ED": its BLAKE2b-512 hash is), the key
// id and the 64-byte signature, a "trusted comment: " line, and the base64 of the global
// signature over the file signature followed by the trusted comment's text. The untrusted
// comments are never relied upon; the trusted comment is, through the global signature.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace stowmark::update {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};
};

enum class SignatureAlgorithm {
  Legacy,     // "Ed": Ed25519 over the file's bytes
  Prehashed,  // "ED": Ed25519 over the BLAKE2b-512 hash of the file
};

struct Signature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<uint8_t, 64> global_signature{};
};

// The two-line public key file text.
Result<PublicKey> parse_public_key(std::string_view text);
// The key as configured: the base64 of the key file text.
Result<PublicKey> parse_public_key_setting(std::string_view base64_text);
// The signature file text.
Result<Signature> parse_signature(std::string_view text);
// A signature as an update server announces it: the base64 of the signature file text.
Result<Signature> parse_signature_setting(std::string_view base64_text);

// Checks the key id, the signature of `content` and the global signature.
Status verify_bytes(const PublicKey& key, const Signature& signature, std::string_view content);
// The same for a file on disk; the prehashed form is checked without loading it whole.
Status verify_file(const PublicKey& key, const Signature& signature,
                   const std::filesystem::path& file);

// The key id as the signing tool prints it: 16 upper-case hex digits, most significant first.
std::string key_id_hex(const KeyId& id);

}  // namespace stowmark::update
