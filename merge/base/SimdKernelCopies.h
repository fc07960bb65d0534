// No include guard: included once per kernel, by the kernel's file, inside
// its anonymous namespace, under TXTMERGE_HAVE_X86_KERNELS and after every
// other header, with TXTMERGE_KERNEL defined as the kernel header's name in
// quotes. It gives the kernel one copy for each instruction set it is written
// for, each in a namespace of its own that names the set's vector type: sse2
// (ssse3 where the file defines TXTMERGE_KERNEL_FROM_SSSE3, for a kernel that
// shuffles bytes), avx2 and avx512.
#if !defined(TXTMERGE_KERNEL)
#error "define TXTMERGE_KERNEL as the kernel header to copy"
#endif

#if defined(TXTMERGE_KERNEL_FROM_SSSE3)
TXTMERGE_TARGET_BEGIN("ssse3")
namespace ssse3 {
using Vec = simd::ssse3::Vec;
#include TXTMERGE_KERNEL
} // namespace ssse3
TXTMERGE_TARGET_END
#else
TXTMERGE_TARGET_BEGIN("sse2")
namespace sse2 {
using Vec = simd::sse2::Vec;
#include TXTMERGE_KERNEL
} // namespace sse2
TXTMERGE_TARGET_END
#endif

TXTMERGE_TARGET_BEGIN("avx2")
namespace avx2 {
using Vec = simd::avx2::Vec;
#include TXTMERGE_KERNEL
} // namespace avx2
TXTMERGE_TARGET_END

TXTMERGE_TARGET_BEGIN("avx512bw")
namespace avx512 {
using Vec = simd::avx512::Vec;
#include TXTMERGE_KERNEL
} // namespace avx512
TXTMERGE_TARGET_END
