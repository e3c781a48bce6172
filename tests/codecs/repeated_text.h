#ifndef VX_TESTS_CODECS_REPEATED_TEXT_H
#define VX_TESTS_CODECS_REPEATED_TEXT_H

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "utf16_unit.h"

// A text of gigabytes in a 64-bit address space and one block of memory: the
// block mapped again and again, then pages with the end of the text and at
// least one zero byte after it.
class repeated_text {
 public:
  static constexpr size_t block_bytes = size_t{1} << 20;

  repeated_text(const std::string& pattern, size_t blocks, const std::string& end)
      : size_(blocks * block_bytes + end_bytes(end)) {
    const int fd = memfd_create("repeated_text", 0);
    if (fd < 0 || ftruncate(fd, block_bytes) != 0) {
      failed("memfd_create");
      return;
    }
    std::string block;
    while (block.size() < block_bytes) block += pattern;
    if (pwrite(fd, block.data(), block_bytes, 0) != static_cast<ssize_t>(block_bytes)) {
      failed("pwrite");
      close(fd);
      return;
    }
    void* const range = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                             -1, 0);
    if (range == MAP_FAILED) {
      failed("mmap of the whole range");
      close(fd);
      return;
    }
    base_ = static_cast<char*>(range);
    for (size_t i = 0; i < blocks; ++i) {
      if (mmap(base_ + i * block_bytes, block_bytes, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) ==
          MAP_FAILED) {
        failed("mmap of a block");
        close(fd);
        return;
      }
    }
    close(fd);
    char* const last = base_ + blocks * block_bytes;
    if (mmap(last, end_bytes(end), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
             -1, 0) == MAP_FAILED) {
      failed("mmap of the last page");
      return;
    }
    memcpy(last, end.data(), end.size());
    ready_ = true;
  }
  // Exactly bytes of pattern repeated, then zeros; pattern must divide a block.
  static repeated_text of_length(const std::string& pattern, size_t bytes) {
    std::string end;
    while (end.size() < bytes % block_bytes) end += pattern;
    return repeated_text(pattern, bytes / block_bytes, end);
  }
  ~repeated_text() {
    if (base_ != nullptr) munmap(base_, size_);
  }
  repeated_text(const repeated_text&) = delete;
  repeated_text& operator=(const repeated_text&) = delete;

  bool ready() const { return ready_; }
  // Why the text could not be made, when it could not.
  const std::string& failure() const { return failure_; }
  const char* bytes() const { return base_; }
  const utf16_unit* units() const { return reinterpret_cast<const utf16_unit*>(base_); }

 private:
  static constexpr size_t page_bytes = 4096;

  static size_t end_bytes(const std::string& end) {
    return (end.size() / page_bytes + 1) * page_bytes;
  }

  void failed(const char* step) {
    failure_ = "a text of " + std::to_string(size_ >> 20) + " MiB cannot be mapped here (" + step +
               ": " + strerror(errno) + "), as under a limit on address space (ulimit -v)";
  }

  size_t size_;
  char* base_ = nullptr;
  bool ready_ = false;
  std::string failure_;
};


#endif
