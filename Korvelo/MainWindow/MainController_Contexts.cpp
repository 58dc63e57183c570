#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/MainController.h"

QList<Variables::Context> MainController::contexts(const QList<int> &positions) const
{
    if (positions.isEmpty())
        return {};
    Q_ASSERT(m_library);
    return contexts(*m_library, positions);
}

QList<Variables::Context> MainController::contexts(Library &library, const QList<int> &positions)
{
    QList<Variables::Context> contexts;
    // Once is enough: only this thread queues writes, and it is busy here. A caption
    // typed just before a rename is then in the photo's file.
    library.waitForWrites();
    contexts.reserve(positions.size());
    for (qsizetype at = 0; at < positions.size(); ++at) {
        const Photo &photo = library.photos().at(positions[at]);
        const std::optional<PhotoInfo> &loaded = library.infos().at(positions[at]);
        Variables::Context context(photo.url(), loaded ? *loaded : PhotoInfo::read(photo.url()), photo.rating(),
                                   photo.colorClass(), photo.isTagged());
        context.iptc = IPTC::read(photo);
        context.index = at + 1;
        context.total = positions.size();
        contexts.append(std::move(context));
    }
    return contexts;
}
