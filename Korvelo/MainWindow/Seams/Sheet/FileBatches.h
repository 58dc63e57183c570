#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class CopyModel;

// Batches of photo files copied or moved off the sheet, and the one report at the end of
// a batch of files.
class FileBatches
{
public:
    virtual ~FileBatches() = default;

    // The photos `model` was confirmed for, to the folder its template names (or
    // `picked`, when the sheet asked for one).
    virtual void copyPhotos(const CopyModel &model, const std::optional<QString> &picked) = 0;
    // With failures, an alert `alertMessage` listing the first of them; else `banner` in green.
    virtual void reportBatch(const QStringList &failures, const QString &alertMessage, const QString &banner) = 0;
};
