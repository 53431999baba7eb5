#pragma once

namespace korvi {

// Analyses allocate and free arrays of tens of megabytes again and again (a
// chart's points, a matrix, a file's text). By default the C library hands
// each such block back to the system when it is freed, and the next one is
// faulted in page by page again, which on virtual machines costs more than
// the work done on the data. Called once at start-up, this keeps freed large
// blocks in the process for reuse (up to a bounded amount).
void KeepLargeBlocksForReuse();

}  // namespace korvi
