/* Preloaded into a run of the game to crash it at a fixed point of its start, before any of
 * the game's own objects exist: when the caches are tried for room (posix_fallocate, just
 * before the GL context is made). The crash report must still get the trace. */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>

int posix_fallocate(int fd, off_t offset, off_t len) {
  (void)fd;
  (void)offset;
  (void)len;
  abort();
}

int posix_fallocate64(int fd, off_t offset, off_t len) { return posix_fallocate(fd, offset, len); }
