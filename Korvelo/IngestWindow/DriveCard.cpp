/*
 * Lays out a drive picture beside four lines of text and fills them from one folder path. The
 * constructor sets up only what stays fixed, such as fonts, colours and accessible names, and
 * leaves the rest to setFolder, which is also the way to show another folder later. driveName and
 * foldersText read back from the labels, so they give what setFolder last put there.
 */
#include "Korvelo/IngestWindow/DriveCard.h"

#include "Korvelo/IngestWindow/DriveIcon.h"
#include "Korvelo/IngestWindow/FreeSpaceLabel.h"
#include "Korvelo/IngestWindow/GreyPanel.h"
#include "Korvelo/IngestWindow/PMFonts.h"
#include "KorveloCore/Ingest/VolumeNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 46;

} // namespace

DriveCard::DriveCard(const QString &title, const QString &folder, QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel)
    , m_drive(new QLabel)
    , m_folders(new QLabel)
    , m_free(new FreeSpaceLabel)
{
    setAccessibleName(title);
    auto *caption = new QLabel(title);
    caption->setFont(PMFonts::caption(font()));
    caption->setForegroundRole(QPalette::PlaceholderText);
    m_drive->setFont(PMFonts::semibold(m_drive->font()));
    m_drive->setAccessibleName(QStringLiteral("Drive"));
    m_folders->setFont(PMFonts::caption(font()));
    m_folders->setForegroundRole(QPalette::PlaceholderText);
    m_folders->setAccessibleName(QStringLiteral("Folder"));
    m_free->setFont(PMFonts::smallCaption(font()));
    m_free->setForegroundRole(QPalette::PlaceholderText);
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setAccessibleName(QStringLiteral("Drive picture"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The cast gives all four entries the type QLabel *, without which the braced list has no
    // single type to loop over.
    for (QLabel *line : {caption, m_drive, m_folders, static_cast<QLabel *>(m_free)})
        texts->addWidget(line);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);

    // Comes last because it writes into the labels made above.
    setFolder(folder);
}

void DriveCard::setFolder(const QString &folder)
{
    m_folder = folder;
    m_icon->setPixmap(DriveIcon::pixmap(folder, iconSize, false, devicePixelRatioF()));
    m_drive->setText(VolumeNames::shared().name(folder));
    m_folders->setText(lastTwoFolders(folder));
    m_folders->setToolTip(QDir::toNativeSeparators(folder));
    m_free->setFolder(folder);
}

QString DriveCard::driveName() const
{
    return m_drive->text();
}

QString DriveCard::foldersText() const
{
    return m_folders->text();
}

// "/media/Photos/2024/" gives "Photos › 2024". cleanPath drops the trailing slash, which would
// otherwise leave the file name empty. For "/Photos" the parent is the root, which has no name, so
// the result is just "Photos".
QString DriveCard::lastTwoFolders(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    const QString parent = QFileInfo(info.path()).fileName();
    return parent.isEmpty() ? info.fileName() : parent + QStringLiteral(" \u203A ") + info.fileName();
}

// The card paints its panel before its child labels are drawn, so the text and picture lie on top.
void DriveCard::paintEvent(QPaintEvent *)
{
    GreyPanel::paint(*this, 8, 0.12);
}
