// SPDX-License-Identifier: MIT

// The program's allocation functions on Linux: large allocations (the expression read, the
// conversion's stack of operators) start on a huge-page boundary and are advised for transparent
// huge pages, so that a large expression costs one page fault for each 2 MiB instead of one for
// each 4 KiB. Small allocations, all the program makes for a short expression, come from malloc.
// Advice that is refused leaves ordinary pages. Where the system's huge page is not 2 MiB (512 MiB
// on AArch64 with 64 KiB pages), or it has none, every allocation comes from malloc: rounding up to
// so large a page would waste more than it saves.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <system_error>

namespace {

constexpr std::size_t two_mib = std::size_t{2} << 20U;
// Well above all that a short run allocates, and large enough that rounding up to a huge page
// at most doubles an allocation that is touched at all.
constexpr std::size_t large_allocation = std::size_t{1} << 20U;

// Whether the system's transparent huge page is 2 MiB, read with the system's own calls: the
// allocation functions cannot use anything that allocates.
bool huge_pages_of_two_mib() noexcept {
#if defined(MADV_HUGEPAGE)
    const int fd = open("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::array<char, 32> text{};
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    std::size_t size = 0;
    return got > 0 && std::from_chars(text.data(), text.data() + got, size).ec == std::errc{} &&
           size == two_mib;
#else
    return false;
#endif
}

// Asked once, at the first large allocation.
bool huge_pages_available() noexcept {
    static const bool available = huge_pages_of_two_mib();
    return available;
}

void* allocate(std::size_t size) noexcept {
#if defined(MADV_HUGEPAGE)
    if (size >= large_allocation && size <= std::numeric_limits<std::size_t>::max() - two_mib &&
        huge_pages_available()) {
        const std::size_t rounded = (size + two_mib - 1) / two_mib * two_mib;
        if (void* const memory = std::aligned_alloc(two_mib, rounded)) {
            madvise(memory, rounded, MADV_HUGEPAGE);  // only a hint: a refusal is no error
            return memory;
        }
    }
#endif
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

// NOLINTBEGIN(misc-new-delete-overloads): the array and nothrow overloads call these, as the
// standard library's own do; every allocation, large or small, is released by free().
void* operator new(std::size_t size) {
    while (true) {
        if (void* const memory = allocate(size)) {
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
// NOLINTEND(misc-new-delete-overloads)
