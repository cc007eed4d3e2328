// File-backed and in-memory asset bundles, and the asset path rule they share.
#include "platform/asset_bundle.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/json.h"

namespace cv {
namespace {

// Canonical absolute form of an existing path, or empty.
std::string canonical(const std::string& path) {
  // With a null buffer, realpath allocates the result itself, so it is copied into the string and
  // released with free. It fails on a path that does not exist, which gives the empty string that
  // _resolve and the root check rely on.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// A descriptor of the regular file at path, and its size; -1 for anything else.
int openRegularFile(const std::string& path, std::size_t& size) {
  // The path passed in is already canonical, so a final component that is a symbolic link appeared
  // after it was resolved. O_NOFOLLOW makes open fail in that case.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  // A directory can be opened read-only too, so the type is checked on the open descriptor, which
  // cannot change to another file meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

std::optional<std::string> readRegularFile(const std::string& path) {
  std::size_t size = 0;
  int fd = openRegularFile(path, size);
  if (fd < 0) return std::nullopt;
  std::string text;
  // The size is only a hint for the allocation. The loop reads until end of file, so a file whose
  // length differs from it is still read whole.
  text.reserve(size);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before it returned data, so it is tried again.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool validUtf8(std::string_view text) {
  // GLib also rejects a NUL byte when given a length, so a text containing one counts as invalid.
  return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

// Takes the optional straight from loadString, so a missing manifest, a parse failure and a
// top-level value that is not an array all end as none. An empty array gives an empty list
// instead.
std::optional<std::vector<std::string>> parseManifest(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = json::tryParse(*text);
  if (!value) return std::nullopt;
  const json::Array* array = json::asArray(*value);
  if (array == nullptr) return std::nullopt;
  std::vector<std::string> paths;
  paths.reserve(array->size());
  for (const json::Value& entry : *array) {
    if (auto s = json::asStr8(entry)) paths.emplace_back(*s);
  }
  return paths;
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// --- AssetText ---

AssetText::AssetText(std::string text)
    : _owned(std::move(text)), _data(_owned.data()), _size(_owned.size()) {}

// The Mapped tag picks this constructor. _owned stays empty and the object takes over the mapping,
// which the destructor unmaps with the same size.
AssetText::AssetText(Mapped, void* map, std::size_t size)
    : _map(map), _data(static_cast<const char*>(map)), _size(size) {}

AssetText::~AssetText() {
  if (_map != nullptr) ::munmap(_map, _size);
}

std::shared_ptr<const AssetText> AssetText::mapFile(int fd, std::size_t size) {
  // mmap refuses a length of zero, so an empty file gives null here and mapText reads it instead.
  if (size == 0) return nullptr;
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return nullptr;
  // Read front to back once (the checks and the parse): read-ahead serves the faults.
  ::madvise(map, size, MADV_SEQUENTIAL);
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<const AssetText>(new AssetText(Mapped{}, map, size));
}

// --- AssetBundle ---

std::shared_ptr<const AssetText> AssetBundle::loadText(std::string_view path) {
  auto text = loadString(path);
  if (!text) return nullptr;
  return std::make_shared<const AssetText>(std::move(*text));
}

// The defaults chain mapText to loadText to loadString. A subclass whose loadText calls mapText
// must override mapText as well, or the two would call each other without end.
std::shared_ptr<const AssetText> AssetBundle::mapText(std::string_view path) {
  return loadText(path);
}

std::optional<std::vector<std::uint8_t>> AssetBundle::loadBytes(std::string_view path) {
  auto text = loadString(path);
  if (!text) return std::nullopt;
  return bytesOf(*text);
}

bool isSafeAssetPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound is <= so that a trailing slash is caught: for "a/" the second pass starts at 2,
  // equal to the size, and finds an empty segment. For "a/b" the start becomes 4 after "b" and the
  // loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

// --- FileAssetBundle ---

FileAssetBundle::FileAssetBundle(std::string rootDir)
    : _root(std::move(rootDir)), _realRoot(canonical(_root)) {}

std::string FileAssetBundle::besideExecutable() {
  char buf[PATH_MAX];
  // readlink does not terminate the buffer, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "data";  // relative to the working folder, the best guess left
  const std::string exe(buf, static_cast<std::size_t>(n));
  // "/opt/app/cv" is cut at its last slash to "/opt/app" and becomes "/opt/app/data".
  return exe.substr(0, exe.rfind('/')) + "/data";  // readlink gives an absolute path
}

std::optional<std::string> FileAssetBundle::loadString(std::string_view path) {
  auto text = _read(path);
  if (!text || !validUtf8(*text)) return std::nullopt;
  return text;
}

std::optional<std::vector<std::uint8_t>> FileAssetBundle::loadBytes(std::string_view path) {
  auto bytes = _read(path);
  if (!bytes) return std::nullopt;
  return bytesOf(*bytes);
}

std::shared_ptr<const AssetText> FileAssetBundle::loadText(std::string_view path) {
  auto text = mapText(path);
  // The check runs over the mapping itself, so the text is not copied. An empty file passes,
  // giving an empty text rather than null.
  if (!text || !validUtf8(text->view())) return nullptr;
  return text;
}

std::shared_ptr<const AssetText> FileAssetBundle::mapText(std::string_view path) {
  const auto resolved = _resolve(path);
  if (!resolved) return nullptr;
  std::size_t size = 0;
  int fd = openRegularFile(*resolved, size);
  if (fd < 0) return nullptr;
  auto text = AssetText::mapFile(fd, size);
  ::close(fd);
  if (!text) {
    // An empty file, or one that cannot be mapped: read it as text.
    auto read = readRegularFile(*resolved);
    if (!read) return nullptr;
    text = std::make_shared<const AssetText>(std::move(*read));
  }
  return text;
}

std::optional<std::string> FileAssetBundle::_resolve(std::string_view path) const {
  if (_realRoot.empty() || !isSafeAssetPath(path)) return std::nullopt;
  // A missing file comes back empty and fails the length test first, so the index below it stays
  // in range. The slash test stops a sibling with the same prefix: for root "/srv/data",
  // "/srv/database/x" has 'b' at index 9 and is refused.
  std::string resolved = canonical(_realRoot + "/" + std::string(path));
  // A symbolic link may point anywhere; only targets inside the root are served.
  if (resolved.size() <= _realRoot.size() + 1 ||
      resolved.compare(0, _realRoot.size(), _realRoot) != 0 ||
      (_realRoot != "/" && resolved[_realRoot.size()] != '/')) {
    return std::nullopt;
  }
  return resolved;
}

std::optional<std::string> FileAssetBundle::_read(std::string_view path) const {
  const auto resolved = _resolve(path);
  if (!resolved) return std::nullopt;
  return readRegularFile(*resolved);
}

void FileAssetBundle::evict(std::string_view /*path*/) {}

std::optional<std::vector<std::string>> FileAssetBundle::manifest() {
  return parseManifest(loadString(kAssetManifestPath));
}

}  // namespace cv
