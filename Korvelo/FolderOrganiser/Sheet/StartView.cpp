#include "Korvelo/FolderOrganiser/Sheet/StartView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartView::StartView(FO::Organiser &organiser, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(28);
    column->addStretch(1);
    auto *question = new QLabel(QStringLiteral("How would you like to set up your folders?"), this);
    QFont titleFont = question->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    question->setFont(titleFont);
    question->setAlignment(Qt::AlignCenter);
    column->addWidget(question);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(24);
    cards->addStretch(1);
    QPushButton *guide = card(QStringLiteral("Guide Me"),
                              QStringLiteral("A few questions, about a minute. Right for most people."),
                              QStringLiteral("RECOMMENDED"));
    QPushButton *build = card(QStringLiteral("Build My Own"),
                              QStringLiteral("Every folder your way, step by step: how photos come off the card, "
                                             "where they go, and what each folder is called."),
                              QStringLiteral("BETA"));
    connect(guide, &QPushButton::clicked, this, &StartView::guideMe);
    connect(build, &QPushButton::clicked, this, &StartView::buildMyOwn);
    cards->addWidget(guide, 0, Qt::AlignTop);
    cards->addWidget(build, 0, Qt::AlignTop);
    cards->addStretch(1);
    column->addLayout(cards);
    column->addStretch(1);
}

// The whole face of a card is one button; its words sit in labels that let clicks through.
QPushButton *StartView::card(const QString &title, const QString &subtitle, const QString &badge)
{
    auto *button = new QPushButton(this);
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    button->setFixedSize(300, 230);
    auto *inside = new QVBoxLayout(button);
    inside->setContentsMargins(24, 24, 24, 24);
    inside->setSpacing(12);
    auto *heading = new QLabel(title, button);
    QFont large = heading->font();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    large.setWeight(QFont::DemiBold);
    heading->setFont(large);
    auto *words = new QLabel(subtitle, button);
    words->setWordWrap(true);
    auto *mark = new QLabel(badge, button);
    QFont small = mark->font();
    small.setPointSize(10);
    small.setBold(true);
    mark->setFont(small);
    mark->setStyleSheet(badge == QStringLiteral("BETA") ? QStringLiteral("color: darkorange")
                                                         : QStringLiteral("color: green"));
    for (QLabel *label : {heading, words, mark}) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(label);
    }
    inside->addStretch(1);
    return button;
}

void StartView::guideMe()
{
    m_organiser.start(QStringLiteral("Recommended"));
    m_organiser.setCurrentKey(QStringLiteral("cards"));
    m_organiser.setMode(FO::Organiser::Mode::guide);
}

void StartView::buildMyOwn()
{
    m_organiser.setSetup(FO::Setup::blank());
    m_organiser.setBuildFrom(QStringLiteral("Blank"));
    m_organiser.setFromGuide(std::nullopt);
    m_organiser.setBuildStep(0);
    m_organiser.setSelected(std::nullopt);
    m_organiser.setCurrentKey(QStringLiteral("start"));
    m_organiser.setMode(FO::Organiser::Mode::build);
}
