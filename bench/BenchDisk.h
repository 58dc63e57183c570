#pragma once

#include <QString>

// Where the copy benchmarks put their files, and how they get a file's pages out of the
// cache so that the next read comes from the disk.
namespace BenchDisk {

// The folder on the disk the benchmarks measure: KV_BENCH_DIR, or /var/tmp (a disk, where
// /tmp may be memory).
QString root();

// A QTemporaryDir template in root().
QString folderTemplate();

// Flushes the file, then drops its pages from the cache.
void dropCache(const QString &path);

} // namespace BenchDisk
