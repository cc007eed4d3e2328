// The storage banner's message from the store's opening and the storage warning.
#include "storage_notice.h"

#include <glib.h>

#include "l10n.h"

namespace cv {
namespace {

std::string folderOf(const std::string& path) {
  gchar* dir = g_path_get_dirname(path.c_str());
  std::string out(dir);
  g_free(dir);
  return out;
}

std::string unusableMessage(const StoreOpening& opening) {
  using Failure = PrefsStore::OpenFailure;
  if (opening.failure == Failure::full) return L::get("storageUnusableFull");
  if (opening.failure == Failure::readOnly && !opening.path.empty()) {
    return L::fill(L::get("storageUnusableReadOnly"), "{folder}", folderOf(opening.path));
  }
  if (opening.path.empty()) return L::get("storageUnusableNoStore");
  return L::fill(L::get("storageUnusable"), "{path}", opening.path);
}

}  // namespace

StorageNotice StorageNotice::of(const StoreOpening& opening, bool openNoticeDismissed, bool writeFailed) {
  using State = PrefsStore::OpenState;
  if (opening.state == State::Unusable) {
    if (openNoticeDismissed && !writeFailed) return {};
    return {Kind::unusable, unusableMessage(opening)};
  }
  // A failed write is the newer news; the recovery notice waits behind it.
  if (writeFailed) return {Kind::writeFailed, L::get("storageFull")};
  if (opening.state == State::Recovered && !openNoticeDismissed) {
    return {Kind::recovered, L::fill(L::get("storageRecovered"), "{path}", opening.movedAside)};
  }
  return {};
}

}  // namespace cv
