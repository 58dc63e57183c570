#include "Korvelo/FolderOrganiser/Sheet/IntroPicture.h"

#include "Korvelo/Common/Text/PlaceText.h"
#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/FolderOrganiser/Sheet/CardFlow.h"
#include "Korvelo/FolderOrganiser/Sheet/OldPage.h"
#include "Korvelo/FolderOrganiser/Sheet/PictureParts.h"
#include "Korvelo/FolderOrganiser/Sheet/PulsingArrows.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Cards = FO::Setup::Cards;
using BackupMode = FO::Setup::BackupMode;
using PictureParts::Thing;

const QStringList explained = {"cards", "dest", "backup", "team", "days", "names"};

} // namespace

IntroPicture::IntroPicture(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , chooseFolder([this] { return askForFolder(); })
    , m_organiser(organiser)
{
    setAccessibleName(QStringLiteral("Picture"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 60);
    for (auto changed : {&FO::Organiser::currentKeyChanged, &FO::Organiser::setupChanged,
                         &FO::Organiser::mainPlaceChanged, &FO::Organiser::modeChanged})
        connect(&m_organiser, changed, this, &IntroPicture::refresh);
    refresh();
}

bool IntroPicture::explains(const QString &key)
{
    return explained.contains(key);
}

// The picture is made afresh from the model; the old one goes once the click that changed
// the model has finished with it, and for a new question an image of it fades out.
void IntroPicture::refresh()
{
    const QString key = m_organiser.currentKey();
    if (!explains(key))
        return;
    const bool newQuestion = key != m_shownKey;
    if (newQuestion)
        fadeOut(m_page);
    OldPage::retire(m_page);
    m_page = picture(key);
    m_layout->addWidget(m_page);
    m_page->show(); // at once, not when the event loop gets round to it
    if (newQuestion)
        fadeIn(m_page);
    m_shownKey = key;
}

// The old question's picture leaves as an image of itself, fading where it stood: its
// controls go at once, so neither a click nor assistive technology finds a question that
// has gone.
void IntroPicture::fadeOut(QWidget *page)
{
    if (!page || !page->isVisible())
        return;
    auto *leaving = new QLabel(this);
    leaving->setPixmap(page->grab());
    leaving->setGeometry(page->geometry());
    auto *fade = new QGraphicsOpacityEffect(leaving);
    leaving->setGraphicsEffect(fade);
    auto *disappear = new QPropertyAnimation(fade, "opacity", leaving);
    disappear->setObjectName(QStringLiteral("Fade out"));
    disappear->setDuration(150);
    disappear->setStartValue(1.0);
    disappear->setEndValue(0.0);
    disappear->setEasingCurve(QEasingCurve::OutQuad);
    connect(disappear, &QAbstractAnimation::finished, leaving, [leaving] { OldPage::retire(leaving); });
    leaving->show();
    leaving->raise();
    disappear->start();
}

// A new question's picture comes in after the old one has gone, so the two never mix;
// a changed answer redraws the same picture without a fade.
void IntroPicture::fadeIn(QWidget *page)
{
    auto *fade = new QGraphicsOpacityEffect(page);
    fade->setOpacity(0);
    page->setGraphicsEffect(fade);
    auto *appear = new QSequentialAnimationGroup(page);
    appear->addPause(180);
    auto *opacity = new QPropertyAnimation(fade, "opacity", appear);
    opacity->setDuration(250);
    opacity->setStartValue(0.0);
    opacity->setEndValue(1.0);
    opacity->setEasingCurve(QEasingCurve::InQuad);
    appear->addAnimation(opacity);
    // Once in, the picture draws without the effect, whose off-screen pass would blur it.
    connect(appear, &QAbstractAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    appear->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget *IntroPicture::picture(const QString &key)
{
    if (key == "cards")
        return new CardFlow(m_organiser.setup().cards, this);
    if (key == "dest")
        return dest();
    if (key == "backup")
        return backup();
    if (key == "team")
        return team();
    if (key == "days")
        return days();
    return names();
}

QWidget *IntroPicture::framed(QHBoxLayout *row, const QString &explanation, const QColor &colour)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch(1);
    row->insertStretch(0, 1);
    row->addStretch(1);
    column->addLayout(row);
    QLabel *words = PictureParts::caption(explanation, 17, page, colour);
    words->setAccessibleName(QStringLiteral("Explanation"));
    words->setMaximumWidth(560);
    // Centred by stretches around it: an aligned item would not get the height its
    // wrapped lines need.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(words, 100);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
    return page;
}

QWidget *IntroPicture::from()
{
    const Cards cards = m_organiser.setup().cards;
    const QColor secondary = PictureParts::secondaryColour(this);
    if (cards == Cards::drive)
        return PictureParts::box(Thing::drive, QStringLiteral("Drive or folder"), secondary, this);
    if (cards != Cards::mix)
        return PictureParts::box(Thing::card, QStringLiteral("Card"), secondary, this);
    auto *both = new QWidget(this);
    both->setFixedWidth(135);
    auto *column = new QVBoxLayout(both);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    auto *symbols = new QHBoxLayout;
    symbols->setSpacing(6);
    symbols->addStretch(1);
    symbols->addWidget(PictureParts::symbol(Thing::card, 40, secondary, both));
    symbols->addWidget(PictureParts::symbol(Thing::drive, 40, secondary, both));
    symbols->addStretch(1);
    column->addLayout(symbols);
    column->addWidget(PictureParts::caption(QStringLiteral("Cards and drives"), 15, both));
    return both;
}

QString IntroPicture::source() const
{
    const Cards cards = m_organiser.setup().cards;
    return cards == Cards::drive ? QStringLiteral("Your photos")
           : cards == Cards::mix ? QStringLiteral("Your cards and drives")
                                 : QStringLiteral("Your card");
}

QWidget *IntroPicture::mainDrive(const QString &label)
{
    return PictureParts::box(m_organiser.setup().destExternal ? Thing::drive : Thing::computer, label,
                             TreePane::rawTint(), this);
}

QString IntroPicture::mainDriveLabel() const
{
    return m_organiser.setup().destExternal ? QStringLiteral("Main drive") : QStringLiteral("Your computer");
}

QString IntroPicture::mainDriveName() const
{
    return m_organiser.setup().destExternal ? QStringLiteral("your main drive") : QStringLiteral("your computer");
}

// An external drive chosen while the place is still on the computer's own disk (as it
// starts) has no folder yet.
QWidget *IntroPicture::dest()
{
    const bool external = m_organiser.setup().destExternal;
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(from());
    row->addWidget(new PulsingArrows(TreePane::rawTint(), 24, this));
    row->addWidget(mainDrive(external ? QStringLiteral("External drive") : QStringLiteral("Your computer")));
    QWidget *page = framed(row, QStringLiteral("Every project gets its own folder in here."));
    const QString place = external && m_organiser.mainPlace().startsWith(placeText(QStringLiteral("/")))
                              ? QStringLiteral("Not chosen yet")
                              : m_organiser.mainPlace();
    auto *choose = new QPushButton(QStringLiteral("Choose where photos go\u2026\n") + place, page);
    choose->setAccessibleName(QStringLiteral("Choose where photos go\u2026"));
    choose->setAccessibleDescription(place);
    choose->setIcon(Symbols::pixmap(Symbols::Symbol::FolderSettings, QSizeF(26, 26), TreePane::rawTint(),
                                    devicePixelRatioF()));
    choose->setIconSize(QSize(26, 26));
    connect(choose, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> chosen = chooseFolder())
            m_organiser.setMainPlace(*chosen);
    });
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    column->insertWidget(column->count() - 1, choose, 0, Qt::AlignHCenter);
    return page;
}

QWidget *IntroPicture::backup()
{
    const QColor blue = TreePane::rawTint();
    const QColor teal = SystemColors::teal();
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(from());
    row->addWidget(new PulsingArrows(blue, 24, this));
    const QString name = mainDriveName();
    switch (m_organiser.setup().backupMode) {
    case BackupMode::after:
        row->addWidget(mainDrive(mainDriveLabel() + QStringLiteral("\nstart culling now")));
        row->addWidget(new PulsingArrows(teal, 24, this));
        row->addWidget(PictureParts::box(Thing::drive, QStringLiteral("Backup drive\nin the background"), teal, this));
        return framed(row, source() + QStringLiteral(" copies to ") + name +
                               QStringLiteral(" first, at full speed, so you can start culling straight away. The "
                                              "backup then copies from ") +
                               name + QStringLiteral(" in the background."));
    case BackupMode::together: {
        auto *both = new QVBoxLayout;
        both->setSpacing(18);
        both->addWidget(mainDrive(mainDriveLabel()));
        both->addWidget(PictureParts::box(Thing::drive, QStringLiteral("Backup drive"), teal, this));
        row->addLayout(both);
        return framed(row, source() + QStringLiteral(" copies to ") + name +
                               QStringLiteral(" and the backup drive at the same time. It goes at the speed of the "
                                              "slower drive, so culling starts a little later."));
    }
    case BackupMode::none:
        break;
    }
    row->addWidget(mainDrive(mainDriveLabel()));
    return framed(row, QStringLiteral("Only one copy. Keep your cards safe until you've backed up."),
                  SystemColors::orange());
}

QWidget *IntroPicture::team()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(30);
    if (!m_organiser.setup().team) {
        row->addWidget(PictureParts::box(Thing::person, QStringLiteral("You"), TreePane::rawTint(), this));
        return framed(row, QStringLiteral("Just you: no folders per photographer."));
    }
    for (const QString &name : {QStringLiteral("Maya"), QStringLiteral("Tomas"), QStringLiteral("Ines")})
        row->addWidget(PictureParts::box(Thing::person, name, TreePane::rawTint(), this));
    return framed(row, QStringLiteral("Each photographer's photos are kept apart, in their own folder."));
}

// Five days at most are drawn; a longer project says how far it goes.
QWidget *IntroPicture::days()
{
    const int count = m_organiser.setup().dayCount();
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    for (int day = 1; day <= std::min(count, 5); ++day)
        row->addWidget(PictureParts::box(Thing::day, QStringLiteral("Day %1").arg(day), TreePane::rawTint(), this, 90));
    if (count >= 6)
        row->addWidget(PictureParts::caption(QStringLiteral("\u2026to Day %1").arg(count), 17, this));
    return framed(row, count == 1 ? QStringLiteral("One day: everything stays together, no day folders.")
                                  : QStringLiteral("A folder for each day. Photos go into the right day by when they "
                                                   "were taken, so a late card still lands on the right day."));
}

QWidget *IntroPicture::names()
{
    const bool named = m_organiser.setup().names;
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(PictureParts::box(Thing::camera, QStringLiteral("Nikon Z8\nserial \u20261123"),
                                     PictureParts::secondaryColour(this), this, 150));
    row->addWidget(new PulsingArrows(TreePane::rawTint(), 24, this));
    QLabel *folder = PictureParts::caption(named ? QStringLiteral("Card 1 - Qel") : QStringLiteral("Card 1"), 24, this,
                                           TreePane::rawTint());
    QFont semibold = folder->font();
    semibold.setWeight(QFont::DemiBold);
    folder->setFont(semibold);
    row->addWidget(PictureParts::symbol(Thing::folder, 24, TreePane::rawTint(), this));
    row->addWidget(folder);
    return framed(row, named ? QStringLiteral("The first time a new camera's card goes into Ingest, it asks whose "
                                              "camera it is. From then on it knows, by the camera's serial number.")
                             : QStringLiteral("Cards come in as they are, numbered"));
}

std::optional<QString> IntroPicture::askForFolder()
{
    QFileDialog panel(window());
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Use This Folder"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return placeText(panel.selectedFiles().constFirst());
}
