#pragma once

#include <csignal>
#include <sys/resource.h>

// For its lifetime the kernel cuts writes off past the given size, as a full disk would: a write
// that reaches the limit is cut short, the next one fails with EFBIG (its signal ignored).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) : FHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &FSaved);
    const rlimit limit{bytes, FSaved.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FSaved);
    std::signal(SIGXFSZ, FHandler);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
  void (*FHandler)(int);
  rlimit FSaved{};
};
