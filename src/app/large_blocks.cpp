// SPDX-License-Identifier: MIT

// The program's allocation functions: large blocks (the expression read, the conversion's stack
// of waiting operators) start on a huge-page boundary and are advised for transparent huge
// pages, so that a large expression costs one page fault for each 2 MiB instead of one for each
// 4 KiB. Small blocks, all the program allocates for a short expression, come from malloc as
// before. Advice that is refused, or a system without huge pages, leaves ordinary pages.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20U;
// Well above all that a short run allocates, and large enough that rounding up to a huge page
// at most doubles a block that is touched at all.
constexpr std::size_t large_block = std::size_t{1} << 20U;

void* allocate(std::size_t size) noexcept {
    if (size >= large_block && size <= std::numeric_limits<std::size_t>::max() - huge_page) {
        const std::size_t rounded = (size + huge_page - 1) / huge_page * huge_page;
        if (void* const block = std::aligned_alloc(huge_page, rounded)) {
            madvise(block, rounded, MADV_HUGEPAGE);  // only a hint: a refusal is no error
            return block;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// NOLINTBEGIN(misc-new-delete-overloads): the array and nothrow forms call these, as the
// standard library's own do; every block, large or small, is released by free().
void* operator new(std::size_t size) {
    while (true) {
        if (void* const block = allocate(size)) {
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
// NOLINTEND(misc-new-delete-overloads)
