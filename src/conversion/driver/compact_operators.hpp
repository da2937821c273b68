// SPDX-License-Identifier: MIT

#pragma once

// The operators that the driver has spilled from the bottom of its stack's window, held in little
// memory.
//
// A chain of one operator leaves its operators on the stack one after another, each marked like the
// one before: such a record is held as one entry and a count. Where the entries do not repeat
// (a chain whose operators take turns), each is held in four bits: its operator in three (the
// five operators differ in their low three bits) and its mark in the fourth. So a chain that
// keeps half of its bytes on the stack needs nothing, or a quarter of its length, in place of half.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace postfix_to_prefix::detail {

class compact_operators {
  public:
    // Stack entries held, from every push less every pop.
    [[nodiscard]] std::size_t size() const noexcept { return size_; }

    // Adds entries[0, count) on top, entries[count - 1] the top. Each entry is an operator,
    // perhaps marked with right_operand_done.
    void push(const std::uint8_t* entries, std::size_t count);

    // Takes the top `count` entries off into to[0, count), in the order they were pushed.
    // `count` must not exceed size().
    void pop(std::uint8_t* to, std::size_t count) noexcept;

  private:
    // A record: entries pushed together, held as `count` copies of `entry`, or, when `packed`, as
    // the first `count` of the entries packed two to a byte from chunk `chunk`'s byte `offset` on.
    struct record {
        std::size_t count = 0;
        std::uint8_t entry = 0;
        bool packed = false;
        std::size_t chunk = 0;
        std::size_t offset = 0;
    };

    // Packed entries go in chunks, each holding whole records: memory taken in large pieces,
    // which a program can give huge pages, rather than one small allocation for each record.
    class chunk {
      public:
        explicit chunk(std::size_t capacity);
        [[nodiscard]] std::uint8_t* bytes() const noexcept { return bytes_.get(); }
        [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
        std::size_t used = 0;

      private:
        std::unique_ptr<std::uint8_t[]> bytes_;  // NOLINT(*-c-arrays): of a size fixed once
        std::size_t capacity_ = 0;
    };

    // Where a record of `bytes` packed bytes goes: the last chunk, or a new one.
    std::size_t chunk_for(std::size_t bytes);
    void release_emptied_chunks() noexcept;

    std::vector<record> records_;  // the bottom first
    std::vector<chunk> chunks_;
    std::optional<chunk> spare_;  // the last chunk emptied, kept against a push that follows
    std::size_t size_ = 0;
};

}  // namespace postfix_to_prefix::detail
