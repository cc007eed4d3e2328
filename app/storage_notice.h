// What the root shell's storage banner says: how start-up found the store, or a failed write.
#pragma once

#include <string>

#include "platform/prefs_store.h"

namespace cv {

// One banner message and what its dismissal acknowledges.
struct StorageNotice {
  enum class Kind {
    none,         // no banner
    recovered,    // the store was unreadable: a fresh one started, the old file kept
    unusable,     // no store this session: nothing will be saved
    writeFailed,  // a write of user data failed
  };
  Kind kind = Kind::none;
  std::string message;

  // `openNoticeDismissed`: the user dismissed the start-up notice this session. `writeFailed`:
  // AppState's storage warning. With no usable store every failed write shows the unusable
  // message again, so no failure is told as a full disk that is not one.
  static StorageNotice of(const StoreOpening& opening, bool openNoticeDismissed, bool writeFailed);

  bool operator==(const StorageNotice&) const = default;
};

}  // namespace cv
