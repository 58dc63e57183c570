// The variable contexts of the shown sheet's photos, which templates are expanded against.
#include "Korvelo/MainWindow/SheetTargets.h"

#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"

// Builds the values that templates are filled from, for a batch, a single photo or a custom sort.
// The batch form waits for the library's queued writes once, then has photoContext() read each
// photo and adds its place in the batch. contextFor() instead returns a reader that may outlive
// the library and doesn't wait for writes. An empty `positions` returns before the assertion, so
// it needs no sheet.
QList<Variables::Context> SheetTargets::contexts(const QList<int> &positions) const
{
    if (positions.isEmpty())
        return {};
    Q_ASSERT(m_neighbours.sheet.library());
    return contexts(*m_neighbours.sheet.library(), positions);
}

QList<Variables::Context> SheetTargets::contexts(Library &library, const QList<int> &positions)
{
    QList<Variables::Context> contexts;
    // Once is enough: only this thread queues writes, and it is busy here. A caption
    // typed just before a rename is then in the photo's file.
    library.waitForWrites();
    contexts.reserve(positions.size());
    for (qsizetype at = 0; at < positions.size(); ++at) {
        Variables::Context context = photoContext(library, positions[at]);
        // The place follows the order of `positions`, not the photo indices: for {8, 3}, photo 8
        // is 1 of 2 and photo 3 is 2 of 2.
        context.index = at + 1;
        context.total = positions.size();
        contexts.append(std::move(context));
    }
    return contexts;
}

Variables::Context SheetTargets::photoContext(Library &library, int photo)
{
    const Photo &shown = library.photos().at(photo);
    const std::optional<PhotoInfo> &loaded = library.infos().at(photo);
    Variables::Context context(shown.url(), loaded ? *loaded : PhotoInfo::read(shown.url()), shown.rating(),
                               shown.colorClass(), shown.isTagged());
    context.iptc = IPTC::read(shown);
    return context;
}

std::function<Variables::Context(int photo)> SheetTargets::contextFor(const std::shared_ptr<Library> &library)
{
    return [weak = std::weak_ptr<Library>(library)](int index) {
        // The lock keeps the library alive until the context is built, so the references into it
        // stay valid. A library that is gone or an index out of range gives a placeholder context.
        const std::shared_ptr<Library> library = weak.lock();
        if (!library || index < 0 || index >= library->photos().size())
            return Variables::Context(QStringLiteral("/"), PhotoInfo());
        const Photo &photo = library->photos().at(index);
        const std::optional<PhotoInfo> &info = library->infos().at(index);
        Variables::Context context(photo.url(), info ? *info : PhotoInfo::read(photo.url()), photo.rating(),
                                   photo.colorClass(), photo.isTagged());
        context.iptc = library->readMetadata(index);
        return context;
    };
}
