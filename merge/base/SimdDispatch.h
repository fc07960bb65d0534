#pragma once

#include <array>
#include <cstddef>

// The instruction sets the kernels are written for. A kernel is written once,
// in a header, over a vector type: each set gets its own copy of that header,
// included between TXTMERGE_TARGET_BEGIN and TXTMERGE_TARGET_END inside a
// namespace of its own that names the set's vector type (SimdVectors.h;
// SimdKernelCopies.h makes the copies). (A
// target attribute cannot depend on a template parameter, and the compiler
// will not inline a set's intrinsics into a function compiled without that
// set, so a template instantiated per set is not enough.)
enum class InstructionSet { Baseline, Sse2, Ssse3, Avx2, Avx512bw };

#if defined(__x86_64__) || defined(__i386__)
#define TXTMERGE_HAVE_X86_KERNELS 1
// Code between these two is compiled for the set named. Include every other
// header before, so that their inline functions stay compiled for any
// processor.
#define TXTMERGE_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
// Clang has no GCC target pragma; its attribute pragma gives every function
// in the region, member functions included, the same target.
#define TXTMERGE_TARGET_BEGIN(isa)                                                                 \
    TXTMERGE_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define TXTMERGE_TARGET_END _Pragma("clang attribute pop")
#else
#define TXTMERGE_TARGET_BEGIN(isa) _Pragma("GCC push_options") TXTMERGE_PRAGMA(GCC target(isa))
#define TXTMERGE_TARGET_END _Pragma("GCC pop_options")
#endif
#endif

// Whether this processor runs code compiled for the set.
inline bool hasInstructionSet(InstructionSet set)
{
    switch (set) {
    case InstructionSet::Baseline:
        return true;
#if defined(TXTMERGE_HAVE_X86_KERNELS)
    case InstructionSet::Sse2:
        return __builtin_cpu_supports("sse2");
    case InstructionSet::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case InstructionSet::Avx2:
        return __builtin_cpu_supports("avx2");
    case InstructionSet::Avx512bw:
        return __builtin_cpu_supports("avx512bw");
#else
    case InstructionSet::Sse2:
    case InstructionSet::Ssse3:
    case InstructionSet::Avx2:
    case InstructionSet::Avx512bw:
        return false;
#endif
    }
    return false;
}

// One way of doing a job and the set it needs. A job lists its ways fastest
// first, the scalar one last; whether a way runs here and which way is the
// fastest follow from that list.
template<class Way> struct WayNeeds {
    Way way;
    InstructionSet needs;
};

template<class Way, std::size_t N>
bool isSupportedWay(const std::array<WayNeeds<Way>, N> &ways, Way way)
{
    for (const WayNeeds<Way> &w : ways) {
        if (w.way == way)
            return hasInstructionSet(w.needs);
    }
    return false;
}

template<class Way, std::size_t N> Way fastestWay(const std::array<WayNeeds<Way>, N> &ways)
{
    for (const WayNeeds<Way> &w : ways) {
        if (hasInstructionSet(w.needs))
            return w.way;
    }
    return ways.back().way;
}
