/*
 * Builds real project folders on disk and the Project values that point at them. The constructor
 * makes the project folder, makeFolder() adds folders below it and addPhotos() fills them, while
 * event() and wedding() only describe the project and write nothing. The temporary folder belongs
 * to the object, so it must outlive the models that read it.
 */
#include "tests/Korvelo/ProjectPanel/PanelProjects.h"

#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

PanelProjects::PanelProjects()
{
    makeFolder(QString());
}

QString PanelProjects::folder() const
{
    return m_temporary.filePath(QStringLiteral("Projects/Summer Fair"));
}

Project PanelProjects::event(qint64 days, bool rawsAndFinals) const
{
    Project project;
    project.name = QStringLiteral("Summer Fair");
    project.firstDay = QDateTime(QDate(2025, 6, 13), QTime(0, 0)); // a Friday
    project.days = days;
    project.rawsAndFinals = rawsAndFinals;
    project.folder = folder();
    return project;
}

Project PanelProjects::wedding() const
{
    Project project = event(1, true);
    project.name = QStringLiteral("Weddings 2025");
    project.wedding = true;
    // Two shoots whatever folders a test makes: this number belongs to the project, not to the
    // disk.
    project.shoots = QList<Project::Shoot>{Project::Shoot{}, Project::Shoot{}};
    return project;
}

QString PanelProjects::makeFolder(const QString &relative) const
{
    const QString path = QDir(folder()).filePath(relative);
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return QDir::cleanPath(path);
}

void PanelProjects::addPhotos(const QString &relative, int count) const
{
    const QString path = makeFolder(relative);
    // Index 0 gives IMG_0001.JPG: one more than the index, padded to four digits.
    const auto name = [](int index) { return QStringLiteral("IMG_%1.JPG").arg(index + 1, 4, 10, QLatin1Char('0')); };
    if (count == 0)
        return;
    // One real photo, copied: a folder of a thousand photos is made in moments.
    const QString first = Fixtures::writeJpeg(path, name(0));
    for (int index = 1; index < count; ++index)
        ASSERT_TRUE(QFile::copy(first, QDir(path).filePath(name(index))));
}
