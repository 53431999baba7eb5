#pragma once
// The index of a GenBank file kept between runs, in the per-user cache folder
// ($XDG_CACHE_HOME/korvi, by default ~/.cache/korvi). A cache entry names the
// file's path and identity as it was indexed (FileIdentity: device, inode,
// size, modification and change times); it is used only when the path names
// that file still and its counts and offsets are consistent with the file.

#include <string>

#include "seqio/databases/GBIndex.h"

namespace korvi::seqio {

// The cache file of a GenBank file: its base name, a hash of its whole path
// (so that files of one name in different folders keep apart) and ".gbindex".
std::string GBIndexCachePath(const std::string& sFile);

// True when a valid cache entry for the file as it is now was read into
// tIndex; tIndex is untouched otherwise.
bool ReadGBIndexCache(const std::string& sFile, GBIndex& tIndex);

// Writes the entry (replacing an older one as a whole). False when the cache
// folder cannot be written; the index is then simply built again next time.
bool WriteGBIndexCache(const GBIndex& tIndex);

}  // namespace korvi::seqio
