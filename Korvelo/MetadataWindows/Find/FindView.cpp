#include "Korvelo/MetadataWindows/Find/FindView.h"

#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "Korvelo/MetadataWindows/PanelControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The places sit in as many columns of at least 150 points as the panel's width gives.
constexpr int placeColumns = 3;

QCheckBox *checkBox(const QString &title)
{
    auto *box = new QCheckBox(title);
    box->setAccessibleName(title);
    return box;
}

// Sets a control's state without it reporting back, so following the model never
// counts as the user's edit.
template<typename Control, typename Set>
void quietly(Control *control, Set set)
{
    const QSignalBlocker blocker(control);
    set(control);
}

} // namespace

FindView::FindView(FindModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAccessibleName(model.replaceMode() ? QStringLiteral("Find and Replace") : QStringLiteral("Find"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(9);
    layout->addLayout(findRow());
    if (model.replaceMode()) {
        m_replacement = PanelControls::field(QStringLiteral("Replace with"), QStringLiteral("Replace with"));
        connect(m_replacement, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setReplacement(text); });
        layout->addWidget(m_replacement);
    }
    layout->addLayout(optionsRow());
    auto *lookIn = new QLabel(QStringLiteral("Look in:"));
    lookIn->setAccessibleName(lookIn->text());
    layout->addWidget(lookIn);
    layout->addWidget(placesGrid());
    m_nothingTicked = PanelControls::helpText(QString(), PanelControls::TextSize::Caption);
    layout->addWidget(m_nothingTicked);
    layout->addLayout(scopeRow());
    layout->addLayout(actionRow());
    layout->addStretch(1);
    connect(&m_model, &FindModel::changed, this, &FindView::follow);
    follow();
}

QLayout *FindView::findRow()
{
    m_find = PanelControls::field(QStringLiteral("Find"), QStringLiteral("Find"));
    connect(m_find, &QLineEdit::textEdited, this, [this](const QString &text) {
        FindQuery query = m_model.query();
        query.text = text;
        m_model.setQuery(query);
    });
    // Finds in both panels, whatever the text or a run under way: the Find and Replace
    // panel replaces only from its button.
    connect(m_find, &QLineEdit::returnPressed, this, [this] { m_model.start(false); });
    m_words = new QComboBox;
    m_words->setAccessibleName(QStringLiteral("Words"));
    m_words->setFixedWidth(160);
    for (FindQuery::Words words : FindQuery::allWords())
        m_words->addItem(FindQuery::toString(words));
    connect(m_words, &QComboBox::activated, this, [this](int index) {
        FindQuery query = m_model.query();
        query.words = FindQuery::allWords().at(index);
        m_model.setQuery(query);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_find, 1);
    row->addWidget(m_words);
    return row;
}

QLayout *FindView::optionsRow()
{
    m_caseSensitive = checkBox(QStringLiteral("Case sensitive"));
    m_wholeWords = checkBox(QStringLiteral("Whole words"));
    m_regex = checkBox(QStringLiteral("Regular expression (grep)"));
    const auto option = [this](QCheckBox *box, bool FindQuery::*flag) {
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            FindQuery query = m_model.query();
            query.*flag = on;
            m_model.setQuery(query);
        });
    };
    option(m_caseSensitive, &FindQuery::caseSensitive);
    option(m_wholeWords, &FindQuery::wholeWords);
    option(m_regex, &FindQuery::regex);
    auto *row = new QHBoxLayout;
    row->addWidget(m_caseSensitive);
    row->addWidget(m_wholeWords);
    row->addWidget(m_regex);
    row->addStretch(1);
    return row;
}

QWidget *FindView::placesGrid()
{
    auto *grid = new QWidget;
    grid->setAccessibleName(QStringLiteral("Look in"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(4);
    const QStringList &places = FindModel::places();
    for (qsizetype index = 0; index < places.size(); ++index) {
        const QString place = places.at(index);
        QCheckBox *box = checkBox(place);
        box->setMinimumWidth(150);
        connect(box, &QCheckBox::toggled, this, [this, place](bool on) { m_model.setPlace(place, on); });
        layout->addWidget(box, int(index / placeColumns), int(index % placeColumns));
        m_places.append(box);
    }
    return grid;
}

QLayout *FindView::scopeRow()
{
    m_scope = new QButtonGroup(this);
    auto *row = new QHBoxLayout;
    const QStringList segments = {QStringLiteral("All photos"), QStringLiteral("Selected photos")};
    for (qsizetype index = 0; index < segments.size(); ++index) {
        auto *segment = new QRadioButton(segments.at(index));
        segment->setAccessibleName(segments.at(index));
        m_scope->addButton(segment, int(index));
        row->addWidget(segment);
    }
    connect(m_scope, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            m_model.setSelectedOnly(id == 1);
    });
    if (!m_model.replaceMode()) {
        m_switchToSelected = checkBox(QStringLiteral("Show only the matches (View › Selected)"));
        connect(m_switchToSelected, &QCheckBox::toggled, this, [this](bool on) { m_model.setSwitchToSelected(on); });
        row->addWidget(m_switchToSelected);
    }
    row->addStretch(1);
    return row;
}

QLayout *FindView::actionRow()
{
    m_result = new QLabel;
    m_result->setForegroundRole(QPalette::PlaceholderText);
    // A long report (a file not saved, photos not read for words) wraps beside the
    // buttons instead of running under them.
    m_result->setWordWrap(true);
    m_spinner = new QProgressBar;
    m_spinner->setAccessibleName(QStringLiteral("Searching"));
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(16, 16);
    const bool replace = m_model.replaceMode();
    m_action = PanelControls::button(replace ? QStringLiteral("Replace All") : QStringLiteral("Find"),
                                     [this, replace] { m_model.start(replace); });
    m_action->setDefault(!replace);
    auto *row = new QHBoxLayout;
    row->addWidget(m_result, 1);
    row->addWidget(m_spinner);
    row->addWidget(m_action);
    return row;
}

void FindView::follow()
{
    const FindQuery &query = m_model.query();
    if (m_find->text() != query.text)
        m_find->setText(query.text);
    quietly(m_words, [&](QComboBox *words) { words->setCurrentIndex(int(FindQuery::allWords().indexOf(query.words))); });
    m_words->setEnabled(!query.regex);
    if (m_replacement && m_replacement->text() != m_model.replacement())
        m_replacement->setText(m_model.replacement());
    quietly(m_caseSensitive, [&](QCheckBox *box) { box->setChecked(query.caseSensitive); });
    quietly(m_wholeWords, [&](QCheckBox *box) { box->setChecked(query.wholeWords); });
    quietly(m_regex, [&](QCheckBox *box) { box->setChecked(query.regex); });
    for (QCheckBox *box : std::as_const(m_places))
        quietly(box, [&](QCheckBox *place) { place->setChecked(query.fields.contains(place->text())); });
    const QString note = query.fields.isEmpty()
        ? QStringLiteral("Nothing ticked: every field, the file name and the words in the photos.")
        : QString();
    m_nothingTicked->setText(note);
    m_nothingTicked->setAccessibleName(note);
    quietly(m_scope, [&](QButtonGroup *scope) { scope->button(m_model.selectedOnly() ? 1 : 0)->setChecked(true); });
    if (m_switchToSelected)
        quietly(m_switchToSelected, [&](QCheckBox *box) { box->setChecked(m_model.switchToSelected()); });
    m_result->setText(m_model.result());
    m_result->setAccessibleName(m_model.result());
    m_spinner->setVisible(m_model.isBusy());
    GreyedReason::enable(*m_action, query.text.isEmpty() ? std::optional(QStringLiteral("Type a word to find first."))
                                    : m_model.isBusy()   ? std::optional(QStringLiteral("The photos are being searched."))
                                                         : std::nullopt);
}

void FindView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On the next turn, once the window is active, so the field keeps the keyboard.
    QTimer::singleShot(0, m_find, [find = m_find] { find->setFocus(); });
}
