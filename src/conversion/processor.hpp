// SPDX-License-Identifier: MIT

#pragma once

// The processor families that have a block kernel of their own, spelled once for every compiler.
// A portable build (POSTFIX_TO_PREFIX_PORTABLE) names none: it has the generic kernel alone, which
// the library never chooses, and so converts by bytes.

#if !defined(POSTFIX_TO_PREFIX_PORTABLE)

// x86-64: GCC and Clang say __x86_64__, MSVC _M_X64 (but not for Arm64EC, which emulates it).
#if defined(__x86_64__) || (defined(_M_X64) && !defined(_M_ARM64EC))
#define POSTFIX_TO_PREFIX_SSSE3_KERNEL 1
#endif

// AArch64 in little-endian order, which has NEON everywhere: GCC and Clang say __aarch64__, MSVC
// _M_ARM64.
#if (defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
     __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ||                             \
    defined(_M_ARM64)
#define POSTFIX_TO_PREFIX_NEON_KERNEL 1
#endif

#endif
