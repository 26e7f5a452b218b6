/*
 * Replaces a file's contents in one step: the text goes to a sibling ".partial" file, which is
 * flushed with fsync, closed and only then renamed over the target. A failing step tries to remove
 * the partial file and reports why.
 */
#include "engine/platform/file_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace engine {
namespace {
std::string SysError(int err) { return std::error_code(err, std::generic_category()).message(); }
}  // namespace

bool WriteFileReplacing(const std::string& path, const std::string& text, std::string* reason) {
  const std::string tmp = path + ".partial";
  auto fail = [&](const std::string& what, int err) {
    if (reason) *reason = what + ": " + SysError(err);
    ::unlink(tmp.c_str());
    return false;
  };
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + tmp, errno);
  std::size_t done = 0;
  // write may accept fewer bytes than asked, so each pass continues from done.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close may overwrite errno.
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return fail("writing " + tmp + " failed", err);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a full disk only here.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail("writing " + tmp + " failed", err);
  }
  if (::close(fd) != 0) return fail("writing " + tmp + " failed", errno);
  // Sharing a directory normally keeps both names on one file system, which rename needs.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, errno);
  return true;
}

}  // namespace engine
