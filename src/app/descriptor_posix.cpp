// SPDX-License-Identifier: MIT

#include <fcntl.h>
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

void read_bytes_as_they_are(int /*fd*/) {}  // POSIX has no text mode

void widen_pipe(int fd) noexcept {
#if defined(F_SETPIPE_SZ)
    constexpr int one_mib = 1 << 20;
    // NOLINTNEXTLINE(*-vararg): fcntl's own form; refused (not a pipe, over the limit), the
    // pipe stays as it is
    fcntl(fd, F_SETPIPE_SZ, one_mib);
#else
    static_cast<void>(fd);
#endif
}

std::size_t read_some(int fd, char* into, std::size_t count) {
    // At most 1 GiB a call, a power of two below every system's own limit: POSIX leaves what a
    // count above SSIZE_MAX does to the system (2 GiB less a byte on 32-bit systems), macOS
    // refuses a count above INT_MAX (EINVAL), and Linux moves at most 2 GiB less a page in one
    // call (0x7ffff000 bytes with 4 KiB pages), a short read. A longer request takes one more
    // call for each GiB.
    constexpr std::size_t most = std::size_t{1} << 30U;
    while (true) {
        const ssize_t got = read(fd, into, count < most ? count : most);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            throw std::ios_base::failure("cannot read",
                                         std::error_code(errno, std::generic_category()));
        }
    }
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
    // NOLINTNEXTLINE(*-vararg): ioctl's own form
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
