#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Sheet/GuideView.h"
#include "Korvelo/FolderOrganiser/Sheet/OldPage.h"
#include "Korvelo/FolderOrganiser/Sheet/OptionCard.h"
#include "Korvelo/FolderOrganiser/Sheet/PageFocus.h"
#include "Korvelo/FolderOrganiser/Sheet/PathwayView.h"
#include "Korvelo/FolderOrganiser/Sheet/ProgressDots.h"
#include "Korvelo/FolderOrganiser/Sheet/SelectsOptions.h"
#include "Korvelo/FolderOrganiser/Sheet/WordField.h"
#include "KorveloCore/Support/FileName.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Page
{
    const char *key;
    const char *title;
};

const Page pages[] = {
    {"start", "Start from"},
    {"cards", "Where do your photos come from?"},
    {"dest", "Where should they go?"},
    {"backup", "How should the backup work?"},
    {"path", "How should photos come in?"},
    {"organise", "Any folders to organise them?"},
    {"selects", "Selects"},
    {"check", "Check where a photo lands"},
};

FO::Setup customOfKind(FO::Setup::Kind kind)
{
    FO::Setup setup;
    setup.kind = kind;
    return setup.toCustom();
}

} // namespace

BuildView::BuildView(FO::Organiser &organiser, Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
    , m_settings(settings)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (auto changed : {&FO::Organiser::buildStepChanged, &FO::Organiser::buildFromChanged,
                         &FO::Organiser::fromGuideChanged, &FO::Organiser::sampleChanged,
                         &FO::Organiser::mainPlaceChanged, &FO::Organiser::backupPlaceChanged})
        connect(&m_organiser, changed, this, &BuildView::refresh);
    connect(&m_organiser, &FO::Organiser::setupChanged, this, [this] {
        if (!WordField::typingIn(m_page))
            refresh();
    });
    connect(&m_organiser, &FO::Organiser::modeChanged, this, [this] {
        // The paste box is this visit's: coming back finds it closed, holding the example.
        if (m_organiser.mode() != FO::Organiser::Mode::build) {
            m_pasting = false;
            m_pasted = examplePaste();
        }
        refresh();
    });
    refresh();
}

QStringList BuildView::keysShown(const FO::Organiser &organiser)
{
    QStringList keys;
    for (const Page &page : pages) {
        const QString key = QString::fromLatin1(page.key);
        const bool projectSays = key == "cards" || key == "dest" || (key == "backup" && !organiser.projectHasBackup);
        if (!organiser.inProject || !projectSays)
            keys.append(key);
    }
    return keys;
}

QString BuildView::title(const QString &key)
{
    for (const Page &page : pages)
        if (key == QLatin1String(page.key))
            return QString::fromLatin1(page.title);
    return {};
}

int BuildView::stepOf(const FO::Organiser &organiser, const QString &key)
{
    const QStringList keys = keysShown(organiser);
    const qsizetype index = keys.indexOf(key);
    return int(index < 0 ? keys.size() - 1 : index);
}

QString BuildView::examplePaste()
{
    return QStringList{"01 Arrival | Registration", "02 Stage | Sessions", "03 Catering"}.join(QLatin1Char('\n'));
}

QLabel *BuildView::note(const QString &text, QWidget *parent)
{
    QLabel *label = FormLabels::secondary(FormLabels::label(text, parent));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *BuildView::heading(const QString &text, QWidget *parent)
{
    QLabel *label = note(text, parent);
    QFont semibold = label->font();
    semibold.setWeight(QFont::DemiBold);
    semibold.setPointSizeF(semibold.pointSizeF() * 0.85);
    label->setFont(semibold);
    return label;
}

// The page is made afresh from the model; the old one goes once the click that changed
// the model has finished with it. A step asked for beyond the last page shows the last.
void BuildView::refresh()
{
    if (m_organiser.mode() != FO::Organiser::Mode::build)
        return;
    const QStringList keys = keysShown(m_organiser);
    const int count = int(keys.size());
    const int step = std::clamp(m_organiser.buildStep(), 0, count - 1);
    m_organiser.setCurrentKey(keys.at(step));
    const bool focused = PageFocus::holds(m_page);
    OldPage::retire(m_page);
    m_page = new QWidget(this);
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ProgressDots(step, count, QStringLiteral("Step %1 of %2").arg(step + 1).arg(count), m_page));
    auto *title = FormLabels::label(QStringLiteral("Page title"), m_page);
    title->setText(BuildView::title(keys.at(step)));
    QFont large = title->font();
    large.setPointSizeF(large.pointSizeF() * 1.25);
    large.setWeight(QFont::DemiBold);
    title->setFont(large);
    column->addWidget(title);
    column->addWidget(content(keys.at(step)), 1);
    column->addWidget(buttonRow(step, count));
    m_layout->addWidget(m_page);
    m_page->show(); // at once, not when the event loop gets round to it
    if (focused)
        PageFocus::keep(m_page);
}

// The pathway scrolls by itself; every other page scrolls in a frame of its own.
QWidget *BuildView::content(const QString &key)
{
    if (key == "path")
        return new PathwayView(m_organiser, m_page);
    auto *scroll = new QScrollArea(m_page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *body = key == "start"                                      ? startFrom()
                    : key == "cards" || key == "dest" || key == "backup" ? question(key)
                    : key == "organise"                                 ? organise()
                    : key == "selects"                                  ? selects()
                                                                        : check();
    scroll->setWidget(body);
    return scroll;
}

QWidget *BuildView::buttonRow(int step, int count)
{
    auto *row = new QWidget(m_page);
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    if (step >= 1) {
        auto *back = FormLabels::named(new QPushButton(QStringLiteral("Back"), row), QStringLiteral("Back"));
        back->setMinimumWidth(70);
        connect(back, &QPushButton::clicked, this, [this, step] { m_organiser.setBuildStep(step - 1); });
        buttons->addWidget(back);
    }
    buttons->addStretch(1);
    if (step < count - 1) {
        auto *next = FormLabels::named(new QPushButton(QStringLiteral("Next"), row), QStringLiteral("Next"));
        next->setMinimumWidth(90);
        next->setDefault(true);
        connect(next, &QPushButton::clicked, this, [this, step] { m_organiser.setBuildStep(step + 1); });
        buttons->addWidget(next);
    }
    return row;
}

QList<BuildView::StartingPoint> BuildView::startingPoints() const
{
    using Kind = FO::Setup::Kind;
    QList<StartingPoint> points;
    if (const std::optional<FO::Setup> guided = m_organiser.fromGuide())
        points.append({QStringLiteral("My Guide Me answers"), QStringLiteral("What you just set up, ready to change"),
                       *guided});
    points.append({QStringLiteral("Blank"), QStringLiteral("Start from nothing and add each step yourself"),
                   FO::Setup::blank()});
    points.append({QStringLiteral("An event"),
                   QStringLiteral("Day \u203A Photographer \u203A Batch \u203A Camera, like the guided event"),
                   FO::Setup::recommended().toCustom()});
    points.append({QStringLiteral("Weddings"), QStringLiteral("Date \u203A Card"), customOfKind(Kind::wedding)});
    points.append({QStringLiteral("Something simple"), QStringLiteral("Batch \u203A Camera"), customOfKind(Kind::simple)});
    points.append({QStringLiteral("Big conference (example)"),
                   QStringLiteral("Five days, a team, the editor's JPEGs and the client's folders"),
                   FO::Setup::bigConference().toCustom()});
    const QMap<QString, FO::Setup> saved = FO::Presets::saved(m_settings);
    QStringList names = saved.keys();
    std::ranges::sort(names, FileName::plainLess);
    for (const QString &name : names)
        points.append({name, QStringLiteral("Your saved preset"), saved.value(name).toCustom()});
    return points;
}

// What the earlier pages answered about cards, drive and backup stays whatever is borrowed.
QWidget *BuildView::startFrom()
{
    auto *body = new QWidget(m_page);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(8);
    column->addWidget(note(QStringLiteral("Borrow a setup to change, or start blank."), body));
    for (const StartingPoint &point : startingPoints()) {
        auto *card = new OptionCard(point.label, point.detail, false, point.label == m_organiser.buildFrom(), body);
        // On `toggled`, not `clicked`: a screen reader's toggle changes a card's state with no click.
        connect(card, &QPushButton::toggled, this, [this, point] {
            const FO::Setup now = m_organiser.setup();
            FO::Setup borrowed = point.setup;
            borrowed.cards = now.cards;
            borrowed.backupMode = now.backupMode;
            borrowed.destExternal = now.destExternal;
            m_organiser.setSetup(borrowed);
            m_organiser.setBuildFrom(point.label);
            m_organiser.setSelected(std::nullopt);
        });
        column->addWidget(card);
    }
    column->addStretch(1);
    return body;
}

// The pages shown never include a question the organiser doesn't ask: both leave out the
// same ones inside a project.
QWidget *BuildView::question(const QString &key)
{
    auto *body = new QWidget(m_page);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(8);
    for (const GuideView::Question &asked : GuideView::questions(m_organiser)) {
        if (asked.key != key)
            continue;
        for (const GuideView::Option &option : asked.options) {
            auto *card = new OptionCard(option.label, option.detail, option.recommended,
                                        GuideView::value(m_organiser, key) == option.value, body);
            connect(card, &QPushButton::toggled, this,
                    [this, key, value = option.value] { GuideView::set(m_organiser, key, value); });
            column->addWidget(card);
        }
    }
    column->addStretch(1);
    return body;
}

QWidget *BuildView::selects()
{
    auto *body = new QWidget(m_page);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(6);
    auto *selects = FormLabels::named(new QCheckBox(QStringLiteral("A Selects folder"), body),
                                      QStringLiteral("A Selects folder"));
    selects->setChecked(m_organiser.setup().selects);
    connect(selects, &QCheckBox::toggled, this, [this](bool on) {
        FO::Setup setup = m_organiser.setup();
        setup.selects = on;
        m_organiser.setSetup(setup);
    });
    column->addWidget(selects);
    column->addWidget(note(QStringLiteral("Copy to Selects (right-click a photo) copies your picks here, ready for "
                                          "Lightroom. The originals stay where they are."),
                           body));
    if (m_organiser.setup().selects)
        column->addWidget(new SelectsOptions(m_organiser, body));
    column->addStretch(1);
    return body;
}
