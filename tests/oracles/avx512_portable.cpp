// SPDX-License-Identifier: MIT

// The 64-byte kernel's portable copy, for the tests alone: the kernel's own source, compiled
// without the AVX-512 flags, so that its operations are SIMDe's portable implementations and those
// of scans/x86/avx512_operations.hpp, in a namespace of its own (avx512_portable). Every machine
// runs it against the reference scan, and so tests the kernel byte for byte; where the processor
// has the instructions, the tests run the library's native copy beside it.

#define POSTFIX_TO_PREFIX_AVX512_PORTABLE_COPY 1
#include "scans/x86/kernel_avx512.cpp"  // NOLINT(bugprone-suspicious-include): the same source again
