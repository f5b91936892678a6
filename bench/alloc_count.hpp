// Counts the allocations of the whole process (a loaded library's included) between start()
// and stop(). Sanitizer builds keep their own allocator and count nothing.
#pragma once

namespace alloc_count {

void start();
long stop();  // the allocations since start()

}  // namespace alloc_count
