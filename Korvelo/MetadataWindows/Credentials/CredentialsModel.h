#pragma once

#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The Content Credentials panel's photo and the report of its check. The check runs on the
// thread pool; only the result for the photo shown when it arrives is taken, by its full
// path, so a same-named photo of another folder never shows the first one's seal.
//
// Main thread only.
class CredentialsModel : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<Provenance::Report(const QString &path)>;

    // `read` checks one file on any thread: Provenance::read unless a test gives its own.
    explicit CredentialsModel(Reader read = {}, QObject *parent = nullptr);

    // The file name heading the panel, and the photo it belongs to.
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    const std::optional<Provenance::Report> &report() const { return m_report; }
    bool isBusy() const { return m_busy; }

    // Starts checking the photo at `path`, dropping the report shown; returns at once.
    void load(const QString &path);
    // Whether the panel following the selection must load `path`: any other photo than the
    // one shown, wherever its name repeats.
    bool needsLoad(const QString &path) const { return path != m_path; }

signals:
    void changed();

private:
    void arrived(const QString &path, const Provenance::Report &report);

    Reader m_read;
    QString m_name;
    QString m_path;
    std::optional<Provenance::Report> m_report;
    bool m_busy = false;
};
