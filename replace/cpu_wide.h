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

namespace textswap {

// Whether the TEXTSWAP_WIDE_TARGET code may run on this processor.
bool CpuHasSse2();

}  // namespace textswap
