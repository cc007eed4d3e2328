// Read access to the packaged asset tree: UTF-8 texts and raw bytes (pictures) by relative
// path, and the asset manifest.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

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
  void evict(std::string_view path) override;
  std::optional<std::vector<std::string>> manifest() override;

 private:
  // The file's contents when the path is safe and resolves inside the root.
  std::optional<std::string> _read(std::string_view path) const;

  std::string _root;
  std::string _realRoot;  // canonical root, empty when the root does not exist
};

}  // namespace cv
