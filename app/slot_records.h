// What the editor remembers of each slot file in this run, so that a press never writes over a
// save that the game (or a cloud sync) rewrote after it was loaded: a 128-bit hash of the bytes
// the last load of the file read, and of the bytes the editor last wrote to it. Kept per slot
// file path, for as long as the program runs; a few dozen bytes per slot.
#pragma once

#include <cstdint>
#include <optional>

#include "text/text.h"

namespace zt {

// XXH3, 128 bits (xxHash).
struct BytesHash {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const BytesHash&, const BytesHash&) = default;
};
BytesHash HashOfBytes(const Bytes& bytes);

struct SlotRecord {
  std::optional<BytesHash> loaded;   // what the last load of the slot read
  std::optional<BytesHash> written;  // what the editor last wrote to the slot
  // Whether bytes with this hash are ones the load read or the editor wrote.
  bool Knows(const BytesHash& hash) const { return loaded == hash || written == hash; }
};

// The record of a slot file (empty for one never loaded nor written).
SlotRecord RecordOfSlot(const Text& slotFile);
void RecordLoad(const Text& slotFile, const Bytes& bytes);
void RecordWrite(const Text& slotFile, const BytesHash& hash);
// Forgets every slot, as a fresh start of the program would (for tests).
void ForgetSlotRecords();

}  // namespace zt
