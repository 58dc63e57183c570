#pragma once

#include "KorveloCore/ContentCredentials/ProvenanceReport.h"

#include <QColor>
#include <QWidget>

#include <optional>

class CredentialsModel;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// The Content Credentials panel: the photo's name, "Checking…" while its check runs, then
// the verdict with its seal and what the credentials record. Changes nothing; "Copy Full
// Report" puts the report's JSON on the clipboard.
//
// Main thread only.
class CredentialsView : public QWidget
{
    Q_OBJECT

public:
    explicit CredentialsView(CredentialsModel &model, QWidget *parent = nullptr);

    // The state line's tint: grey with no report.
    static QColor color(const std::optional<Provenance::Report> &report);
    // "1 step", "0 steps", "12 steps".
    static QString steps(qint64 history);

private:
    void follow();
    void addReport(const Provenance::Report &report);
    void addGrid(const Provenance::Report &report);
    void row(QGridLayout *grid, const QString &label, const QString &value);
    void addFooter(const Provenance::Report &report);

    CredentialsModel &m_model;
    QVBoxLayout *m_content;
};
