// The scrambled image container of the second branch: a 36-byte header, a
// PNG file whose every byte is XORed with an 8-byte key, and an optional
// table of 12-byte records. All numbers little-endian; offsets count from the
// container's first byte, which is the first byte of its archive entry.
//
//   offset size field
//   0      8    signature (kSignature)
//   8      4    flags; kFlagRecords: a record table is present
//   12     8    stored key bytes: key[i] = stored[i] XOR kSignature[i]
//   20     4    payload offset
//   24     4    payload size
//   28     4    record table offset
//   32     4    record table size in bytes
//
// Payload byte j is the PNG's byte j XOR key[j mod 8]. The signature is this
// program's own value, shared by the loader and the writers that make
// containers; it keeps the pictures from being read as plain files and
// protects nothing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace branch2::image_container {

inline constexpr std::array<uint8_t, 8> kSignature = {'V', 'N', 'P', 'I', 'C', 'T', '0', '2'};

constexpr size_t kHeaderSize = 36;
constexpr size_t kFlagsAt = 8;
constexpr size_t kKeyAt = 12;
constexpr size_t kPayloadOffsetAt = 20;
constexpr size_t kPayloadSizeAt = 24;
constexpr size_t kTableOffsetAt = 28;
constexpr size_t kTableSizeAt = 32;
constexpr uint32_t kFlagRecords = 0x20;
constexpr size_t kRecordSize = 12;
constexpr size_t kMaxRecords = 512;

}  // namespace branch2::image_container
