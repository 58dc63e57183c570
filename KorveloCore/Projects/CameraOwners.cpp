#include "KorveloCore/Projects/CameraOwners.h"

#include "Platform/Defaults.h"

#include <QSet>
#include <QStringList>
#include <QVariantMap>

namespace {

// Only the texts of a dictionary count; a stored value of another kind is no entry.
QMap<QString, QString> texts(const QString &key)
{
    QMap<QString, QString> result;
    const auto stored = Defaults::standard().dictionaryValue(key);
    if (!stored)
        return result;
    for (auto entry = stored->cbegin(); entry != stored->cend(); ++entry)
        if (entry.value().typeId() == QMetaType::QString)
            result.insert(entry.key(), entry.value().toString());
    return result;
}

// Makers as cameras write them in Exif, matched without regard to case.
const QStringList &makers()
{
    static const QStringList names = {
        QStringLiteral("Canon"),    QStringLiteral("Nikon"),     QStringLiteral("Sony"),
        QStringLiteral("Fujifilm"), QStringLiteral("Panasonic"), QStringLiteral("Olympus"),
        QStringLiteral("OM Digital Solutions"), QStringLiteral("Leica"), QStringLiteral("Hasselblad"),
        QStringLiteral("Pentax"),   QStringLiteral("Ricoh"),     QStringLiteral("Sigma"),
        QStringLiteral("DJI"),      QStringLiteral("GoPro"),     QStringLiteral("Apple"),
    };
    return names;
}

} // namespace

namespace CameraOwners {

std::optional<QString> name(const QString &serial)
{
    if (serial.isEmpty())
        return std::nullopt;
    const auto owners = texts(ownersKey);
    const auto found = owners.constFind(serial);
    return found == owners.cend() ? std::nullopt : std::optional<QString>(*found);
}

QString label(const QString &serial)
{
    auto labels = texts(labelsKey);
    if (const auto stored = labels.constFind(serial); stored != labels.cend())
        return *stored;
    const auto owner = name(serial);
    if (!owner)
        return QStringLiteral("Camera A");
    QSet<QString> used;
    const auto owners = texts(ownersKey);
    for (auto entry = owners.cbegin(); entry != owners.cend(); ++entry)
        if (entry.key() != serial && entry.value() == *owner && labels.contains(entry.key()))
            used.insert(labels.value(entry.key()));
    QString made = QStringLiteral("Camera %1").arg(used.size() + 1);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString candidate = QStringLiteral("Camera ") + QLatin1Char(letter);
        if (!used.contains(candidate)) {
            made = candidate;
            break;
        }
    }
    QVariantMap stored = Defaults::standard().dictionaryValue(labelsKey).value_or(QVariantMap());
    stored.insert(serial, made);
    Defaults::standard().setValue(labelsKey, stored);
    return made;
}

QString shortModel(const QString &model)
{
    QString rest = model.trimmed();
    for (const QString &maker : makers()) {
        if (rest.startsWith(maker, Qt::CaseInsensitive)) {
            rest = rest.mid(maker.size());
            break;
        }
    }
    rest.remove(QLatin1Char(' '));
    return rest.isEmpty() ? model : rest;
}

} // namespace CameraOwners
