#include "app/slot_records.h"

#include <map>

// Header-only: no library to link, the same code in every build.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zt {
namespace {

std::map<Text, SlotRecord>& Records() {
  static std::map<Text, SlotRecord> records;
  return records;
}

}  // namespace

BytesHash HashOfBytes(const Bytes& bytes) {
  const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
  return BytesHash{h.low64, h.high64};
}

SlotRecord RecordOfSlot(const Text& slotFile) {
  const auto found = Records().find(slotFile);
  return found == Records().end() ? SlotRecord{} : found->second;
}

void RecordLoad(const Text& slotFile, const Bytes& bytes) {
  Records()[slotFile].loaded = HashOfBytes(bytes);
}

void RecordWrite(const Text& slotFile, const BytesHash& hash) {
  Records()[slotFile].written = hash;
}

void ForgetSlotRecords() { Records().clear(); }

}  // namespace zt
