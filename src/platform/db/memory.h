#pragma once

namespace db {

// Lists of years of history are loaded, freed and loaded again all day. Keeping freed memory in the process
// (instead of handing it back to the system after every list) lets the next list reuse pages that are
// already mapped. Called once at program start.
void keepFreedMemoryForReuse();

}  // namespace db
