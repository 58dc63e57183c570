#include "KorveloCore/Metadata/CullWrite.h"
#include "KorveloCore/Photos/Photo.h"
#include "tests/KorveloCore/Metadata/OtherWriterAtFlush.h"
#include "tests/KorveloCore/Metadata/WithoutLabels.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString frame = QStringLiteral("000007");

} // namespace

// A star being flushed into a RAW's sidecar holds no other writer back (an ingest marking
// a copy, another sheet on the same folder), and what that writer set meanwhile stays: the
// star is taken into the sidecar's values as the write finds them, not as they were read
// before it.
TEST(CullWrite, AStarBeingFlushedHoldsNoOtherWriterBackAndKeepsWhatItSet)
{
    const QTemporaryDir dir;
    const Photo raw(dir.filePath(QStringLiteral("IMG_0007.CR3")));
    TestFiles::put(raw.url(), "not a picture: the camera gave no stars");
    XMP::write({1, 0, true}, raw.sidecar(), frame, withoutLabels());
    bool otherWriterWent = false;
    const FileSystemFaults::Scope flushes(otherWriterAtFlush(otherWriterWent, [&] {
        CullWrite::write(raw, {1, 0, true}, {1, 4, true}, withoutLabels(), std::nullopt);
    }));

    EXPECT_EQ(CullWrite::write(raw, {1, 0, true}, {5, 0, true}, withoutLabels(), std::nullopt), raw.sidecar());

    EXPECT_TRUE(otherWriterWent) << "the other writer waited on the flush";
    EXPECT_EQ(XMP::readFile(raw.sidecar(), withoutLabels()), XMP::Fields({5, 4, true}));
}
