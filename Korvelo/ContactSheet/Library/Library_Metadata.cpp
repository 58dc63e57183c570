// IPTC values written into a sheet's photos. The values a write replaces are read on the
// write queue just before it, so they include every earlier queued write; the undo step
// that restores them is registered once the files are written, and covers exactly the
// photos that were, failures elsewhere in the batch notwithstanding.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "Platform/Threads/MainThread.h"

#include <algorithm>

namespace {

struct Pair
{
    int position = 0;
    Photo photo;
    IPTC::Changes values;
};

// What a batch of writes did: one line per failed photo, and for each photo written, by
// path, its values before and the values written, for its undo step.
struct Outcome
{
    QStringList failures;
    QHash<QString, IPTC::Changes> earlier;
    QHash<QString, IPTC::Changes> written;
};

// The photo's values of `keys` now: none for a field without a value. A list field keeps
// its items whole, so an undo brings a keyword "Smith, John" back as one keyword.
IPTC::Changes earlierValues(const Photo &photo, const QList<QString> &keys)
{
    const QString packet = IPTC::packet(photo).value_or(QString());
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

// Whether writing `wanted` leaves the field as it is `now`: an emptied field and a missing
// one are alike, and a list field is compared by its items.
bool leavesIptcFieldAsIs(const QString &key, const std::optional<IPTC::Value> &now, const std::optional<IPTC::Value> &wanted)
{
    const bool nowEmpty = !now || now->text().isEmpty();
    const bool wantedEmpty = !wanted || wanted->text().isEmpty();
    if (nowEmpty || wantedEmpty)
        return nowEmpty == wantedEmpty;
    const std::optional<IPTC::Field> field = IPTC::field(key);
    return field && field->isList() ? now->items() == wanted->items() : now->text() == wanted->text();
}

// The values of `wanted` that change the photo. Each photo's own values decide it: one
// write may go to many photos (Save to All, a template), and a photo that already has a
// value keeps its file as it is, since rewriting it would still reorder its XMP.
IPTC::Changes iptcValuesThatChange(const IPTC::Changes &wanted, const IPTC::Changes &now)
{
    IPTC::Changes changes;
    for (auto value = wanted.cbegin(); value != wanted.cend(); ++value) {
        if (!leavesIptcFieldAsIs(value.key(), now.value(value.key()), value.value()))
            changes.insert(value.key(), value.value());
    }
    return changes;
}

// On the write queue: every pair with values written, in order.
Outcome writePairs(const QList<Pair> &pairs, const std::function<void(const QString &)> &written)
{
    // All earlier values first: a photo's write may change another's file (a RAW's
    // companion JPEG).
    QList<IPTC::Changes> earlier(pairs.size());
    for (qsizetype at = 0; at < pairs.size(); ++at) {
        if (!pairs[at].values.isEmpty())
            earlier[at] = earlierValues(pairs[at].photo, pairs[at].values.keys());
    }
    Outcome outcome;
    for (qsizetype at = 0; at < pairs.size(); ++at) {
        const Pair &pair = pairs[at];
        const IPTC::Changes values = iptcValuesThatChange(pair.values, earlier[at]);
        if (values.isEmpty())
            continue;
        try {
            IPTC::write(values, pair.photo, Library::backupRoot());
            if (IPTC::embedsMetadata(pair.photo.url())) {
                written(pair.photo.url());
            } else {
                written(pair.photo.sidecar());
                // The companion JPEG got the values too; its backup must follow.
                if (pair.photo.companionJPEG())
                    written(*pair.photo.companionJPEG());
            }
            outcome.earlier.insert(pair.photo.url(), earlier[at]);
            outcome.written.insert(pair.photo.url(), values);
        } catch (const std::exception &error) {
            outcome.failures.append(Library::failureLine(pair.photo, error));
        }
    }
    return outcome;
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
        Outcome outcome = writePairs(pairs, [&link](const QString &file) { link.written(file); });
        MainThread::post([pairs, undo, link, done, outcome = std::move(outcome)] {
            if (const std::shared_ptr<Library> self = link.library.lock()) {
                for (const Pair &pair : pairs) {
                    const bool stillThere = pair.position < self->m_photos.size()
                                            && self->m_photos.at(pair.position).url() == pair.photo.url();
                    if (!pair.values.isEmpty() && stillThere && self->onPhotoChanged)
                        self->onPhotoChanged(pair.position);
                }
            }
            if (!outcome.written.isEmpty()) {
                undo.push(
                    QStringLiteral("Metadata"), [earlier = outcome.earlier](Library &sheet) { sheet.rewriteIPTC(earlier); },
                    [written = outcome.written](Library &sheet) { sheet.rewriteIPTC(written); });
            }
            if (done)
                done(outcome.failures);
        });
    });
}

void Library::rewriteIPTC(const QHash<QString, IPTC::Changes> &values)
{
    QList<int> positions = positionsOf(values.keys());
    std::sort(positions.begin(), positions.end());
    writeIPTC(
        positions, [&](int position) { return values.value(m_photos.at(position).url()); }, false,
        [library = weakSelf()](const QStringList &failures) {
            const std::shared_ptr<Library> self = library.lock();
            if (!self || !self->onError)
                return;
            for (const QString &failure : failures)
                self->onError(QStringLiteral("Couldn't save ") + failure);
        });
}

IPTC::Values Library::readMetadata(int position)
{
    waitForWrites();
    return IPTC::read(m_photos.at(position));
}
