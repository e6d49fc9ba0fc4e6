// applicant's own save, unchanged, in door mode: the same name saved twice keeps both
// records, byte for byte as the program holds them, and the log names the caller.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstring>
#include <set>
#include <string>

#include "app_record.h"
#include "dos_files.h"
#include "dos_inbox.h"
#include "program_runner.h"

namespace {

std::string Contents(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

TEST(ApplicantInDoorMode, ASecondApplicationOfOneNameIsKeptBesideTheFirst) {
  TempDir inbox;
  DoorIdentity who{};
  who.node = 2;
  std::memcpy(who.alias, "Jet", 3);
  who.aliasLength = 3;
  std::memcpy(who.realName, "Jan T\x94msen", 10);
  who.realNameLength = 10;
  ASSERT_EQ(0, DosEnterInbox(inbox.path().c_str(), who));
  ClearAppRecord();
  // Field 2 gives the abbreviation and the kind tag the suffix, so this record saves as
  // JT-cod.APP.
  WriteKindTag(CoderKind);
  std::memcpy(Field(1).chars, "Jet", 3);
  std::memcpy(Field(2).chars, "JT", 2);
  SaveApplication();
  // The record's bytes are taken right after each save to compare with the file written.
  const std::string first(reinterpret_cast<const char*>(&Application), sizeof Application);
  // Only field 1 changes, so the second save has the same name and must be kept beside the first
  // as JT-cod-2.APP.
  std::memcpy(Field(1).chars, "Jet2", 4);
  SaveApplication();
  const std::string second(reinterpret_cast<const char*>(&Application), sizeof Application);
  DosFilesReset();
  EXPECT_EQ((std::set<std::string>{"JT-cod.APP", "JT-cod-2.APP", kInboxLogName}), Entries(inbox.path()));
  EXPECT_EQ(first, Contents(inbox / "JT-cod.APP"));
  EXPECT_EQ(second, Contents(inbox / "JT-cod-2.APP"));
  const std::string log = Contents(inbox / kInboxLogName);
  // Each log line is tab-separated as node, alias, real name and file; the real name's byte 0x94
  // is written as the UTF-8 pair C3 B6.
  EXPECT_NE(std::string::npos, log.find("\t2\tJet\tJan T\xC3\xB6msen\tJT-cod.APP\t\n")) << log;
  EXPECT_NE(std::string::npos, log.find("\t2\tJet\tJan T\xC3\xB6msen\tJT-cod-2.APP\t\n")) << log;
}

}  // namespace
