#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

CredentialsModel::CredentialsModel(Reader read, QObject *parent)
    : QObject(parent)
    , m_read(read ? std::move(read) : Reader(&Provenance::read))
{
}

void CredentialsModel::load(const QString &path)
{
    m_name = QFileInfo(path).fileName();
    m_path = path;
    m_busy = true;
    m_report.reset();
    emit changed();
    // Several checks may run while the selection moves; each result finds out on arrival
    // whether its photo is still the one shown.
    QThreadPool::globalInstance()->start([self = QPointer<CredentialsModel>(this), read = m_read, path] {
        Provenance::Report report = read(path);
        MainThread::post([self, path, report = std::move(report)] {
            if (self)
                self->arrived(path, report);
        });
    });
}

void CredentialsModel::arrived(const QString &path, const Provenance::Report &report)
{
    if (path != m_path)
        return;
    m_report = report;
    m_busy = false;
    emit changed();
}
