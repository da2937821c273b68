// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <optional>
#include <system_error>

#include "descriptor.hpp"

namespace postfix_to_prefix {
namespace {

// Answers the descriptor calls through the C runtime where it reads, seeks or sets the mode, and
// through the Windows handle beneath the descriptor where the kind of device matters. Binary mode
// has to be set before the first read: the sizes and offsets used further down count raw bytes,
// which match the bytes delivered only without CR LF translation.
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// GetConsoleMode fails on a handle that is not a console, so its success is the test; the mode
// itself is not used.
bool is_console(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(handle_of(fd), &mode) != 0;
}

}  // namespace

void read_bytes_as_they_are(int fd) {
    if (!is_console(fd)) {
        _setmode(fd, _O_BINARY);
    }
}

void widen_pipe(int /*fd*/) noexcept {}  // a pipe's size is set by the one who makes it

std::size_t read_some(int fd, char* into, std::size_t count) {
    // _read takes an unsigned count but refuses one above INT_MAX, the most its int result holds.
    const unsigned most = INT_MAX;
    const int got = _read(fd, into, count < most ? static_cast<unsigned>(count) : most);
    if (got < 0) {
        throw std::ios_base::failure("cannot read",
                                     std::error_code(errno, std::generic_category()));
    }
    return static_cast<std::size_t>(got);
}

bool write_all(int fd, const char* from, std::size_t count) {
    const unsigned most = INT_MAX;  // _write, as _read, returns an int
    std::size_t written = 0;
    while (written < count) {
        const std::size_t left = count - written;
        const int put =
            _write(fd, from + written, left < most ? static_cast<unsigned>(left) : most);
        if (put <= 0) {
            if (put == 0) {
                errno = 0;  // nothing written, and no reason given
            }
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::size_t> bytes_ready(int fd) {
    const HANDLE handle = handle_of(fd);
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            const __int64 size = _filelengthi64(fd);
            const __int64 offset = _telli64(fd);
            // With size 100, offset 40 gives 60, but offset 100 gives none, not 0.
            if (size < 0 || offset < 0 || offset >= size) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(size - offset);
        }
        case FILE_TYPE_PIPE: {
            DWORD queued = 0;
            // Peeking leaves the bytes queued for the next read.
            if (PeekNamedPipe(handle, nullptr, 0, nullptr, &queued, nullptr) != 0 && queued > 0) {
                return static_cast<std::size_t>(queued);
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Only a file on disk seeks: Windows would move the offset of a pipe or a device without effect.
std::optional<std::uint64_t> seek_back(int fd, std::size_t count) {
    // The limit on count keeps the cast and the negation below within __int64.
    if (GetFileType(handle_of(fd)) != FILE_TYPE_DISK ||
        count > static_cast<std::size_t>(LLONG_MAX)) {
        return std::nullopt;
    }
    const __int64 offset = _lseeki64(fd, -static_cast<__int64>(count), SEEK_CUR);
    if (offset < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(offset);
}

}  // namespace postfix_to_prefix
