#pragma once

namespace vestran::os {

// Tunes the C library's allocator for what vestran does: a document's tree of hundreds of
// thousands of small blocks, freed all at once. Without fast bins each block goes back
// where it belongs as it is freed, instead of all of them waiting for the next large
// request to be sorted out one by one (a fifth of an export's time). Call once, first
// thing in main(). Does nothing where the allocator is another.
void tuneAllocator();

}  // namespace vestran::os
