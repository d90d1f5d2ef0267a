#pragma once
// A fresh folder of a test's own under /tmp, removed with all it holds when the object goes.
// It only ever removes the folder mkdtemp made for it; a test that cannot get one stops
// there (with one line saying so) rather than write or delete anywhere else.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "sprout-test") {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (const char* made = ::mkdtemp(pattern.data())) {
      path_ = made;
    } else {
      std::fprintf(stderr, "cannot make a temporary folder %s\n", pattern.c_str());
      std::abort();
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test_support
