// The storage banner's message: the start-up notice of how the store opened, failed writes, and
// what dismissing each leaves.
#include "storage_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "l10n.h"

namespace cv {
namespace {

using Kind = StorageNotice::Kind;
using State = PrefsStore::OpenState;
using Failure = PrefsStore::OpenFailure;

const StoreOpening kOpened{State::Opened, Failure::none, "/data/corvella/prefs.sqlite3", ""};
const StoreOpening kRecovered{State::Recovered, Failure::none, "/data/corvella/prefs.sqlite3",
                              "/data/corvella/prefs.sqlite3.unreadable-20260310-090000"};
const StoreOpening kReadOnly{State::Unusable, Failure::readOnly, "/data/corvella/prefs.sqlite3", ""};
const StoreOpening kFull{State::Unusable, Failure::full, "/data/corvella/prefs.sqlite3", ""};
const StoreOpening kOther{State::Unusable, Failure::other, "/data/corvella/prefs.sqlite3", ""};
const StoreOpening kNoStore{State::Unusable, Failure::other, "", ""};

TEST(StorageNotice, EachOpeningAndWarningGivesItsMessage) {
  const std::string full = L::get("storageUnusableFull");
  const std::string readOnly = L::fill(L::get("storageUnusableReadOnly"), "{folder}", "/data/corvella");
  const std::string other = L::fill(L::get("storageUnusable"), "{path}", "/data/corvella/prefs.sqlite3");
  const std::string recovered =
      L::fill(L::get("storageRecovered"), "{path}", "/data/corvella/prefs.sqlite3.unreadable-20260310-090000");
  struct Case {
    const char* name;
    StoreOpening opening;
    bool dismissed, writeFailed;
    StorageNotice want;
  } cases[] = {
      {"opened", kOpened, false, false, {}},
      {"opened, a write failed", kOpened, false, true, {Kind::writeFailed, L::get("storageFull")}},
      {"recovered", kRecovered, false, false, {Kind::recovered, recovered}},
      {"recovered, dismissed", kRecovered, true, false, {}},
      // The failed write shows first; the recovery waits until it is dismissed.
      {"recovered, a write failed", kRecovered, false, true, {Kind::writeFailed, L::get("storageFull")}},
      {"recovered, dismissed, a write failed", kRecovered, true, true, {Kind::writeFailed, L::get("storageFull")}},
      {"read-only", kReadOnly, false, false, {Kind::unusable, readOnly}},
      {"full", kFull, false, false, {Kind::unusable, full}},
      {"other", kOther, false, false, {Kind::unusable, other}},
      {"no store at all", kNoStore, false, false, {Kind::unusable, L::get("storageUnusableNoStore")}},
      {"read-only, dismissed", kReadOnly, true, false, {}},
      // With no store a failed write tells why again, never that the disk may be full.
      {"read-only, dismissed, a write failed", kReadOnly, true, true, {Kind::unusable, readOnly}},
      {"read-only, a write failed", kReadOnly, false, true, {Kind::unusable, readOnly}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StorageNotice::of(c.opening, c.dismissed, c.writeFailed), c.want) << c.name;
  }
  // Every message names what the user needs: the kept file, the folder.
  EXPECT_NE(recovered.find("prefs.sqlite3.unreadable-20260310-090000"), std::string::npos);
  EXPECT_NE(readOnly.find("/data/corvella "), std::string::npos);
  for (const std::string& m : {full, readOnly, other, recovered}) EXPECT_EQ(m.find('{'), std::string::npos) << m;
}

}  // namespace
}  // namespace cv
