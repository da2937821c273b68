// SPDX-License-Identifier: MIT

#include "driver/compact_operators.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "scans/scan_state.hpp"

namespace postfix_to_prefix::detail {
namespace {

constexpr std::string_view operators = "+-*/^";

// An entry's four bits: the low three bits of its operator, and its mark.
constexpr std::uint8_t code_of(std::uint8_t entry) noexcept {
    return static_cast<std::uint8_t>((entry & 0x07U) | ((entry & right_operand_done) >> 4U));
}

// Whether entries[0, count) are all entries[0]: tested a batch of 64 at a time, with no branch
// per entry, which compilers turn into vector instructions.
bool all_alike(const std::uint8_t* entries, std::size_t count) noexcept {
    constexpr std::size_t batch = 64;
    const std::uint8_t first = entries[0];
    std::size_t at = 0;
    for (; count - at >= batch; at += batch) {
        unsigned differ = 0;
        for (std::size_t i = 0; i < batch; ++i) {
            differ |= static_cast<unsigned>(entries[at + i] ^ first);
        }
        if (differ != 0) {
            return false;
        }
    }
    return std::all_of(entries + at, entries + count,
                       [first](std::uint8_t entry) { return entry == first; });
}

// Packed entries go in groups of 32 to 16 bytes, byte j holding entries j and j + 16 of its
// group, in its low and high four bits: so a whole group is packed and unpacked with no shuffling
// of bytes, by loops that compilers turn into vector instructions.
constexpr std::size_t group = 32;
constexpr std::size_t half_group = group / 2;

constexpr std::size_t byte_of(std::size_t entry) noexcept {
    return entry / group * half_group + entry % half_group;
}

constexpr unsigned shift_of(std::size_t entry) noexcept {
    return entry / half_group % 2 == 0 ? 0U : 4U;
}

// The entry of a code, with no table, so that it too becomes vector instructions: the low three
// bits are the operator's, which is 0x28 with them ('*', '+', '-', '/'), or 0x58 with them when
// they are 6 ('^').
constexpr std::uint8_t decoded(unsigned code) noexcept {
    const unsigned low = code & 0x07U;
    const unsigned caret = low == 6 ? 0x70U : 0U;
    return static_cast<std::uint8_t>(((low | 0x28U) ^ caret) | ((code & 0x08U) << 4U));
}

// Every entry, each operator marked or not, comes back from its code.
static_assert(std::all_of(operators.begin(), operators.end(), [](char symbol) {
    const auto entry = static_cast<std::uint8_t>(symbol);
    const auto marked = static_cast<std::uint8_t>(entry | right_operand_done);
    return decoded(code_of(entry)) == entry && decoded(code_of(marked)) == marked;
}));

// The bytes that `count` packed entries take.
constexpr std::size_t packed_length(std::size_t count) noexcept {
    return count / group * half_group + std::min(count % group, half_group);
}

void pack(const std::uint8_t* entries, std::size_t count, std::uint8_t* packed) noexcept {
    std::size_t i = 0;
    for (; i + group <= count; i += group) {
        std::uint8_t* const to = packed + i / 2;
        for (std::size_t j = 0; j < half_group; ++j) {
            to[j] = static_cast<std::uint8_t>(code_of(entries[i + j]) |
                                              (code_of(entries[i + half_group + j]) << 4U));
        }
    }
    for (; i < count; ++i) {
        const auto code = static_cast<std::uint8_t>(code_of(entries[i]) << shift_of(i));
        std::uint8_t& byte = packed[byte_of(i)];
        byte = shift_of(i) == 0 ? code : static_cast<std::uint8_t>(byte | code);
    }
}

std::uint8_t unpacked(const std::uint8_t* packed, std::size_t entry) noexcept {
    return decoded((packed[byte_of(entry)] >> shift_of(entry)) & 0x0FU);
}

// The `count` packed entries from `from` on into out[0, count).
void unpack(const std::uint8_t* packed, std::size_t from, std::uint8_t* out,
            std::size_t count) noexcept {
    const std::size_t to = from + count;
    std::size_t i = from;
    for (; i < to && i % group != 0; ++i) {
        *out++ = unpacked(packed, i);
    }
    for (; i + group <= to; i += group) {
        const std::uint8_t* const bytes = packed + i / 2;
        for (std::size_t j = 0; j < half_group; ++j) {
            out[j] = decoded(bytes[j] & 0x0FU);
            out[half_group + j] = decoded(bytes[j] >> 4U);
        }
        out += group;
    }
    for (; i < to; ++i) {
        *out++ = unpacked(packed, i);
    }
}

// The first chunk is small, for the expressions that fill the window only a few times; each
// next one is twice as large, up to 512 KiB: below the large allocations that a program may back
// with huge pages, of which so small a chunk would leave much untouched. Past that the stack is
// long and grows on, and each next chunk is 2 MiB, one huge page where the program backs it with
// them: its entries then cost a page fault for each 2 MiB rather than one for each 4 KiB, for at
// most one huge page, the last, partly filled.
constexpr std::size_t first_chunk_bytes = std::size_t{64} << 10U;
constexpr std::size_t largest_small_chunk_bytes = std::size_t{512} << 10U;
constexpr std::size_t large_chunk_bytes = std::size_t{2} << 20U;

// The size of the chunk after one of `last` bytes.
constexpr std::size_t next_chunk_bytes(std::size_t last) noexcept {
    return last < largest_small_chunk_bytes ? 2 * last : large_chunk_bytes;
}

}  // namespace

compact_operators::chunk::chunk(std::size_t capacity)
    : bytes_(uninitialised_bytes(capacity)), capacity_(capacity) {}

std::size_t compact_operators::chunk_for(std::size_t bytes) {
    if (!chunks_.empty() && chunks_.back().capacity() - chunks_.back().used >= bytes) {
        return chunks_.size() - 1;
    }
    const std::size_t wanted = std::max(
        bytes, chunks_.empty() ? first_chunk_bytes : next_chunk_bytes(chunks_.back().capacity()));
    if (spare_ && spare_->capacity() >= wanted) {
        chunks_.push_back(std::move(*spare_));
        spare_.reset();
    } else {
        chunks_.emplace_back(wanted);
    }
    return chunks_.size() - 1;
}

void compact_operators::release_emptied_chunks() noexcept {
    while (!chunks_.empty() && chunks_.back().used == 0) {
        spare_.emplace(std::move(chunks_.back()));
        chunks_.pop_back();
    }
}

void compact_operators::push(const std::uint8_t* entries, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (all_alike(entries, count)) {
        if (!records_.empty() && !records_.back().packed && records_.back().entry == entries[0]) {
            records_.back().count += count;
        } else {
            records_.push_back({count, entries[0], false, 0, 0});
        }
    } else {
        const std::size_t bytes = packed_length(count);
        const std::size_t at = chunk_for(bytes);
        chunk& into = chunks_[at];
        pack(entries, count, into.bytes() + into.used);
        records_.push_back({count, 0, true, at, into.used});
        into.used += bytes;
    }
    size_ += count;
}

void compact_operators::pop(std::uint8_t* to, std::size_t count) noexcept {
    size_ -= count;
    while (count > 0) {
        record& top = records_.back();
        const std::size_t taken = std::min(count, top.count);
        const std::size_t left = top.count - taken;
        std::uint8_t* const out = to + (count - taken);  // the top goes last
        if (top.packed) {
            unpack(chunks_[top.chunk].bytes() + top.offset, left, out, taken);
        } else {
            std::memset(out, top.entry, taken);
        }
        count -= taken;
        top.count = left;
        if (left == 0) {
            if (top.packed) {
                chunks_[top.chunk].used = top.offset;
                release_emptied_chunks();
            }
            records_.pop_back();
        }
    }
}

}  // namespace postfix_to_prefix::detail
