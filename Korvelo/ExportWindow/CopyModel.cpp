#include "Korvelo/ExportWindow/CopyModel.h"

#include "KorveloCore/Ingest/Settings/RenameTemplate.h"
#include "Platform/Settings/Defaults.h"

#include <QFileInfo>

namespace {

const QString pairingKey = QStringLiteral("copyPairing");
const QString wavKey = QStringLiteral("copyWAV");
const QString applyTemplateKey = QStringLiteral("copyApplyTemplate");
const QString renameOnKey = QStringLiteral("copyRenameOn");
const QString renameKey = QStringLiteral("copyRename");
const QString destinationKey = QStringLiteral("copyDestination");
const QString subfolderKey = QStringLiteral("copySubfolder");
const QString folderKey = QStringLiteral("copyFolder");
const QString folderSubKey = QStringLiteral("copyFolderSub");
const QString openAfterKey = QStringLiteral("copyOpenAfter");

} // namespace

QString CopyModel::toString(Destination destination)
{
    switch (destination) {
    case Destination::original:
        return QStringLiteral("Original folder");
    case Destination::subfolder:
        return QStringLiteral("Create subfolder:");
    case Destination::folder:
        return QStringLiteral("This folder:");
    case Destination::pick:
        break;
    }
    return QStringLiteral("Always pick destination");
}

QList<CopyModel::Destination> CopyModel::allDestinations()
{
    return {Destination::original, Destination::subfolder, Destination::folder, Destination::pick};
}

std::optional<CopyModel::Destination> CopyModel::destinationFromString(const QString &text)
{
    for (Destination destination : allDestinations())
        if (toString(destination) == text)
            return destination;
    return std::nullopt;
}

CopyModel::CopyModel(QList<Photo> photos, ContextOf context)
    : m_photos(std::move(photos))
    , m_context(std::move(context))
{
    const Defaults &d = Defaults::standard();
    pairing = FileOps::pairingFromString(d.stringValue(pairingKey).value_or(QString())).value_or(FileOps::Pairing::both);
    copyWAV = d.boolValue(wavKey).value_or(true);
    applyTemplate = d.boolValue(applyTemplateKey).value_or(false);
    renameOn = d.boolValue(renameOnKey).value_or(false);
    renameTemplate = d.stringValue(renameKey).value_or(QStringLiteral("{filenamebase}"));
    destination = destinationFromString(d.stringValue(destinationKey).value_or(QString())).value_or(Destination::pick);
    subfolder = d.stringValue(subfolderKey).value_or(QStringLiteral("Picks"));
    folder = d.stringValue(folderKey);
    folderSub = d.stringValue(folderSubKey).value_or(QString());
    openAfter = d.boolValue(openAfterKey).value_or(false);
}

void CopyModel::save() const
{
    Defaults &d = Defaults::standard();
    d.setValue(pairingKey, FileOps::toString(pairing));
    d.setValue(wavKey, copyWAV);
    d.setValue(applyTemplateKey, applyTemplate);
    d.setValue(renameOnKey, renameOn);
    d.setValue(renameKey, renameTemplate);
    d.setValue(destinationKey, toString(destination));
    d.setValue(subfolderKey, subfolder);
    if (folder)
        d.setValue(folderKey, *folder);
    else
        d.remove(folderKey);
    d.setValue(folderSubKey, folderSub);
    d.setValue(openAfterKey, openAfter);
}

QString CopyModel::beneath(QString base, const QString &typed, int index) const
{
    const Variables::Context context = m_context(index);
    // Split before filling in: a value holding "/" or ".." stays one folder name.
    for (const QString &piece : typed.split(u'/')) {
        const QString name = RenameTemplate::clean(Variables::evaluate(piece, context, QString()), true);
        if (!name.isEmpty())
            base += u'/' + name;
    }
    return base;
}

std::optional<QString> CopyModel::target(int index, const std::optional<QString> &picked) const
{
    const QString photoFolder = QFileInfo(m_photos.at(index).url()).absolutePath();
    switch (destination) {
    case Destination::original:
        return photoFolder;
    case Destination::subfolder:
        return beneath(photoFolder, subfolder, index);
    case Destination::folder:
        if (!folder)
            return std::nullopt;
        return beneath(*folder, folderSub, index);
    case Destination::pick:
        break;
    }
    return picked;
}
