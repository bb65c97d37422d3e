// The 788-byte record of a scene context file: a scene object's Data, little-endian, each
// field at its fixed offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/data.h"

inline constexpr size_t ContextRecordSize = 788;
static_assert(sizeof(Data) == ContextRecordSize);

using ContextRecordBytes = std::span<uint8_t, ContextRecordSize>;
using ConstContextRecordBytes = std::span<const uint8_t, ContextRecordSize>;

// Alignment bytes are written as 0; reserved bytes as the record holds them.
void EncodeContextRecord(const Data& record, ContextRecordBytes out);
// Every field from its offset; alignment bytes read as 0. Texts are taken as stored (see
// SanitizeContextRecord).
Data DecodeContextRecord(ConstContextRecordBytes in);

// Makes a record read from a file safe to restore: every text ends within its field (the
// last byte is forced to NUL). False when a value is out of range: a kind outside 0..4, a
// negative size or one above 2048, a place beyond +-32767, a display width or decimals the
// display cannot show, a cursor beyond the registered ones.
bool SanitizeContextRecord(Data& record);
