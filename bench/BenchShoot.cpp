#include "bench/BenchShoot.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "bench/BenchWidgets.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

namespace BenchShoot {

QByteArray sidecarText(int photo)
{
    return QStringLiteral(
               "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "  <rdf:Description rdf:about=\"\"\n"
               "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
               "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
               "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
               "   xmp:Rating=\"%1\"\n"
               "   xmp:Label=\"%2\"\n"
               "   xmp:CreatorTool=\"Korvelo\"\n"
               "   photoshop:Headline=\"First dance %3\"\n"
               "   photoshop:City=\"Edinburgh\">\n"
               "   <dc:creator><rdf:Seq><rdf:li>Alex Morgan</rdf:li></rdf:Seq></dc:creator>\n"
               "   <dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">© 2026 Alex Morgan</rdf:li></rdf:Alt></dc:rights>\n"
               "  </rdf:Description>\n"
               " </rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end=\"w\"?>\n")
        .arg(photo % 6)
        .arg(photo % 3 ? QStringLiteral("Green") : QStringLiteral("Red"))
        .arg(photo)
        .toUtf8();
}

bool makeLinkedRaws(const QString &folder, int photos)
{
    QDir().mkpath(folder);
    const QByteArray original = QFile::encodeName(folder + QStringLiteral("/.original.cr2"));
    if (!QFile::copy(QStringLiteral(KORVELO_CAMERA_SAMPLES "/CanonRaw.cr2"), QFile::decodeName(original)))
        return false;
    for (int i = 0; i < photos; ++i) {
        const QString stem = folder + QStringLiteral("/IMG_%1").arg(i, 5, 10, QLatin1Char('0'));
        if (::link(original.constData(), QFile::encodeName(stem + QStringLiteral(".CR2")).constData()) != 0)
            return false;
        QFile sidecar(stem + QStringLiteral(".xmp"));
        if (!sidecar.open(QIODevice::WriteOnly) || sidecar.write(sidecarText(i)) < 0)
            return false;
    }
    return true;
}

QString shootOf(int photos)
{
    static QHash<int, std::shared_ptr<QTemporaryDir>> made;
    if (!made.contains(photos)) {
        auto dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvelo-bench-XXXXXX"));
        made.insert(photos, makeLinkedRaws(dir->filePath(QStringLiteral("shoot")), photos) ? dir : nullptr);
    }
    const std::shared_ptr<QTemporaryDir> &dir = made[photos];
    return dir ? dir->filePath(QStringLiteral("shoot")) : QString();
}

QString shootForSheet(benchmark::State &state, int photos)
{
    if (!BenchWidgets::application()) {
        state.SkipWithError("another benchmark made a GUI application without widgets; run this one alone");
        return {};
    }
    const QString folder = shootOf(photos);
    if (folder.isEmpty())
        state.SkipWithError("the Canon RAW sample could not be linked");
    return folder;
}

bool everyFactRead(const Library &library, int photos)
{
    const QList<std::optional<PhotoInfo>> &infos = library.infos();
    return infos.size() == photos && std::all_of(infos.cbegin(), infos.cend(), [](const auto &info) { return info.has_value(); });
}

} // namespace BenchShoot
