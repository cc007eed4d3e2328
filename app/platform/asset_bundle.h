// Read access to the packaged asset tree: UTF-8 texts and raw bytes (pictures) by relative
// path, and the asset manifest.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// An asset's text, held whole for as long as a reader needs it: either its own string or a
// read-only mapping of the file, so a large file is parsed where it lies instead of being
// copied first. Immutable, so any thread may read it.
class AssetText {
 public:
  explicit AssetText(std::string text);
  ~AssetText();
  AssetText(const AssetText&) = delete;
  AssetText& operator=(const AssetText&) = delete;

  // A mapping of the first `size` bytes of an open file (size > 0), or null when the file
  // cannot be mapped. The descriptor may be closed afterwards.
  static std::shared_ptr<const AssetText> mapFile(int fd, std::size_t size);

  std::string_view view() const { return {_data, _size}; }
  bool empty() const { return _size == 0; }

 private:
  struct Mapped {};
  AssetText(Mapped, void* map, std::size_t size);

  std::string _owned;
  void* _map = nullptr;  // the mapping, when the text is not owned
  const char* _data;
  std::size_t _size;
};

// The packaged assets, addressed by relative paths such as "assets/data/bible_kjv.json".
// Implementations are safe to call from any thread.
class AssetBundle {
 public:
  virtual ~AssetBundle() = default;

  // The asset's text, or none when it is missing, unreadable, not valid UTF-8, or the path is
  // refused (see isSafeAssetPath).
  virtual std::optional<std::string> loadString(std::string_view path) = 0;
  // The asset's bytes as stored (a picture, say), or none when it is missing, unreadable or the
  // path is refused. Any thread; decode pictures off the UI thread. The default serves the
  // text of loadString, for bundles that hold only texts.
  virtual std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view path);
  // The asset's text as loadString gives it, without a copy where the bundle can map the
  // file; null where loadString gives none. For large files parsed once, on a worker. The
  // default holds the text of loadString.
  virtual std::shared_ptr<const AssetText> loadText(std::string_view path);
  // The asset's bytes as loadText gives them but not checked for UTF-8, so a large file is only
  // mapped: for a reader that checks them itself on a worker. Null where the asset is missing,
  // unreadable or the path is refused. The default is loadText.
  virtual std::shared_ptr<const AssetText> mapText(std::string_view path);
  // Drops any cached copy of the asset. Reading it again still works.
  virtual void evict(std::string_view path) = 0;
  // The paths listed in the asset manifest, in manifest order; none when the manifest is
  // missing or is not a JSON array. Entries that are not strings are skipped.
  virtual std::optional<std::vector<std::string>> manifest() = 0;
};

// Where the manifest lives inside the bundle.
inline constexpr std::string_view kAssetManifestPath = "assets/AssetManifest.json";

// True for a relative path of '/'-separated, non-empty segments, none of them "." or "..",
// with no backslash and no NUL. Everything else is refused before the file system is touched.
bool isSafeAssetPath(std::string_view path);

// Reads <root>/<path> from disk. The root is the bundle's data folder (holding assets/).
// Nothing is cached, so evict does nothing. A path that resolves (through symbolic links)
// outside the root is refused.
class FileAssetBundle final : public AssetBundle {
 public:
  explicit FileAssetBundle(std::string rootDir);

  // The data folder beside the running executable: "<dir of the executable>/data".
  static std::string besideExecutable();

  const std::string& root() const { return _root; }

  std::optional<std::string> loadString(std::string_view path) override;
  std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view path) override;
  // A read-only mapping of the file (the bundle's files are never rewritten in place).
  std::shared_ptr<const AssetText> loadText(std::string_view path) override;
  std::shared_ptr<const AssetText> mapText(std::string_view path) override;
  void evict(std::string_view path) override;
  std::optional<std::vector<std::string>> manifest() override;

 private:
  // The file's canonical path when the path is safe and resolves inside the root.
  std::optional<std::string> _resolve(std::string_view path) const;
  // The file's contents when the path is safe and resolves inside the root.
  std::optional<std::string> _read(std::string_view path) const;

  std::string _root;
  std::string _realRoot;  // canonical root, empty when the root does not exist
};

}  // namespace cv
