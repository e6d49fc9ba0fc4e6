#include "app_record.h"

#include <cstring>

#include "dos_files.h"
#include "dos_runtime.h"
#include "dos_standard_output.h"

AppRecord Application;

namespace {

struct KindTag {
  const char* bytes;
  int length;
};
constexpr KindTag kKindTags[3] = {{"artist", 6}, {"coder", 5}, {"muso", 4}};

}  // namespace

void ClearAppRecord() { std::memset(&Application, 0, sizeof Application); }

void WriteKindTag(AppKind kind) {
  const KindTag& tag = kKindTags[kind];
  std::memcpy(Field(25).chars, tag.bytes, static_cast<size_t>(tag.length));
}

void BuildApplicationName(uint8_t name[kApplicationNameSize]) {
  const uint8_t* abbreviation = Field(2).chars;
  const uint8_t* kind = Field(25).chars;
  const uint8_t full[kApplicationNameSize] = {abbreviation[0], abbreviation[1], '-', kind[0], kind[1], kind[2],
                                              '.', 'A', 'P', 'P', 0};
  std::memcpy(name, full, sizeof full);
}

void SaveApplication() {
  uint8_t name[kApplicationNameSize];
  BuildApplicationName(name);
  if (name[0] == 0) {
    // An empty name is the standard output device.
    DosWriteStandardOutput(&Application, sizeof Application);
    return;
  }
  // DosCreate keeps the file in the current directory: a name that would reach
  // elsewhere, or that DOS would not take, is refused with 3 before anything is created.
  DosFile file;
  CheckFileResult(DosCreate(&file, name, sizeof Application), "SaveApplication");
  CheckFileResult(DosWriteRecord(&file, &Application), "SaveApplication");
  CheckFileResult(DosClose(&file), "SaveApplication");
}
