#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"

#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Shared by the helper that writes a capture time and the fake that reads it, so the two can't
// drift apart.
const XMP::Field exifDate{QStringLiteral("exif"), QStringLiteral("DateTimeOriginal"),
                          QStringLiteral("http://ns.adobe.com/exif/1.0/")};

} // namespace

LibraryServices LibraryTest::fakes()
{
    LibraryServices services = LibraryServices::standIns();
    services.captureDate = [](const QString &xmp) -> std::optional<QDateTime> {
        const std::optional<QString> text = XMP::value(exifDate, xmp);
        if (!text)
            return std::nullopt;
        QDateTime date = QDateTime::fromString(*text, Qt::ISODate);
        // Text without a zone is parsed as local time. This relabels it without moving the clock,
        // so 10:00 stays 10:00 and results don't depend on the machine's time zone.
        date.setTimeSpec(Qt::UTC);
        return date;
    };
    return services;
}

void LibraryTest::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    LibraryServices::setCurrent(fakes());
}

// The services are shared by the whole process, and a test's fakes may refer to its local
// variables, so they must not outlast it.
void LibraryTest::TearDown()
{
    LibraryServices::setCurrent(LibraryServices::standIns());
}

// An existing file is emptied and written again. The file closes on return, so the bytes are there
// when the caller gets the path.
QString LibraryTest::touch(const QString &name, const QByteArray &bytes)
{
    const QString path = m_folder.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
    return path;
}

QString LibraryTest::sidecar(const QString &stem, const XMP::Fields &fields, const QString &captured)
{
    QString text = XMP::patch(XMP::emptyPacket(), fields, QStringLiteral("000001"), ColorClasses::current());
    if (!captured.isEmpty())
        text = XMP::set(exifDate, captured, text);
    return touch(stem + QStringLiteral(".xmp"), text.toUtf8());
}

// Returns the path of the RAW file, not of the sidecar.
QString LibraryTest::raw(const QString &stem, const XMP::Fields &fields, const QString &captured)
{
    sidecar(stem, fields, captured);
    return touch(stem + QStringLiteral(".CR3"), "raw");
}

std::shared_ptr<Library> LibraryTest::open(bool recursive)
{
    return open({folder()}, recursive);
}

std::shared_ptr<Library> LibraryTest::open(const QStringList &folders, bool recursive)
{
    std::shared_ptr<Library> library = Library::make(folders, recursive);
    bool metadata = false;
    bool facts = false;
    library->onMetadataReady = [&] { metadata = true; };
    library->onInfoReady = [&] { facts = true; };
    EXPECT_TRUE(Wait::until([&] { return metadata && facts; })) << "background reads";
    // Both callbacks refer to local variables of this function and would dangle after it returns.
    library->onMetadataReady = nullptr;
    library->onInfoReady = nullptr;
    return library;
}

void LibraryTest::drainWrites(Library &library)
{
    bool drained = false;
    // An empty job that joins the queue behind the earlier writes; when its callback runs, those
    // are done.
    library.perform({}, [](const Photo &) {}, [&](const QStringList &) { drained = true; });
    ASSERT_TRUE(Wait::until([&] { return drained; }));
}

QStringList LibraryTest::shownNames(const Library &library)
{
    QStringList names;
    for (int index : library.visible())
        names.append(library.photos().at(index).name());
    return names;
}

// Gives the position in photos(), which can differ from the place in the display order. An unknown
// name fails the test and gives -1.
int LibraryTest::indexOf(const Library &library, const QString &name)
{
    for (int index = 0; index < int(library.photos().size()); ++index) {
        if (library.photos().at(index).name() == name)
            return index;
    }
    ADD_FAILURE() << "no photo " << qPrintable(name);
    return -1;
}
