#pragma once

#include "tests/Korvelo/IngestModel/IngestModelFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScopedTimeZone.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QThreadPool>

// Ingest models planning real folders of small JPEGs, in a pinned zone and locale.
class ReplanFixture : public IngestModelFixture
{
protected:
    void SetUp() override
    {
        IngestModelFixture::SetUp();
        IngestModel::ignoreVolumes = true;
        IngestModel::testLimit.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_base = QDir(m_root.path()).canonicalPath();
    }

    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        QLocale::setDefault(QLocale::c());
        IngestModel::ignoreVolumes = false;
        IngestModel::testLimit.reset();
        IngestModelFixture::TearDown();
    }

    // A folder of JPEGs, one per capture time ("yyyy:MM:dd HH:mm:ss", local time).
    QString shots(const QString &name, const QStringList &taken, const QString &model = QStringLiteral("Canon EOS R5"))
    {
        const QString folder = m_base + u'/' + name;
        QDir().mkpath(folder);
        for (int i = 0; i < taken.size(); ++i) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = taken[i];
            fields.model = model;
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), fields);
        }
        return folder;
    }

    // A one-day event project on 14 June 2024.
    Project project(const QString &name = QStringLiteral("Summit"))
    {
        Project p;
        p.name = name;
        p.firstDay = QDateTime(QDate(2024, 6, 14), QTime(0, 0), Qt::LocalTime);
        p.days = 1;
        p.folder = m_base + u'/' + name;
        QDir().mkpath(p.folder);
        p.save();
        return p;
    }

    // Adds folders as sources and waits for the plan made once all are read.
    static bool readAndPlanned(IngestModel &model, const QStringList &folders)
    {
        for (const QString &folder : folders)
            model.addSource(folder, false, std::nullopt);
        if (!allRead(model, int(model.sources().size())))
            return false;
        return settled(model);
    }

    // Lets every replan in flight finish and be published (or dropped).
    static bool settled(IngestModel &model)
    {
        // A step's result, handled on this thread, may start the next step: quiet means
        // nothing running and nothing pending after handling results, twice in a row (the
        // second round handles what a quick step posted just before the first check).
        const auto quiet = [&] {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::sendPostedEvents();
            return QThreadPool::globalInstance()->activeThreadCount() == 0 && !model.isReplanPending();
        };
        return Wait::until([&] { return quiet() && quiet(); });
    }

    ScopedTimeZone m_zone{"Europe/Berlin"};
    QTemporaryDir m_root;
    QString m_base;
};
