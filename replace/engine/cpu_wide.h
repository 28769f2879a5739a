// SSE2 for the hot loops where the build may not assume it: the 32-bit
// build also runs on processors without it, so those loops are compiled a
// second time for SSE2 and picked at run time.
#pragma once

#if defined(__SSE2__)
#define TEXTSWAP_WIDE 1
#define TEXTSWAP_WIDE_TARGET
#elif defined(__i386__) && defined(__GNUC__)
#define TEXTSWAP_WIDE 1
#define TEXTSWAP_WIDE_DISPATCH 1
#define TEXTSWAP_WIDE_TARGET __attribute__((target("sse2")))
#endif

// AVX2 is never assumed; where the compiler can target it, the widest
// loops get a third copy, picked at run time too.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TEXTSWAP_AVX2 1
#define TEXTSWAP_AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace textswap {

// Whether the TEXTSWAP_WIDE_TARGET code may run on this processor.
bool CpuHasSse2();

// Whether the TEXTSWAP_AVX2_TARGET code may run: the processor has AVX2
// and the system saves its registers.
bool CpuHasAvx2();

}  // namespace textswap
