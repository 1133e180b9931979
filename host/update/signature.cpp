/*
 * Reads signing keys and signatures from their text form and checks an update against them with
 * libsodium. The *_setting functions remove an outer base64 layer and pass the text to the plain
 * parsers, which check line count, prefixes and decoded sizes before copying fixed-size fields.
 * verify_bytes and verify_file then compare key ids, reduce the content to the signed message (the
 * bytes themselves or their hash) and leave both Ed25519 checks to check_signatures. Success is
 * returned only if the content signature and the global signature both hold.
 */
#include "update/signature.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

namespace stowmark::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool ensure_sodium() {
  // The static initialiser runs once even with several threads; sodium_init returns 1 when the
  // library was already initialised, so only negative values are failures.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Standard base64 (with padding). Whitespace is ignored only where `ignore` allows it.
std::optional<std::vector<uint8_t>> decode_base64(std::string_view text, const char* ignore) {
  if (!ensure_sodium()) return std::nullopt;
  // Slightly more than the decoded bytes need: 56 characters reserve 45 bytes for a 42-byte key
  // record. The resize below cuts it to the real length.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t length = 0;
  // With no end pointer passed, unparsed characters after the base64 make the call fail instead of
  // being ignored.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), ignore, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// Splits into lines, accepting "\n" and "\r\n" endings; trailing blank lines are dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Keeps the carriage return out of the base64 and out of the signed comment text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

template <size_t N>
void copy_into(std::array<uint8_t, N>& target, const uint8_t* source) {
  // Copies N bytes unchecked, so callers must test the decoded size first.
  std::memcpy(target.data(), source, N);
}

Result<std::string> decode_setting(std::string_view base64_text, const char* what) {
  // Whitespace is skipped here, so a setting wrapped over several lines still decodes; the lines
  // inside the decoded text get no such allowance.
  const auto decoded = decode_base64(base64_text, " \t\r\n");
  if (!decoded || decoded->empty()) {
    return Result<std::string>::fail(std::string(what) + " is not valid base64");
  }
  return Result<std::string>::success(std::string(decoded->begin(), decoded->end()));
}

Status check_key_id(const PublicKey& key, const Signature& signature) {
  // Gives a clearer error when a different key was used. A match proves nothing by itself, because
  // neither signature covers the id.
  if (signature.key_id == key.key_id) return Status::success();
  return Status::fail("the update was signed with key " + key_id_hex(signature.key_id) +
                      ", not with the update key " + key_id_hex(key.key_id));
}

Status check_signatures(const PublicKey& key, const Signature& signature, const uint8_t* message,
                        size_t message_size) {
  // The message is the content itself for Legacy and its 64-byte hash for Prehashed.
  if (crypto_sign_verify_detached(signature.signature.data(), message, message_size,
                                  key.key.data()) != 0) {
    return Status::fail("the update's signature does not match its content");
  }
  // The global signature covers the 64 signature bytes followed by the comment, so a 20-byte
  // comment makes an 84-byte message. This ties the comment to this one signature.
  std::vector<uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    return Status::fail("the update signature's trusted comment does not verify");
  }
  return Status::success();
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  using R = Result<PublicKey>;
  const auto lines = split_lines(text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
    return R::fail("the update key is not a two-line public key file");
  }
  const auto raw = decode_base64(lines[1], nullptr);
  // The exact size makes the fixed offsets below valid: bytes 0-1 are the algorithm, 2-9 the key
  // id, 10-41 the key.
  if (!raw || raw->size() != 2 + 8 + 32) return R::fail("the update key line is malformed");
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return R::fail("the update key is not an Ed25519 key");
  }
  PublicKey key;
  copy_into(key.key_id, raw->data() + 2);
  copy_into(key.key, raw->data() + 10);
  return R::success(key);
}

Result<PublicKey> parse_public_key_setting(std::string_view base64_text) {
  auto text = decode_setting(base64_text, "the update key");
  if (!text.ok()) return Result<PublicKey>::fail(text.error());
  return parse_public_key(text.value());
}

Result<Signature> parse_signature(std::string_view text) {
  using R = Result<Signature>;
  const auto lines = split_lines(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return R::fail("the update signature is not a signature file");
  }
  const auto raw = decode_base64(lines[1], nullptr);
  // Same layout as the key line, but with 64 signature bytes from offset 10, 74 in total.
  if (!raw || raw->size() != 2 + 8 + 64) return R::fail("the update signature line is malformed");
  Signature signature;
  const std::string_view algorithm(reinterpret_cast<const char*>(raw->data()), 2);
  if (algorithm == "Ed") {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else if (algorithm == "ED") {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else {
    return R::fail("the update signature uses an unknown algorithm");
  }
  copy_into(signature.key_id, raw->data() + 2);
  copy_into(signature.signature, raw->data() + 10);
  // Kept byte for byte after the prefix, because the global signature is computed over it:
  // trimming spaces would break the check.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  const auto global = decode_base64(lines[3], nullptr);
  if (!global || global->size() != 64) {
    return R::fail("the update signature's global signature is malformed");
  }
  copy_into(signature.global_signature, global->data());
  return R::success(std::move(signature));
}

Result<Signature> parse_signature_setting(std::string_view base64_text) {
  auto text = decode_setting(base64_text, "the update signature");
  if (!text.ok()) return Result<Signature>::fail(text.error());
  return parse_signature(text.value());
}

Status verify_bytes(const PublicKey& key, const Signature& signature, std::string_view content) {
  if (!ensure_sodium()) return Status::fail("the signature library could not start");
  if (auto id = check_key_id(key, signature); !id.ok()) return id;
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  if (signature.algorithm == SignatureAlgorithm::Legacy) {
    return check_signatures(key, signature, bytes, content.size());
  }
  std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
  // No key is passed, so this is plain BLAKE2b; the 64-byte length must agree with the one
  // verify_file uses.
  crypto_generichash(hash.data(), hash.size(), bytes, content.size(), nullptr, 0);
  return check_signatures(key, signature, hash.data(), hash.size());
}

Status verify_file(const PublicKey& key, const Signature& signature,
                   const std::filesystem::path& file) {
  if (!ensure_sodium()) return Status::fail("the signature library could not start");
  if (auto id = check_key_id(key, signature); !id.ok()) return id;
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::fail("cannot read the downloaded update " + file.string());
  if (signature.algorithm == SignatureAlgorithm::Legacy) {
    // The one-shot Ed25519 check needs the whole message in memory, so this form costs the size of
    // the file.
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (in.bad()) return Status::fail("cannot read the downloaded update " + file.string());
    return verify_bytes(key, signature, content);
  }
  crypto_generichash_state state;
  // The output length is part of BLAKE2b's parameters, so init and final must be given the same
  // size.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  // The last read usually comes up short and ends the loop, yet gcount still reports its bytes:
  // 150000 bytes arrive as 65536, 65536 and 18928.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = in.gcount();
    if (got > 0) {
      crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(buffer.data()),
                                static_cast<unsigned long long>(got));
    }
  }
  // Reaching the end sets eof and fail but not bad, so this singles out read errors; otherwise a
  // partial hash would be reported as a signature mismatch.
  if (in.bad()) return Status::fail("cannot read the downloaded update " + file.string());
  std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return check_signatures(key, signature, hash.data(), hash.size());
}

std::string key_id_hex(const KeyId& id) {
  // The id's bytes are a little-endian number; the tool prints it most significant first.
  std::string hex;
  char digits[3];
  // Bytes 01 02 03 04 05 06 07 08 give "0807060504030201"; the two-digit format keeps leading
  // zeros, so the length is always 16.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    std::snprintf(digits, sizeof digits, "%02X", *it);
    hex += digits;
  }
  return hex;
}

}  // namespace stowmark::update
