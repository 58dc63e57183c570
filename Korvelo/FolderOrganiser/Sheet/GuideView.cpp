#include "Korvelo/FolderOrganiser/Sheet/GuideView.h"

#include "Korvelo/FolderOrganiser/NameGuide.h"
#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"
#include "Korvelo/FolderOrganiser/Sheet/OldPage.h"
#include "Korvelo/FolderOrganiser/Sheet/OptionCard.h"
#include "Korvelo/FolderOrganiser/Sheet/PageFocus.h"
#include "Korvelo/FolderOrganiser/Sheet/ProgressDots.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Kind = FO::Setup::Kind;
using Cards = FO::Setup::Cards;
using BackupMode = FO::Setup::BackupMode;

const QList<GuideView::Question> &allQuestions()
{
    static const QList<GuideView::Question> table = {
        {"cards", "Where do your photos come from?",
         {{int(Cards::all), "Memory cards, every photo",
           "Every photo, or only the new ones since last time: you decide on the Ingest screen. "
           "Copied at full speed, then checked",
           true},
          {int(Cards::drive), "A drive or folder",
           "Photos on an external drive, an internal drive, or a folder on your computer"},
          {int(Cards::mix), "Both cards and drives",
           "Your own cards, plus photos that reach you on a drive, like a second shooter's"},
          {int(Cards::pick), "Memory cards, only the ones I pick",
           "Choosing from the memory card relies on the speed of the card, so it's not recommended"}}},
        {"dest", "Where should they go?",
         {{false, "This computer", "Your computer's own drive"},
          {true, "An external drive", "A drive plugged into your computer"}}},
        {"backup", "How should the backup work?",
         {{int(BackupMode::after), "After it's on the computer", "Fastest: start culling while the backup runs", true},
          {int(BackupMode::together), "To both drives at once",
           "A little slower: both copies are made before you start"},
          {int(BackupMode::none), "No backup", "One copy only: keep your cards safe"}}},
        {"team", "Who's shooting?",
         {{false, "Just me"}, {true, "A team", "Each photographer gets their own folder"}}},
        {"days", "How many days will this project be across?", {}, true},
        {"names", "Name cards by who shot them?",
         {{true, "Yes, by photographer",
           "Useful when several photographers shoot together, and fine for one too. The first time a new "
           "camera's card goes into Ingest, it asks whose camera it is, then remembers it by serial number",
           true},
          {false, "No, just number them", "Card 1, Card 2\u2026 Good for solo shooters who never work with a team"}}},
        {"kind", "What are you shooting?",
         {{int(Kind::event), "An event or conference", "One or more days, maybe a team"},
          {int(Kind::wedding), "Weddings", "A folder for each couple, all season"},
          {int(Kind::simple), "Something simple", "A folder for each batch of cards"}}},
    };
    return table;
}

QPushButton *pageButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    return button;
}

} // namespace

GuideView::GuideView(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (auto changed : {&FO::Organiser::questionChanged, &FO::Organiser::setupChanged, &FO::Organiser::modeChanged})
        connect(&m_organiser, changed, this, &GuideView::refresh);
    refresh();
}

QList<GuideView::Question> GuideView::questions(const FO::Organiser &organiser)
{
    if (!organiser.inProject)
        return allQuestions();
    QList<Question> asked;
    for (Question question : allQuestions()) {
        if (question.key == "cards" || question.key == "dest" || question.key == "days")
            continue;
        if (question.key == "backup") {
            if (!organiser.projectHasBackup)
                continue;
            question.options.removeIf([](const Option &option) { return option.value == int(BackupMode::none); });
        }
        asked.append(question);
    }
    return asked;
}

QVariant GuideView::value(const FO::Organiser &organiser, const QString &key)
{
    const FO::Setup setup = organiser.setup();
    if (key == "kind")
        return int(setup.kind);
    if (key == "team")
        return setup.team;
    if (key == "cards")
        return int(setup.cards);
    if (key == "names")
        return setup.names;
    if (key == "dest")
        return setup.destExternal;
    return int(setup.backupMode);
}

void GuideView::set(FO::Organiser &organiser, const QString &key, const QVariant &answer)
{
    FO::Setup setup = organiser.setup();
    if (key == "kind")
        setup.kind = Kind(answer.toInt());
    else if (key == "team")
        setup.team = setup.perPerson = answer.toBool();
    else if (key == "cards")
        setup.cards = Cards(answer.toInt());
    else if (key == "names")
        setup.names = answer.toBool();
    else if (key == "dest")
        setup.destExternal = answer.toBool();
    else
        setup.backupMode = BackupMode(answer.toInt());
    organiser.setSetup(setup);
}

// The page is made afresh from the model; the old one goes once the click that changed
// the model has finished with it.
void GuideView::refresh()
{
    // The other screens lead the tree pane by the current key while they show.
    if (m_organiser.mode() != FO::Organiser::Mode::guide)
        return;
    const QList<Question> asked = questions(m_organiser);
    const int index = std::clamp(m_organiser.question(), 0, int(asked.size()));
    const bool done = index == asked.size();
    m_organiser.setCurrentKey(done ? QStringLiteral("done") : asked.at(index).key);
    const bool focused = PageFocus::holds(m_page);
    OldPage::retire(m_page);
    m_page = new QWidget(this);
    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const QString counter = done ? QString() : QStringLiteral("Question %1 of %2").arg(index + 1).arg(asked.size());
    column->addWidget(new ProgressDots(index, int(asked.size()), counter, m_page));
    column->addWidget(done ? endPage() : questionPage(asked.at(index), index), 1);
    m_layout->addWidget(m_page);
    m_page->show(); // at once, not when the event loop gets round to it
    if (focused)
        PageFocus::keep(m_page);
}

QWidget *GuideView::questionPage(const Question &question, int index)
{
    auto *page = new QWidget(m_page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new QLabel(question.title, page);
    title->setAccessibleName(QStringLiteral("Question"));
    title->setWordWrap(true);
    QFont semibold = title->font();
    semibold.setPointSizeF(semibold.pointSizeF() * 1.25);
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    column->addWidget(title);
    if (question.stepper) {
        auto *row = new QHBoxLayout;
        auto *minus = pageButton(QStringLiteral("\u2212"), page);
        minus->setAccessibleName(QStringLiteral("Fewer days"));
        const int days = m_organiser.setup().days;
        auto *count = new QLabel(QString::number(days), page);
        count->setAccessibleName(QStringLiteral("Days"));
        auto *plus = pageButton(QStringLiteral("+"), page);
        plus->setAccessibleName(QStringLiteral("More days"));
        auto changeDays = [this](int by) {
            FO::Setup setup = m_organiser.setup();
            setup.days = std::clamp(setup.days + by, 1, FO::Setup::maxDays);
            m_organiser.setSetup(setup);
        };
        connect(minus, &QPushButton::clicked, this, [changeDays] { changeDays(-1); });
        connect(plus, &QPushButton::clicked, this, [changeDays] { changeDays(1); });
        row->addWidget(minus);
        row->addWidget(count);
        row->addWidget(plus);
        row->addWidget(new QLabel(days == 1 ? QStringLiteral("day") : QStringLiteral("days"), page));
        row->addStretch(1);
        column->addLayout(row);
        column->addWidget(new QLabel(QStringLiteral("Photos go into the right day by when they were taken."), page));
    }
    for (const Option &option : question.options)
        column->addWidget(optionCard(question.key, option));
    if (question.key == "cards" && value(m_organiser, "cards") == int(Cards::pick)) {
        auto *warning = new QLabel(
            QStringLiteral("Not a good idea for big shoots. Reading photos straight off the card is slow on slower "
                           "cards, and keeps the card working, and warm, for much longer. Cards are happiest read "
                           "once, quickly, then put away."),
            page);
        warning->setAccessibleName(QStringLiteral("Warning"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: red"));
        column->addWidget(warning);
    }
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    if (index > 0) {
        auto *back = pageButton(QStringLiteral("Back"), page);
        connect(back, &QPushButton::clicked, this, [this] { m_organiser.setQuestion(m_organiser.question() - 1); });
        buttons->addWidget(back);
    }
    buttons->addStretch(1);
    auto *next = pageButton(QStringLiteral("Next"), page);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { m_organiser.setQuestion(m_organiser.question() + 1); });
    buttons->addWidget(next);
    column->addLayout(buttons);
    return page;
}

QWidget *GuideView::optionCard(const QString &key, const Option &option)
{
    auto *card = new OptionCard(option.label, option.detail, option.recommended,
                                value(m_organiser, key) == option.value, m_page);
    // On `toggled`, not `clicked`: a screen reader's toggle changes a card's state with no click.
    connect(card, &QPushButton::toggled, this, [this, key, value = option.value] { set(m_organiser, key, value); });
    return card;
}

// The name guide, scrolling when the answers make many levels.
QWidget *GuideView::nameGuide()
{
    auto *scroll = new QScrollArea(m_page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *list = new QWidget(scroll);
    auto *column = new QVBoxLayout(list);
    column->setSpacing(10);
    auto *intro = new QLabel(QStringLiteral("The top folders are made when you create the project. The rest are "
                                            "made as each card comes in, named like this:"),
                             list);
    intro->setWordWrap(true);
    column->addWidget(intro);
    for (const auto &[example, explanation] : FO::NameGuide::lines(m_organiser.setup())) {
        auto *name = new QLabel(example, list);
        name->setAccessibleName(QStringLiteral("Example name"));
        name->setTextFormat(Qt::PlainText);
        QFont semibold = name->font();
        semibold.setWeight(QFont::DemiBold);
        name->setFont(semibold);
        name->setStyleSheet(QStringLiteral("color: %1").arg(TreePane::rawTint().name()));
        auto *says = new QLabel(explanation, list);
        says->setWordWrap(true);
        auto *pair = new QVBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(name);
        pair->addWidget(says);
        column->addLayout(pair);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

QWidget *GuideView::endPage()
{
    auto *page = new QWidget(m_page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("That's your setup"), page);
    title->setAccessibleName(QStringLiteral("Question"));
    QFont semibold = title->font();
    semibold.setPointSizeF(semibold.pointSizeF() * 1.25);
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    column->addWidget(title);
    column->addWidget(nameGuide(), 1);
    auto *more = new QLabel(QStringLiteral("Want an extra folder, one turned off, or the backup changed?"), page);
    more->setWordWrap(true);
    column->addWidget(more);
    auto *tweak = pageButton(QStringLiteral("Tweak These Folders\u2026"), page);
    connect(tweak, &QPushButton::clicked, this, [this] { m_organiser.setMode(FO::Organiser::Mode::edit); });
    column->addWidget(tweak);
    auto *build = pageButton(QStringLiteral("Build My Own from These Answers\u2026"), page);
    build->setFlat(true);
    connect(build, &QPushButton::clicked, this, [this] {
        const FO::Setup custom = m_organiser.setup().toCustom();
        m_organiser.setFromGuide(custom);
        m_organiser.setSetup(custom);
        m_organiser.setBuildFrom(QStringLiteral("My Guide Me answers"));
        m_organiser.setBuildStep(BuildView::stepOf(m_organiser, QStringLiteral("path")));
        m_organiser.setSelected(std::nullopt);
        m_organiser.setMode(FO::Organiser::Mode::build);
    });
    column->addWidget(build);
    column->addStretch(1);
    auto *back = pageButton(QStringLiteral("Back"), page);
    connect(back, &QPushButton::clicked, this, [this] { m_organiser.setQuestion(m_organiser.question() - 1); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return page;
}
