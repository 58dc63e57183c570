#pragma once

#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the Copy/Move Photos sheet asks: which files of a pair go, whether to move, replace,
// take WAV files along, apply the metadata template and rename the copies, and where they
// go. The choices are read from the settings at every opening and written only when the
// user confirms; moving and replacing always start off, since either can lose a file.
//
// Thread: main thread only.
class CopyModel
{
public:
    using ContextOf = std::function<Variables::Context(int photo)>;

    enum class Destination { original, subfolder, folder, pick };
    // "Original folder", "Create subfolder:", "This folder:", "Always pick destination":
    // the radio buttons' labels and the stored texts.
    static QString toString(Destination destination);
    static std::optional<Destination> destinationFromString(const QString &text);
    static QList<Destination> allDestinations();

    CopyModel(QList<Photo> photos, ContextOf context);

    const QList<Photo> &photos() const { return m_photos; }
    // The variables of photo `index`, for naming its copy.
    Variables::Context context(int index) const { return m_context(index); }

    FileOps::Pairing pairing = FileOps::Pairing::both;
    bool move = false;
    bool overwrite = false;
    bool copyWAV = true;
    bool applyTemplate = false;
    bool renameOn = false;
    QString renameTemplate;
    Destination destination = Destination::pick;
    QString subfolder;
    std::optional<QString> folder;
    QString folderSub;
    bool openAfter = false;

    // Stores every choice but moving and replacing.
    void save() const;

    // The folder photo `index` goes to; none for "This folder:" without a folder, or for
    // "Always pick destination" with nothing picked. A subfolder typed with variables is
    // split at "/" before it is filled in, and every piece is made a safe folder name, so
    // no value of a photo's metadata can lead a copy out of the folder meant.
    std::optional<QString> target(int index, const std::optional<QString> &picked) const;

private:
    QString beneath(QString base, const QString &typed, int index) const;

    QList<Photo> m_photos;
    ContextOf m_context;
};
