// CHECK's part in the pool: what would keep POOL from merging the DescScan
// lists, or -p from reading the pool.
#ifndef TESSARON_POOL_CHECK_POOL_H_
#define TESSARON_POOL_CHECK_POOL_H_

#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"

namespace tessaron {

// Reports, each at the line that names it: a DescScan section that POOL
// passes over (no DescPool in the global section), one without a file
// name, whose list cannot be read, without a FileLine template, or without a
// DescPool to merge into; the folder of a pool that DescScan sections merge
// into when it is missing or cannot be written; a pool that is there but
// cannot be read. Without DescScan sections a pool is only read (LIST -p, the
// robot), so its folder need not be writable.
void CheckPool(const SectionTable& sections, FileSystem& files, Diagnostics& problems);

}  // namespace tessaron

#endif  // TESSARON_POOL_CHECK_POOL_H_
