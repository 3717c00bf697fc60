#include "memory.h"

#include <malloc.h>

namespace db {

void keepFreedMemoryForReuse() {
    // Blocks of results are well below this size, so they come from the heap; the heap's top is handed back
    // only beyond the trim limit.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

}  // namespace db
