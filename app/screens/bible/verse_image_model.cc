// The verse card's file stem, its folder and the exclusive write of its file.
#include "screens/bible/verse_image_model.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "l10n.h"
#include "platform/text.h"

namespace cv {
namespace detail {

// Lower-cases the reference, keeps ASCII letters and digits, and turns each run of other
// characters into one dash, so "1 John 3:16" becomes "1-john-3-16". Dashes count towards
// kCardStemMax, and one left at the end is trimmed. A reference with no ASCII letter or digit
// gives "verse".
std::string slug(std::u16string_view reference) {
  const std::u16string lower = text::toLower(reference);
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < lower.size() && chars < kCardStemMax;) {
    std::size_t units = 1;
    const char32_t c = text::codePointAt(lower, i, &units);
    i += units;
    if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z')) {
      out += static_cast<char>(c);
      ++chars;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
      ++chars;
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "verse" : out;
}

}  // namespace detail

// Without a home folder, downloads is returned as it is, even when empty. A downloads folder that
// is home itself counts as unset: home "/home/u/" with downloads "/home/u" gives
// "/home/u/Downloads".
std::optional<std::string> cardSaveFolder(const std::optional<std::string>& downloads,
                                          const std::optional<std::string>& home) {
  if (!home || home->empty()) return downloads;
  std::string h = *home;
  if (h.size() > 1 && h.back() == '/') h.pop_back();
  if (downloads && !downloads->empty() && *downloads != h && *downloads != h + "/") return downloads;
  // A home of "/" is dropped here, so the result is "/Downloads" and not "//Downloads".
  return (h == "/" ? std::string() : h) + "/Downloads";
}

namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Writes everything, through short writes and interruptions.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, so a write that makes no progress cannot loop forever.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Tries stem.png, then stem-2.png, stem-3.png and so on, and returns the path it wrote. Failures
// throw std::system_error.
std::string saveCardTo(const std::string& folder, std::span<const std::uint8_t> bytes, const std::string& stem) {
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) fail(errno, "cannot create " + folder);
  for (int n = 1;; ++n) {
    const std::string path = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    // O_EXCL makes the existence check and the creation one step, so an existing file is never
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // taken, even by a dangling link: try the next name
      fail(errno, "cannot create " + path);
    }
    // fsync brings out delayed disk errors while the card can still be removed.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink may change errno.
    int error = errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
      ::unlink(path.c_str());  // no partial card stays behind
      fail(error, "cannot write " + path);
    }
    return path;
  }
}

// Names only the folder's last component: "/home/u/Downloads/" shows as "Downloads", while "/"
// stays whole.
std::string imageSavedText(const std::string& folder, const std::string& file) {
  std::string name = folder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
  return L::fill(L::fill(L::get("imageSaved"), "{folder}", name), "{file}", file);
}

}  // namespace cv
