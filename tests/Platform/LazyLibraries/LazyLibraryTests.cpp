#include "Platform/Process/LazyLibraries/LazyLibrary.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace {

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// Exiv2 is linked through its stand-ins: the process starts without it, and the first call
// of one of its functions loads it and reaches the function with the call's arguments,
// including those in vector registers, which loading the library uses for its own work.
TEST(LazyLibrary, TheFirstCallLoadsTheLibraryAndReachesTheFunctionWithItsArguments)
{
    if (!KORVELO_LAZY_STAND_INS)
        GTEST_SKIP() << "this build links Exiv2 itself (the sanitized and fuzz builds, or not x86-64)";
    ASSERT_FALSE(mapped("libexiv2")) << "Exiv2 was loaded before its first call";

    EXPECT_EQ(Exiv2::floatToRationalCast(0.75F), Exiv2::Rational(3, 4));
    EXPECT_TRUE(mapped("libexiv2"));
    EXPECT_EQ(Exiv2::floatToRationalCast(-2.5F), Exiv2::Rational(-5, 2));
}

TEST(LazyLibraryDeathTest, ALibraryThatCannotBeLoadedEndsTheProgramNamingIt)
{
    // (laid out as the stand-ins lay a function out: its address, then its name)
    struct
    {
        void *address = nullptr;
        char name[8] = "missing";
    } function;
    KorveloLazyLibrary library{nullptr, "libkorvelo-not-installed.so.1"};
    EXPECT_DEATH(korveloLazyResolve(&library, &function.address), "libkorvelo-not-installed.so.1 could not be loaded");
}
