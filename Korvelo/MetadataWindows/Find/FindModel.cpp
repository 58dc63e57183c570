#include "Korvelo/MetadataWindows/Find/FindModel.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Platform/Settings/Defaults.h"

const QString FindModel::switchViewKey = QStringLiteral("findSwitchView");

namespace {

// "1 photo", "2 photos".
QString photosText(const QString &number, qsizetype count)
{
    return number + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}

} // namespace

const QStringList &FindModel::places()
{
    static const QStringList list = {
        FindQuery::filename,
        FindQuery::wordsInPhotos,
        QStringLiteral("Description/Caption"),
        QStringLiteral("Headline"),
        QStringLiteral("Keywords"),
        QStringLiteral("Creator/Photographer"),
        QStringLiteral("Title/Object Name"),
        QStringLiteral("City"),
        QStringLiteral("Sublocation"),
        QStringLiteral("State/Province"),
        QStringLiteral("Country"),
        QStringLiteral("Event"),
        QStringLiteral("Persons Shown"),
        QStringLiteral("Credit"),
        QStringLiteral("Copyright"),
        QStringLiteral("Job ID/Trans Ref"),
    };
    return list;
}

QSet<QString> FindModel::metadataPlaces()
{
    const QStringList &all = places();
    return QSet<QString>(all.begin() + 2, all.end());
}

FindModel::FindModel(bool replace, QObject *parent)
    : QObject(parent)
    , m_switchToSelected(Defaults::standard().boolValue(switchViewKey).value_or(true))
    , m_replaceMode(replace)
{
}

void FindModel::setQuery(const FindQuery &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

void FindModel::lookOnlyIn(const QSet<QString> &places)
{
    FindQuery query = m_query;
    query.fields = places;
    setQuery(query);
}

void FindModel::setPlace(const QString &place, bool ticked)
{
    FindQuery query = m_query;
    if (ticked)
        query.fields.insert(place);
    else
        query.fields.remove(place);
    setQuery(query);
}

void FindModel::setReplacement(const QString &replacement)
{
    if (replacement == m_replacement)
        return;
    m_replacement = replacement;
    emit changed();
}

void FindModel::setSelectedOnly(bool selectedOnly)
{
    if (selectedOnly == m_selectedOnly)
        return;
    m_selectedOnly = selectedOnly;
    emit changed();
}

void FindModel::setSwitchToSelected(bool switchToSelected)
{
    Defaults::standard().setValue(switchViewKey, switchToSelected);
    if (switchToSelected == m_switchToSelected)
        return;
    m_switchToSelected = switchToSelected;
    emit changed();
}

void FindModel::setResult(const QString &result)
{
    if (result == m_result)
        return;
    m_result = result;
    emit changed();
}

void FindModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
}

void FindModel::start(bool replace)
{
    if (run)
        run(*this, replace);
}

QString FindModel::searching(qsizetype photos)
{
    return QStringLiteral("Searching %1 photos…").arg(photos);
}

QString FindModel::readingWords(qsizetype photos)
{
    return QStringLiteral("Reading the words in ") + photosText(GroupedNumber::text(photos), photos)
        + QStringLiteral(" (only the first time)…");
}

QString FindModel::readingProgress(qsizetype done, qsizetype of)
{
    return QStringLiteral("Reading the words in photos: %1 of %2…").arg(GroupedNumber::text(done), GroupedNumber::text(of));
}

QString FindModel::found(qsizetype matches, qsizetype unread)
{
    QString text = matches == 0 ? QStringLiteral("No matches.")
                                : QStringLiteral("%1 match%2.").arg(matches).arg(matches == 1 ? "" : "es");
    if (unread > 0)
        text += QStringLiteral(" (") + photosText(GroupedNumber::text(unread), unread)
            + QStringLiteral(" in a project not read for words yet: run its Find People)");
    return text;
}

QString FindModel::nothingToReplace()
{
    return QStringLiteral("Nothing to replace.");
}

QString FindModel::replacing(qsizetype photos)
{
    return QStringLiteral("Replacing in %1 photos…").arg(photos);
}

QString FindModel::replaced(qsizetype photos)
{
    return QStringLiteral("Replaced in ") + photosText(QString::number(photos), photos) + QStringLiteral(".");
}

QString FindModel::notSaved(qsizetype failures, const QString &firstMessage)
{
    return QStringLiteral("%1 couldn't be saved: %2").arg(failures).arg(firstMessage);
}
