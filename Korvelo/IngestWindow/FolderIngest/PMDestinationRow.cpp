/*
 * Shows one destination in one of two forms that share the same place: a single state text, or the
 * details with icon, drive, path and free space. setDestination() picks the form and fills it, and
 * line() and pathShown() read back whichever is showing. User actions leave through the two
 * callbacks, and the row changes its form only when the owner calls setDestination() again.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMDestinationRow.h"

#include "Korvelo/IngestWindow/Drives/DriveIcon.h"
#include "Korvelo/IngestWindow/Drives/FreeSpaceLabel.h"
#include "Korvelo/IngestWindow/Shared/GreyPanel.h"
#include "Korvelo/IngestWindow/Shared/PMFonts.h"
#include "Korvelo/SheetChrome/MiddleElidedLabel.h"
#include "KorveloCore/Ingest/Cards/VolumeNames.h"

#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int destinationIconSize = 30;

} // namespace

PMDestinationRow::PMDestinationRow(const QString &title, bool canToggle, std::function<void()> choose,
                                   std::function<void(bool)> switched, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_icon(new QLabel)
    , m_state(new QLabel)
    , m_drive(new QLabel)
    , m_path(new MiddleElidedLabel)
    , m_free(new FreeSpaceLabel)
    , m_details(new QWidget)
    , m_choose(new QPushButton(tr("Choose\u2026")))
{
    setAccessibleName(title);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(10);
    // Without a switch m_toggle stays null, so code that uses it has to test it first.
    if (canToggle) {
        m_toggle = new QCheckBox;
        m_toggle->setAccessibleName(tr("Use %1").arg(title));
        connect(m_toggle, &QCheckBox::toggled, this, [switched](bool on) {
            // Calling an empty std::function throws, and `switched` is empty by default.
            if (switched)
                switched(on);
        });
        line->addWidget(m_toggle);
    }

    m_state->setForegroundRole(QPalette::PlaceholderText);
    m_state->setTextFormat(Qt::PlainText);
    m_drive->setFont(PMFonts::semibold(m_drive->font()));
    m_drive->setTextFormat(Qt::PlainText);
    m_drive->setAccessibleName(title);
    QFont mono = PMFonts::caption(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_path->setFont(mono);
    m_path->setForegroundRole(QPalette::PlaceholderText);
    m_path->setAccessibleName(tr("%1 folder").arg(title));
    m_path->setMinimumWidth(40);
    m_free->setFont(PMFonts::caption(font()));
    m_free->setForegroundRole(QPalette::PlaceholderText);
    m_icon->setFixedSize(destinationIconSize, destinationIconSize);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_drive);
    texts->addWidget(m_path);
    auto *details = new QHBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(10);
    details->addWidget(m_icon);
    details->addLayout(texts, 1);
    details->addSpacing(4);
    details->addWidget(m_free);

    // Both get the same stretch and only one is visible at a time, so Choose keeps its place when
    // the form changes.
    line->addWidget(m_state, 1);
    line->addWidget(m_details, 1);
    m_choose->setAccessibleName(tr("Choose %1").arg(title));
    // Called without a test, so the caller must pass a real function for `choose`.
    connect(m_choose, &QPushButton::clicked, this, [choose] { choose(); });
    line->addWidget(m_choose);

    // Gives the row a valid form before its owner sets a folder: the title followed by
    // "(undefined)".
    setDestination({}, true);
}

void PMDestinationRow::setDestination(const QString &folder, bool on)
{
    if (m_toggle) {
        // Without the blocker, setChecked() would emit toggled and call `switched` as if the user
        // had flipped the switch.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(on);
    }
    // The free space keeps being measured while the row is off, so it is ready when the
    // destination is switched on again.
    m_free->setFolder(folder);
    // The details need both a folder and the switch on. A missing folder outranks the switch:
    // empty and off reads "(undefined)", while a folder that is off reads "off".
    const bool shown = !folder.isEmpty() && on;
    m_state->setVisible(!shown);
    m_details->setVisible(shown);
    if (!shown) {
        m_state->setText(m_title + QStringLiteral(": ") + (folder.isEmpty() ? QStringLiteral("(undefined)") : QStringLiteral("off")));
        // The drive and path labels keep their old texts here, hidden with the details.
        return;
    }
    // Drawn for the pixel ratio the row has now, so the icon is sharp on a dense screen.
    m_icon->setPixmap(DriveIcon::pixmap(folder, destinationIconSize, false, devicePixelRatioF()));
    m_drive->setText(m_title + QStringLiteral(" \u00B7 ") + VolumeNames::shared().name(folder));
    m_path->setText(QDir::toNativeSeparators(folder));
    m_path->setToolTip(QDir::toNativeSeparators(folder));
}

QString PMDestinationRow::line() const
{
    // isHidden() tells whether the part was hidden explicitly, while isVisible() would also be
    // false as long as the window isn't shown. The answer is therefore right before the window
    // opens.
    return m_details->isHidden() ? m_state->text() : m_drive->text();
}

QString PMDestinationRow::pathShown() const
{
    return m_details->isHidden() ? QString() : m_path->text();
}

void PMDestinationRow::paintEvent(QPaintEvent *)
{
    GreyPanel::paint(*this, 9, 0.12);
}
