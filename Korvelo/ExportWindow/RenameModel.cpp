#include "Korvelo/ExportWindow/RenameModel.h"

#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "Platform/Settings/Defaults.h"

#include <QJsonObject>

#include <algorithm>

namespace {

const QString seqnToken = QStringLiteral("{seqn}");

} // namespace

RenameModel::RenameModel(QList<Photo> photos, ContextOf context)
    : templateText(Defaults::standard().stringValue(QString::fromLatin1(templateKey)).value_or(QStringLiteral("{filenamebase}")))
    , sequence(Defaults::standard().boolValue(QString::fromLatin1(sequenceKey)).value_or(false))
    , seqText(SequenceNumber::current().text())
    , m_photos(std::move(photos))
    , m_context(std::move(context))
    , m_seqTextAtOpening(seqText)
{
}

QString RenameModel::effectiveTemplate() const
{
    if (sequence && !templateText.contains(seqnToken))
        return templateText + seqnToken;
    return templateText;
}

bool RenameModel::usesSequence() const
{
    const QString effective = effectiveTemplate();
    return effective.contains(seqnToken) || effective.contains(QStringLiteral("{sequence}"));
}

std::optional<SequenceNumber> RenameModel::start() const
{
    return SequenceNumber::parse(seqText);
}

bool RenameModel::valid() const
{
    const bool blank = std::all_of(templateText.cbegin(), templateText.cend(),
                                   [](QChar c) { return c == u' ' || c == u'\t'; });
    return !blank && start().has_value();
}

QStringList RenameModel::stems() const
{
    return stemsFrom(start().value_or(SequenceNumber::current()));
}

QStringList RenameModel::stemsFrom(SequenceNumber first) const
{
    const QString effective = effectiveTemplate();
    const bool numbered = usesSequence();
    QStringList stems;
    for (int i = 0; i < m_photos.size(); ++i) {
        Variables::Context context = m_context(i);
        if (numbered) {
            context.seqn = first.text();
            first.advance();
        }
        stems.append(Variables::evaluate(effective, context, QString()));
    }
    return stems;
}

QStringList RenameModel::commit()
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(QString::fromLatin1(templateKey), templateText);
    defaults.setValue(QString::fromLatin1(sequenceKey), sequence);
    const std::optional<SequenceNumber> typed = start();
    if (!typed)
        return stems();
    const qint64 count = m_photos.size();
    const bool untouched = seqText == m_seqTextAtOpening;
    if (untouched) {
        // Storing the number read at opening would rewind a counter that moved since.
        if (!usesSequence())
            return stems();
        return stemsFrom(SequenceNumber::take(count));
    }
    SequenceNumber next = *typed;
    if (usesSequence())
        for (qint64 i = 0; i < count; ++i)
            next.advance();
    SequenceNumber::setCurrent(next);
    return stemsFrom(*typed);
}

void RenameModel::followCounter()
{
    if (seqText != m_seqTextAtOpening)
        return;
    seqText = SequenceNumber::current().text();
    m_seqTextAtOpening = seqText;
}

void RenameModel::reset()
{
    if (std::optional<SequenceNumber> number = start()) {
        number->value = 1;
        seqText = number->text();
    } else {
        seqText = QStringLiteral("1");
    }
}

void RenameModel::saveSnapshot(const QString &name) const
{
    Snapshots::save(QJsonObject{{QStringLiteral("template"), templateText}, {QStringLiteral("sequence"), sequence}},
                    name, Snapshots::Kind::Rename);
}

void RenameModel::loadSnapshot(const QString &name)
{
    const std::optional<QJsonValue> stored = Snapshots::load(name, Snapshots::Kind::Rename);
    if (!stored || !stored->isObject())
        return;
    const QJsonObject snapshot = stored->toObject();
    const QJsonValue storedTemplate = snapshot.value(QStringLiteral("template"));
    const QJsonValue storedSequence = snapshot.value(QStringLiteral("sequence"));
    if (!storedTemplate.isString() || !storedSequence.isBool())
        return;
    templateText = storedTemplate.toString();
    sequence = storedSequence.toBool();
}
