#include "Korvelo/FolderOrganiser/Sheet/OrganiserView.h"

#include "Korvelo/FolderOrganiser/Presets.h"
#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"
#include "Korvelo/FolderOrganiser/Sheet/EditView.h"
#include "Korvelo/FolderOrganiser/Sheet/Footer.h"
#include "Korvelo/FolderOrganiser/Sheet/GuideView.h"
#include "Korvelo/FolderOrganiser/Sheet/StartView.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QFrame *divider(QFrame::Shape shape, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

OrganiserView::OrganiserView(FO::Organiser &organiser, Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_organiser(organiser)
    , m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(QFrame::HLine, this));
    m_pages = new QStackedWidget(this);
    m_startPage = buildStartPage();
    m_workPage = buildWorkPage();
    m_pages->addWidget(m_startPage);
    m_pages->addWidget(m_workPage);
    layout->addWidget(m_pages, 1);

    connect(&m_organiser, &FO::Organiser::modeChanged, this, &OrganiserView::refresh);
    connect(&m_organiser, &FO::Organiser::startFromChanged, this, &OrganiserView::refreshStartChoices);
    refresh();
}

QString OrganiserView::title(FO::Organiser::Mode mode)
{
    switch (mode) {
    case FO::Organiser::Mode::start:
        return QStringLiteral("Set Up Your Folders");
    case FO::Organiser::Mode::guide:
        return QStringLiteral("Guide Me");
    case FO::Organiser::Mode::edit:
        return QStringLiteral("Tweak Your Folders");
    case FO::Organiser::Mode::build:
        return QStringLiteral("Build My Own");
    }
    return {};
}

QWidget *OrganiserView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(16);
    m_startAgain = new QPushButton(QStringLiteral("\u2039 Start Again"), header);
    m_startAgain->setFlat(true);
    m_startAgain->setAccessibleName(QStringLiteral("Start Again"));
    connect(m_startAgain, &QPushButton::clicked, this,
            [this] { m_organiser.setMode(FO::Organiser::Mode::start); });
    m_title = new QLabel(header);
    m_title->setAccessibleName(QStringLiteral("Screen"));
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    m_startFromLabel = new QLabel(QStringLiteral("Start from"), header);
    m_startFrom = new QComboBox(header);
    m_startFrom->setAccessibleName(QStringLiteral("Start from"));
    m_startFrom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_startFromLabel->setBuddy(m_startFrom);
    connect(m_startFrom, &QComboBox::activated, this,
            [this](int index) { m_organiser.start(m_startFrom->itemText(index)); });
    row->addWidget(m_startAgain);
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_startFromLabel);
    row->addWidget(m_startFrom);
    return header;
}

QWidget *OrganiserView::buildStartPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new StartView(m_organiser, page), 1);
    if (!m_organiser.inProject)
        return page;
    layout->addWidget(divider(QFrame::HLine, page));
    auto *cancelRow = new QHBoxLayout;
    cancelRow->setContentsMargins(18, 12, 18, 12);
    cancelRow->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), page);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_organiser.onCancel)
            m_organiser.onCancel();
    });
    cancelRow->addWidget(cancel);
    layout->addLayout(cancelRow);
    return page;
}

QWidget *OrganiserView::buildWorkPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_designColumn = new QStackedWidget(page);
    m_designColumn->setContentsMargins(20, 20, 20, 20);
    m_guide = new GuideView(m_organiser, m_designColumn);
    m_edit = new EditView(m_organiser, m_designColumn);
    m_build = new BuildView(m_organiser, m_settings, m_designColumn);
    m_designColumn->addWidget(m_guide);
    m_designColumn->addWidget(m_edit);
    m_designColumn->addWidget(m_build);
    row->addWidget(m_designColumn);
    row->addWidget(divider(QFrame::VLine, page));
    row->addWidget(new TreePane(m_organiser, page), 1);
    layout->addLayout(row, 1);
    layout->addWidget(divider(QFrame::HLine, page));
    layout->addWidget(new Footer(m_organiser, m_settings, page));
    return page;
}

void OrganiserView::refresh()
{
    using Mode = FO::Organiser::Mode;
    const Mode mode = m_organiser.mode();
    m_title->setText(title(mode));
    m_startAgain->setVisible(mode != Mode::start);
    const bool offersStart = mode == Mode::guide || mode == Mode::edit;
    m_startFromLabel->setVisible(offersStart);
    m_startFrom->setVisible(offersStart);
    m_designColumn->setFixedWidth((mode == Mode::build ? 340 : 290) + 40);
    m_designColumn->setCurrentWidget(mode == Mode::guide  ? static_cast<QWidget *>(m_guide)
                                     : mode == Mode::edit ? static_cast<QWidget *>(m_edit)
                                                          : m_build);
    m_pages->setCurrentWidget(mode == Mode::start ? m_startPage : m_workPage);
    refreshStartChoices();
}

// The choices are made afresh each time: a preset saved meanwhile, or last time's
// answers, join the list.
void OrganiserView::refreshStartChoices()
{
    const QSignalBlocker quiet(m_startFrom);
    m_startFrom->clear();
    m_startFrom->addItems(FO::Presets::startChoices(m_settings));
    m_startFrom->setCurrentIndex(m_startFrom->findText(m_organiser.startFrom()));
}
