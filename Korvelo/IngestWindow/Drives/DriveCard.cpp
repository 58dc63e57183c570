/*
 * Lays out a drive picture beside four lines of text and derives the changing ones from a single
 * folder path. The constructor sets fonts, tints and accessible names once, then calls setFolder,
 * which refreshes the picture, names, tooltip and free space together so that they describe the
 * same folder. The drive and folder lines are elided labels, written and read through their full
 * text.
 */
#include "Korvelo/IngestWindow/Drives/DriveCard.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestWindow/Drives/DriveIcon.h"
#include "Korvelo/IngestWindow/Drives/FreeSpaceLabel.h"
#include "Korvelo/IngestWindow/Shared/GreyPanel.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "KorveloCore/Ingest/Cards/VolumeNames.h"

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
    , m_drive(new ElidedLabel)
    , m_folders(new ElidedLabel)
    , m_free(new FreeSpaceLabel)
{
    setAccessibleName(title);
    auto *caption = new QLabel(title);
    caption->setFont(PMFonts::caption(font()));
    IngestTones::tint(caption, IngestTones::Tone::secondary);
    m_drive->setFont(PMFonts::semibold(m_drive->font()));
    m_drive->setAccessibleName(QStringLiteral("Drive"));
    m_folders->setFont(PMFonts::caption(font()));
    IngestTones::tint(m_folders, IngestTones::Tone::secondary);
    m_folders->setAccessibleName(QStringLiteral("Folder"));
    m_free->setFont(PMFonts::smallCaption(font()));
    IngestTones::tint(m_free, IngestTones::Tone::secondary);
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setAccessibleName(QStringLiteral("Drive picture"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The list type is spelled out because the pointers have different types, from which a plain
    // braced list could not deduce one.
    for (QLabel *line : std::initializer_list<QLabel *>{caption, m_drive, m_folders, m_free})
        texts->addWidget(line);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The labels were made without parents; adding the texts to the card's own layout makes them
    // its children, so they are deleted with it.
    row->addLayout(texts, 1);

    setFolder(folder);
}

void DriveCard::setFolder(const QString &folder)
{
    m_folder = folder;
    // The picture is made for the screen's pixel ratio at the time of this call.
    m_icon->setPixmap(DriveIcon::pixmap(folder, iconSize, false, devicePixelRatioF()));
    m_drive->setFullText(VolumeNames::shared().name(folder));
    m_folders->setFullText(lastTwoFolders(folder));
    m_folders->setToolTip(QDir::toNativeSeparators(folder));
    m_free->setFolder(folder);
}

// Reads fullText, the counterpart of the setFullText in setFolder, and not the label's text.
QString DriveCard::driveName() const
{
    return m_drive->fullText();
}

QString DriveCard::foldersText() const
{
    return m_folders->fullText();
}

// "/media/Photos/2024/" gives "Photos › 2024", the trailing slash being removed first so that the
// last folder still has a name. A folder directly under the root has a parent without a name and
// is shown alone, and the root itself gives an empty string.
QString DriveCard::lastTwoFolders(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    const QString parent = QFileInfo(info.path()).fileName();
    return parent.isEmpty() ? info.fileName() : parent + QStringLiteral(" \u203A ") + info.fileName();
}

void DriveCard::paintEvent(QPaintEvent *)
{
    GreyPanel::paint(*this, 8, 0.12);
}
