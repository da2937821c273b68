// SPDX-License-Identifier: MIT

#pragma once

// The processor families that have vector scans of their own, spelled once for every compiler.
// A build without them (the block scan turned off, or the portable build) names none, and so
// converts by bytes. CMakeLists.txt names the same families, by CMake's processor names, where it
// builds the block kernels' tables into the library.

#if defined(POSTFIX_TO_PREFIX_VECTOR_SCANS)

// x86-64: GCC and Clang say __x86_64__, MSVC _M_X64 (but not for Arm64EC, which emulates it).
#if defined(__x86_64__) || (defined(_M_X64) && !defined(_M_ARM64EC))
#define POSTFIX_TO_PREFIX_X86_64_SCANS 1
#endif

// AArch64 in little-endian order, which has NEON everywhere: GCC and Clang say __aarch64__, MSVC
// _M_ARM64.
#if (defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
     __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ||                             \
    defined(_M_ARM64)
#define POSTFIX_TO_PREFIX_AARCH64_SCANS 1
#endif

#endif

// x86-64 with AVX-512 VBMI2, where the build compiles kernel_avx512.cpp with its flags
// (CMakeLists.txt says so by POSTFIX_TO_PREFIX_AVX512_BUILT): GCC and Clang, not MSVC, whose
// /arch:AVX512 has no VBMI2.
#if defined(POSTFIX_TO_PREFIX_X86_64_SCANS) && defined(POSTFIX_TO_PREFIX_AVX512_BUILT) && \
    defined(__x86_64__)
#define POSTFIX_TO_PREFIX_AVX512_KERNEL 1
#endif
