// SPDX-License-Identifier: MIT

#pragma once

// The few calls on a file descriptor that the program's input buffer needs, for each system in
// its own file: descriptor_posix.cpp and descriptor_windows.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace postfix_to_prefix {

// Makes the descriptor deliver its bytes as they are. On Windows a file or a pipe in text mode
// would end at a 0x1A byte and drop the CR of each CR LF; a console stays in text mode, where
// Ctrl-Z ends the input as the user expects.
void read_bytes_as_they_are(int fd);

// Widens a pipe to 1 MiB where the system allows it (Linux), so that a writer that is still
// writing hands over 1 MiB at each read rather than 64 KiB, and waits less for the reader. Where
// it cannot (not a pipe, no such call, or refused), nothing changes.
void widen_pipe(int fd) noexcept;

// Reads up to `count` bytes, at least one unless at the end of input (then 0), waiting for them
// as read(2) does, on a descriptor that its owner made non-blocking too. Throws
// std::ios_base::failure with the system's reason when the read fails.
std::size_t read_some(int fd, char* into, std::size_t count);

// Writes all `count` bytes, waiting for room as write(2) does, on a descriptor that its owner
// made non-blocking too. False when a write fails, with errno saying why (0 where the system gave
// no reason).
bool write_all(int fd, const char* from, std::size_t count);

// How many bytes can be read without waiting, when the system can tell: the rest of a file, what
// a pipe holds.
std::optional<std::size_t> bytes_ready(int fd);

// Moves the descriptor's offset `count` bytes back, where it can seek (a file), and returns the
// new offset; none elsewhere (a pipe, a terminal), with nothing changed.
std::optional<std::uint64_t> seek_back(int fd, std::size_t count);

}  // namespace postfix_to_prefix
