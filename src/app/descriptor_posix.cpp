// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <limits>
#include <optional>
#include <system_error>

#include "descriptor.hpp"

namespace postfix_to_prefix {
namespace {

// At most 1 GiB a call, a power of two below every system's own limit: POSIX leaves what a count
// above SSIZE_MAX does to the system (2 GiB less a byte on 32-bit systems), macOS refuses a count
// above INT_MAX (EINVAL), and Linux moves at most 2 GiB less a page in one call (0x7ffff000 bytes
// with 4 KiB pages), a short read or write. A longer request takes one more call for each GiB.
constexpr std::size_t most_in_one_call = std::size_t{1} << 30U;

// Whether a read or a write failed only because the descriptor is non-blocking and not ready, as
// the one who passed it to the program may have left it: EAGAIN, which POSIX lets a system also
// spell EWOULDBLOCK.
bool would_have_waited(int error_number) {
#if EAGAIN == EWOULDBLOCK
    return error_number == EAGAIN;
#else
    return error_number == EAGAIN || error_number == EWOULDBLOCK;
#endif
}

// Waits until the descriptor can be read (POLLIN) or written (POLLOUT), or has hung up or failed,
// which the next read or write then tells. False, with errno set, when poll itself fails.
bool wait_until_ready(int fd, short events) {
    pollfd waiting{fd, events, 0};
    while (poll(&waiting, 1, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace

void read_bytes_as_they_are(int /*fd*/) {}  // POSIX has no text mode

void widen_pipe(int fd) noexcept {
#if defined(F_SETPIPE_SZ)
    constexpr int one_mib = 1 << 20;
    // NOLINTNEXTLINE(*-vararg): fcntl's own signature; refused (not a pipe, over the limit), the
    // pipe stays as it is
    fcntl(fd, F_SETPIPE_SZ, one_mib);
#else
    static_cast<void>(fd);
#endif
}

std::size_t read_some(int fd, char* into, std::size_t count) {
    while (true) {
        const ssize_t got = read(fd, into, count < most_in_one_call ? count : most_in_one_call);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        const bool failed =
            errno != EINTR && (!would_have_waited(errno) || !wait_until_ready(fd, POLLIN));
        if (failed) {
            throw std::ios_base::failure("cannot read",
                                         std::error_code(errno, std::generic_category()));
        }
    }
}

bool write_all(int fd, const char* from, std::size_t count) {
    std::size_t written = 0;
    while (written < count) {
        const std::size_t left = count - written;
        const ssize_t put =
            write(fd, from + written, left < most_in_one_call ? left : most_in_one_call);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
        } else if (put == 0) {
            errno = 0;  // nothing written, and no reason given
            return false;
        } else if (errno != EINTR &&
                   (!would_have_waited(errno) || !wait_until_ready(fd, POLLOUT))) {
            return false;
        }
    }
    return true;
}

std::optional<std::size_t> bytes_ready(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    if (S_ISREG(status.st_mode)) {
        const off_t offset = lseek(fd, 0, SEEK_CUR);
        if (offset < 0 || offset >= status.st_size) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(status.st_size - offset);
    }
    int queued = 0;
    // NOLINTNEXTLINE(*-vararg): ioctl's own signature
    if (ioctl(fd, FIONREAD, &queued) == 0 && queued > 0) {
        return static_cast<std::size_t>(queued);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> seek_back(int fd, std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) {
        return std::nullopt;
    }
    const off_t offset = lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
    if (offset < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(offset);
}

}  // namespace postfix_to_prefix
