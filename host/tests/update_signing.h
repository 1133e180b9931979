// A signer for update tests: Ed25519 key pairs made with libsodium, written out in the
// signing tool's key and signature file formats.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace stowmark::test_support {

inline std::string to_base64(std::string_view bytes) {
  // The macro's length includes the terminating NUL that sodium_bin2base64() writes: 42 bytes need
  // 57 characters, of which 56 remain after the resize. Empty input gives an empty string.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// A plain value with open fields, so that a test can copy a signer or exchange its id without
// touching the key. Both files it writes take the id from here, so a changed id appears in each.
struct TestSigningKey {
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};

  static TestSigningKey generate() {
    // sodium_init() has to run before the random calls. It returns 1 when it has already run, so
    // only a negative result is a failure; the key is then returned unfilled.
    if (sodium_init() < 0) return {};
    TestSigningKey key;
    // The id is random and not derived from the key, so equal ids say nothing about equal keys.
    randombytes_buf(key.id.data(), key.id.size());
    crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
    return key;
  }

  // The two-line public key file.
  std::string public_key_file() const {
    // The raw key is 2 + 8 + 32 = 42 bytes: algorithm, id and public key.
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char*>(id.data()), id.size());
    raw.append(reinterpret_cast<const char*>(public_key.data()), public_key.size());
    return "untrusted comment: test public key\n" + to_base64(raw) + "\n";
  }
  // The key as the build setting holds it.
  std::string public_key_setting() const { return to_base64(public_key_file()); }

  // The signature file of `content`: prehashed ("ED") or legacy ("Ed").
  std::string sign(
      std::string_view content, bool prehashed = true,
      const std::string& trusted_comment = "timestamp:1700000000\tfile:stowmark") const {
    std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
    const auto* message = reinterpret_cast<const uint8_t*>(content.data());
    size_t message_size = content.size();
    if (prehashed) {
      // Replaces the message with its unkeyed 64-byte BLAKE2b hash, so the signature below covers
      // the hash instead of the content.
      crypto_generichash(hash.data(), hash.size(), message, content.size(), nullptr, 0);
      message = hash.data();
      message_size = hash.size();
    }
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message, message_size, secret_key.data());
    // The global signature covers the 64 signature bytes and then the comment text, without its
    // "trusted comment: " prefix. It is made directly over these bytes in both forms; prehashing
    // applies to the content alone.
    std::string global_message(reinterpret_cast<const char*>(signature.data()), signature.size());
    global_message += trusted_comment;
    std::array<uint8_t, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr,
                         reinterpret_cast<const uint8_t*>(global_message.data()),
                         global_message.size(), secret_key.data());

    // The letters tell the verifier whether to hash the content first. With the id and signature
    // this makes 2 + 8 + 64 = 74 bytes, or 100 base64 characters.
    std::string raw = prehashed ? "ED" : "Ed";
    raw.append(reinterpret_cast<const char*>(id.data()), id.size());
    raw.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    return "untrusted comment: signature from a test key\n" + to_base64(raw) +
           "\ntrusted comment: " + trusted_comment + "\n" +
           to_base64(
               std::string_view(reinterpret_cast<const char*>(global.data()), global.size())) +
           "\n";
  }
};

}  // namespace stowmark::test_support
