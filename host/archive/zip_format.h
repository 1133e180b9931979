// The ZIP format's fixed numbers, shared by our reader of raw entries and our writer: record
// signatures, the ZIP64 extra field's id and the compression methods and flags we use.
#pragma once

#include <cstdint>

namespace stowmark::archive::zip_format {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint16_t kZip64ExtraId = 0x0001;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kFlagUtf8 = 1 << 11;

}  // namespace stowmark::archive::zip_format
