/*
 * Counts this process's threads before and after OpenBLAS's helpers are stopped, then runs one
 * matrix product to see them return.
 */
#include "Platform/Process/BlasThreads.h"

#include <QDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

namespace {

int threadCount()
{
    // Linux lists each thread of the process as a folder here.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// OpenBLAS's waiting threads end, and a product afterwards is right and brings them back.
TEST(BlasThreads, OpenBlasWaitingThreadsEndUntilAProductNeedsThem)
{
    void *blas = dlopen("libopenblas.so.0", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_TRUE(blas) << dlerror();
    const auto threads = reinterpret_cast<int (*)()>(dlsym(blas, "openblas_get_num_threads"));
    const auto sgemm = reinterpret_cast<void (*)(int, int, int, int, int, int, float, const float *, int, const float *, int, float,
                                                 float *, int)>(dlsym(blas, "cblas_sgemm"));
    ASSERT_TRUE(threads && sgemm);
    const int helpers = threads() - 1; // OpenBLAS counts the caller's own thread

    const int before = threadCount();
    BlasThreads::stopUntilNeeded();
    const int stopped = threadCount();
    // With 8 OpenBLAS threads, 7 are helpers, so the count must fall by exactly 7 and other
    // threads must live on.
    EXPECT_EQ(stopped, before - helpers);

    constexpr int side = 512;
    const std::vector<float> ones(side * side, 1.0F);
    std::vector<float> product(side * side, 0.0F);
    // CBLAS takes these as plain enum numbers, and no CBLAS header is included to name them.
    constexpr int rowMajor = 101, noTrans = 111, trans = 112;
    sgemm(rowMajor, noTrans, trans, side, side, side, 1.0F, ones.data(), side, ones.data(), side, 0.0F, product.data(), side);
    // Each element sums 512 products of 1 by 1, and a float holds 512 exactly, so comparing
    // without a tolerance works.
    EXPECT_EQ(product.front(), float(side));
    EXPECT_EQ(product.back(), float(side));
    EXPECT_EQ(threadCount(), stopped + helpers);
}
