/*
 * Parses the three inbox cap options into DoorOptions, turns them into the InboxCaps the inbox
 * enforces, and words the line a caller gets when a cap refuses a save. ParseCapOption chooses the
 * upper bound by name, so one digit parser serves all three options.
 */
#include "cap_options.h"

#include <cstdint>

namespace {

constexpr int64_t kMaxSavesPerAddress = 9999;
constexpr int64_t kMaxApplications = 999999;
// A petabyte: a floor larger than any inbox's disk refuses every save, as a test wants.
constexpr int64_t kMaxMinFreeMegabytes = 1'000'000'000;

// Digits only (at most 10), from 0 to `high`.
bool ParseAmount(const std::string& text, int64_t high, int64_t* out) {
  // Ten digits stay below 10^10, far inside int64_t, so n cannot overflow before the comparison
  // with high.
  if (text.empty() || text.size() > 10) return false;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > high) return false;
  *out = n;
  return true;
}

}  // namespace

bool IsCapOption(const std::string& name) {
  return name == "--saves-per-address" || name == "--max-applications" || name == "--min-free-mb";
}

bool ParseCapOption(const std::string& name, const std::string& value, DoorOptions* out, std::string* error) {
  // Any name other than the first two gets the --min-free-mb bound and field, so IsCapOption must
  // have been asked first.
  const int64_t high = name == "--saves-per-address" ? kMaxSavesPerAddress
                       : name == "--max-applications" ? kMaxApplications
                                                      : kMaxMinFreeMegabytes;
  int64_t n = 0;
  if (!ParseAmount(value, high, &n)) {
    *error = name + " takes 0 (no cap) to " + std::to_string(high) + ", not '" + value + "'";
    return false;
  }
  if (name == "--saves-per-address") out->savesPerAddress = static_cast<int>(n);
  else if (name == "--max-applications") out->maxApplications = static_cast<int>(n);
  else out->minFreeMegabytes = n;
  return true;
}

InboxCaps CapsFromOptions(const DoorOptions& options) {
  // Megabytes become bytes by a 20-bit shift: 64 gives 67,108,864; even the petabyte bound, 10^9
  // shifted by 20, fits in long long.
  return {options.savesPerAddress, options.maxApplications, static_cast<long long>(options.minFreeMegabytes) << 20};
}

std::string RefusalLine(InboxRefusal refusal) {
  switch (refusal) {
    case InboxRefusal::SavesPerAddress:
      return "Not saved: no more applications from your address today. Please call tomorrow.";
    case InboxRefusal::MaxApplications:
    case InboxRefusal::MinFree:
      return "Not saved: the inbox is full. Please call again later.";
    // No refusal has no line; the empty string tells the caller there is nothing to say.
    case InboxRefusal::None: break;
  }
  return "";
}
