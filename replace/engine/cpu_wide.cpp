/*
 * Answers whether SSE2 and AVX2 code may run: fixed by the build where it can be, otherwise asked
 * of the processor once and kept in a function-local static.
 */
#include "replace/engine/cpu_wide.h"

namespace textswap {

bool CpuHasSse2() {
#if defined(TEXTSWAP_WIDE_DISPATCH)
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return have;
#elif defined(TEXTSWAP_WIDE)
  return true;
#else
  return false;
#endif
}

bool CpuHasAvx2() {
#if defined(TEXTSWAP_AVX2)
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
#else
  return false;
#endif
}

}  // namespace textswap
