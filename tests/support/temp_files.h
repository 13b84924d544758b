// Files for tests: a temporary folder removed with everything in it at the end of a test,
// and small picture files of each kind the model recognises, made in memory.
#pragma once

#include <string>

namespace fixture {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }  // no trailing separator
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A complete, valid PNG of the given size (RGB, uncompressed deflate blocks).
std::string PngBytes(int width, int height);
// The header of a baseline JPEG stating the given size (enough to be recognised).
std::string JpegBytes(int width, int height);
std::string GifBytes(int width, int height);
std::string BmpBytes(int width, int height);

}  // namespace fixture
