#include "store/os/allocator.hpp"

#include <cstdlib>  // names the C library: __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vestran::os {

void tuneAllocator() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}

}  // namespace vestran::os
