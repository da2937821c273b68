// SPDX-License-Identifier: MIT

#include "descriptor_buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <limits>
#include <optional>

#include "descriptor.hpp"

namespace postfix_to_prefix {

descriptor_buffer::int_type descriptor_buffer::underflow() {
    if (gptr() == egptr()) {
        const std::size_t got = read_some(fd_, buffer_.data(), buffer_.size());
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        if (got == 0) {
            return traits_type::eof();
        }
    }
    return traits_type::to_int_type(*gptr());
}

std::streamsize descriptor_buffer::showmanyc() {
    const std::optional<std::size_t> ready = bytes_ready(fd_);
    if (!ready) {
        return 0;
    }
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<std::streamsize>::max());
    return static_cast<std::streamsize>(*ready < most ? *ready : most);
}

// What is buffered first; the rest straight from the descriptor into the caller's memory, until
// all of it has come or the input ends.
std::streamsize descriptor_buffer::xsgetn(char_type* into, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(count);
    const auto buffered = static_cast<std::size_t>(egptr() - gptr());
    std::size_t got = buffered < wanted ? buffered : wanted;
    if (got > 0) {
        std::memcpy(into, gptr(), got);
        gbump(static_cast<int>(got));
    }
    while (got < wanted) {
        const std::size_t more = read_some(fd_, into + got, wanted - got);
        if (more == 0) {
            break;
        }
        got += more;
    }
    return static_cast<std::streamsize>(got);
}

// Only moves back from the current position, which is all that a reader giving back what it
// took needs; returns the new position in the file. The descriptor stands past what is buffered;
// once it has moved, that is dropped.
descriptor_buffer::pos_type descriptor_buffer::seekoff(off_type offset, std::ios::seekdir direction,
                                                       std::ios::openmode which) {
    const pos_type failed{off_type{-1}};
    if (direction != std::ios::cur || (which & std::ios::in) == 0 || offset > 0) {
        return failed;
    }
    const auto buffered = static_cast<std::size_t>(egptr() - gptr());
    const std::optional<std::uint64_t> moved_to =
        seek_back(fd_, static_cast<std::size_t>(-offset) + buffered);
    if (!moved_to) {
        return failed;
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return pos_type{static_cast<off_type>(*moved_to)};
}

bool descriptor_output_buffer::write_buffered() {
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return held == 0 || write_all(fd_, buffer_.data(), held);
}

descriptor_output_buffer::int_type descriptor_output_buffer::overflow(int_type byte) {
    if (!write_buffered()) {
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(byte, traits_type::eof())) {
        return traits_type::not_eof(byte);
    }
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
}

// What fits is held; otherwise what is held is written, and then the bytes themselves, if they
// would fill the buffer, straight from the caller's memory.
std::streamsize descriptor_output_buffer::xsputn(const char_type* from, std::streamsize count) {
    if (count <= 0) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(count);
    if (wanted <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), from, wanted);
        pbump(static_cast<int>(wanted));
        return count;
    }
    if (!write_buffered()) {
        return 0;
    }
    if (wanted < buffer_.size()) {
        std::memcpy(pptr(), from, wanted);
        pbump(static_cast<int>(wanted));
        return count;
    }
    return write_all(fd_, from, wanted) ? count : 0;
}

int descriptor_output_buffer::sync() { return write_buffered() ? 0 : -1; }

}  // namespace postfix_to_prefix
