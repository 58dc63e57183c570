// IPTC values written into a sheet's photos. The values a write replaces are read on the
// write queue just before it, so they include every earlier queued write; the undo step
// that restores them is registered once the files are written, and covers exactly the
// photos that were, failures elsewhere in the batch notwithstanding.
#include "Korvelo/Library.h"

#include "Platform/MainThread.h"
#include "Platform/TextDecoding.h"

#include <QFile>

#include <algorithm>

namespace {

struct Pair
{
    int position = 0;
    Photo photo;
    IPTC::Changes values;
};

// A written photo's values before and after, for its undo step.
struct Written
{
    QString path;
    IPTC::Changes earlier;
    IPTC::Changes values;
};

std::optional<QString> packetOf(const Photo &photo)
{
    if (IPTC::embedsMetadata(photo.url()))
        return IPTC::embeddedXMP(photo.url());
    QFile sidecar(photo.sidecar());
    if (!sidecar.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TextDecoding::utf8(sidecar.readAll());
}

// The photo's values of `keys` now: none for a field without a value. A list field keeps
// its items whole, so an undo brings a keyword "Smith, John" back as one keyword.
IPTC::Changes earlierValues(const Photo &photo, const QList<QString> &keys)
{
    const QString packet = packetOf(photo).value_or(QString());
    const IPTC::Values values = IPTC::read(packet);
    const IPTC::Items items = IPTC::readItems(packet);
    IPTC::Changes earlier;
    for (const QString &key : keys) {
        if (!items.value(key).isEmpty())
            earlier.insert(key, IPTC::Value::fromItems(items.value(key)));
        else if (!values.value(key).isEmpty())
            earlier.insert(key, IPTC::Value(values.value(key)));
        else
            earlier.insert(key, std::nullopt);
    }
    return earlier;
}

// On the write queue: every pair with values written, in order. Gives the failure lines
// and, for each photo written, its values before and after.
std::pair<QStringList, QList<Written>> writePairs(const QList<Pair> &pairs, const std::function<void(const QString &)> &written)
{
    // All earlier values first: a photo's write may change another's file (a RAW's
    // companion JPEG).
    QList<IPTC::Changes> earlier(pairs.size());
    for (qsizetype at = 0; at < pairs.size(); ++at) {
        if (!pairs[at].values.isEmpty())
            earlier[at] = earlierValues(pairs[at].photo, pairs[at].values.keys());
    }
    QStringList failures;
    QList<Written> done;
    for (qsizetype at = 0; at < pairs.size(); ++at) {
        const Pair &pair = pairs[at];
        if (pair.values.isEmpty())
            continue;
        try {
            IPTC::write(pair.values, pair.photo, Library::backupRoot());
            if (IPTC::embedsMetadata(pair.photo.url())) {
                written(pair.photo.url());
            } else {
                written(pair.photo.sidecar());
                // The companion JPEG got the values too; its backup must follow.
                if (pair.photo.companionJPEG())
                    written(*pair.photo.companionJPEG());
            }
            done.append(Written{pair.photo.url(), earlier[at], pair.values});
        } catch (const std::exception &error) {
            failures.append(Library::failureLine(pair.photo, error));
        }
    }
    return {failures, done};
}

} // namespace

void Library::writeMetadata(const QList<int> &positions, const ValuesFor &values, Failures done)
{
    writeIPTC(positions, values, true, std::move(done));
}

void Library::writeIPTC(const QList<int> &positions, const ValuesFor &values, bool undoable, Failures done)
{
    waitForMetadata();
    QList<Pair> pairs;
    pairs.reserve(positions.size());
    for (int position : positions) {
        Q_ASSERT(position >= 0 && position < m_photos.size());
        pairs.append(Pair{position, m_photos.at(position), values(position)});
    }
    // Taken now: the step is registered after the writes, when this Library may have been
    // replaced already.
    const UndoTarget undo = undoable ? undoTarget() : UndoTarget{};
    const JobLink link = jobLink();
    m_writes.async([pairs, undo, link, done = std::move(done)] {
        auto [failures, written] = writePairs(pairs, [&link](const QString &file) { link.written(file); });
        MainThread::post([pairs, undo, link, done, failures = std::move(failures), written = std::move(written)] {
            if (const std::shared_ptr<Library> self = link.library.lock()) {
                for (const Pair &pair : pairs) {
                    const bool stillThere = pair.position < self->m_photos.size()
                                            && self->m_photos.at(pair.position).url() == pair.photo.url();
                    if (!pair.values.isEmpty() && stillThere && self->onPhotoChanged)
                        self->onPhotoChanged(pair.position);
                }
            }
            if (!written.isEmpty()) {
                auto restore = [written](Library &sheet, bool redo) {
                    QHash<QString, IPTC::Changes> wanted;
                    QStringList paths;
                    for (const Written &photo : written) {
                        paths.append(photo.path);
                        wanted.insert(photo.path, redo ? photo.values : photo.earlier);
                    }
                    QList<int> positions = sheet.positionsOf(paths);
                    std::sort(positions.begin(), positions.end());
                    const QString failed = QStringLiteral("Couldn't save ");
                    sheet.writeIPTC(
                        positions, [&](int position) { return wanted.value(sheet.m_photos.at(position).url()); }, false,
                        [library = sheet.weakSelf(), failed](const QStringList &failures) {
                            const std::shared_ptr<Library> self = library.lock();
                            for (const QString &failure : failures) {
                                if (self && self->onError)
                                    self->onError(failed + failure);
                            }
                        });
                };
                undo.push(
                    QStringLiteral("Metadata"), [restore](Library &sheet) { restore(sheet, false); },
                    [restore](Library &sheet) { restore(sheet, true); });
            }
            if (done)
                done(failures);
        });
    });
}

IPTC::Values Library::readMetadata(int position)
{
    waitForWrites();
    return IPTC::read(m_photos.at(position));
}
