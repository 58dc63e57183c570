/*
 * Rebuilds the whole panel from the model each time it signals a change, keeping no copy of the
 * report. From top to bottom that gives the photo's name, a progress row while the model is busy,
 * the report's state line with either an explanation or a grid of details, and a footer pushed to
 * the bottom. The model drops its report when a load starts, so the old verdict goes as soon as
 * another photo is checked.
 */
#include "Korvelo/MetadataWindows/Credentials/CredentialsView.h"

#include "Korvelo/Common/Appearance/Symbols.h"
#include "Korvelo/Common/Appearance/SystemColors.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsModel.h"
#include "Korvelo/MetadataWindows/PanelControls.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using Provenance::State;

namespace {

QLabel *label(const QString &text)
{
    auto *result = new QLabel(text);
    result->setAccessibleName(text);
    return result;
}

// For values worth copying: they can be selected by mouse or keyboard, and they wrap so a long
// signer name doesn't widen the panel.
QLabel *selectable(const QString &text)
{
    QLabel *result = label(text);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    result->setWordWrap(true);
    return result;
}

QFont headline(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

CredentialsView::CredentialsView(CredentialsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_content(new QVBoxLayout(this))
{
    setAccessibleName(QStringLiteral("Content Credentials"));
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(10);
    connect(&m_model, &CredentialsModel::changed, this, &CredentialsView::follow);
    // The first build is done by hand, as the model may already hold a photo and would not signal
    // again for it.
    follow();
}

QColor CredentialsView::color(const std::optional<Provenance::Report> &report)
{
    if (!report)
        return SystemColors::grey();
    // Each state is listed and there is no default, so a compiler can warn when a new one is added
    // without a colour. The three that break share the grey used when there is no report.
    switch (report->state) {
    case State::trusted:
        return SystemColors::green();
    case State::interim:
        return SystemColors::orange();
    case State::invalid:
        return SystemColors::red();
    case State::none:
    case State::untrusted:
    case State::unreadable:
        break;
    }
    return SystemColors::grey();
}

QString CredentialsView::steps(qint64 history)
{
    return history == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(history);
}

void CredentialsView::follow()
{
    // Everything from the last build goes first; without this each change would add another copy
    // of the panel below the old one.
    PanelControls::clear(m_content);
    QLabel *name = label(m_model.name());
    name->setFont(headline(font()));
    m_content->addWidget(name);
    if (m_model.isBusy()) {
        auto *spinner = new QProgressBar;
        spinner->setAccessibleName(QStringLiteral("Checking…"));
        // A range of 0 to 0 makes the bar a busy indicator, as the check reports no progress.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        auto *checking = new QHBoxLayout;
        checking->addWidget(spinner);
        checking->addWidget(label(QStringLiteral("Checking…")));
        checking->addStretch(1);
        auto *row = new QWidget;
        row->setLayout(checking);
        m_content->addWidget(row);
    }
    if (m_model.report())
        addReport(*m_model.report());
    // The stretch comes between report and footer and takes the spare height, which keeps the
    // footer at the bottom edge.
    m_content->addStretch(1);
    if (m_model.report())
        addFooter(*m_model.report());
}

void CredentialsView::addReport(const Provenance::Report &report)
{
    auto *stateLine = new QWidget;
    stateLine->setAccessibleName(QStringLiteral("State"));
    auto *line = new QHBoxLayout(stateLine);
    line->setContentsMargins(0, 0, 0, 0);
    const QColor tint = color(report);
    // A seal only for credentials found: a check mark, or a cross when broken.
    if (report.state != State::none && report.state != State::unreadable) {
        auto *seal = new QLabel;
        // Only an invalid state gets the cross. An untrusted one still gets the check mark, told
        // apart by its grey tint.
        const auto symbol = report.state == State::invalid ? Symbols::Symbol::CrossSeal : Symbols::Symbol::CheckSeal;
        seal->setPixmap(Symbols::pixmap(symbol, QSizeF(16, 16), tint, devicePixelRatioF()));
        line->addWidget(seal);
    }
    QLabel *summary = label(report.summary());
    QPalette palette = summary->palette();
    // The tint is set on a copy of the label's own palette, so its other colours stay as they
    // were.
    palette.setColor(QPalette::WindowText, tint);
    summary->setPalette(palette);
    line->addWidget(summary, 1);
    m_content->addWidget(stateLine);

    if (report.state == State::none) {
        m_content->addWidget(PanelControls::helpText(
            QStringLiteral("This photo carries no Content Credentials. Cameras that can sign (Leica, some Sony and Canon "
                           "bodies with their newsroom licences) add them as the photo is taken."),
            PanelControls::TextSize::Caption));
    } else if (report.state == State::unreadable) {
        m_content->addWidget(PanelControls::helpText(
            QStringLiteral("Canon CR3, Fujifilm RAF and some other RAW files can't be checked yet: the C2PA library "
                           "doesn't read them."),
            PanelControls::TextSize::Caption));
    } else {
        addGrid(report);
    }
}

void CredentialsView::addGrid(const Provenance::Report &report)
{
    auto *table = new QWidget;
    table->setAccessibleName(QStringLiteral("Report"));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    // Signer, signing time, generator and history always have a row, even when empty; camera,
    // ingredients and actions get one only when there is something to show.
    row(grid, QStringLiteral("Signed by"), report.signer);
    row(grid, QStringLiteral("Signed"), report.signedAt.isEmpty() ? QStringLiteral("No trusted time recorded") : report.signedAt);
    row(grid, QStringLiteral("Made with"), report.generator);
    if (!report.camera.isEmpty())
        row(grid, QStringLiteral("Camera"), report.camera);
    row(grid, QStringLiteral("History"), steps(report.history));
    if (!report.ingredients.isEmpty())
        row(grid, QStringLiteral("Made from"), report.ingredients.join(QLatin1Char('\n')));
    if (!report.actions.isEmpty())
        row(grid, QStringLiteral("What was done"), report.actions.join(QLatin1Char('\n')));
    // Spare width goes to the value column, so the titles stay narrow.
    grid->setColumnStretch(1, 1);
    m_content->addWidget(table);
    // Without problems the section is left out together with its heading.
    if (report.problems.isEmpty())
        return;
    m_content->addWidget(PanelControls::helpText(QStringLiteral("Checks"), PanelControls::TextSize::Caption));
    QLabel *problems = selectable(report.problems.join(QLatin1Char('\n')));
    problems->setAccessibleName(QStringLiteral("Checks"));
    // The name says what the text is and the description holds the text itself, so a screen reader
    // can give both.
    problems->setAccessibleDescription(problems->text());
    QFont caption = problems->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    problems->setFont(caption);
    m_content->addWidget(problems);
}

void CredentialsView::row(QGridLayout *grid, const QString &label, const QString &value)
{
    // rowCount is one past the last row in use, so each call adds its row below the earlier ones
    // and the order of calls in addGrid is the order shown.
    const int at = grid->rowCount();
    // The parameter hides the helper of the same name, hence the leading colons.
    QLabel *title = ::label(label);
    title->setForegroundRole(QPalette::PlaceholderText);
    // An empty value shows as a dash, which is also what the accessible description then says.
    QLabel *shown = selectable(value.isEmpty() ? QStringLiteral("—") : value);
    shown->setAccessibleName(label);
    shown->setAccessibleDescription(shown->text());
    grid->addWidget(title, at, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(shown, at, 1, Qt::AlignLeft | Qt::AlignTop);
}

void CredentialsView::addFooter(const Provenance::Report &report)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *note = PanelControls::helpText(QStringLiteral("Checked on this computer against the C2PA trust lists that came with Korvelo."),
                                           PanelControls::TextSize::Caption);
    row->addWidget(note, 1);
    if (!report.json.isEmpty()) {
        // The button keeps its own copy of the JSON, because the model may replace its report
        // while the button still exists.
        row->addWidget(PanelControls::button(QStringLiteral("Copy Full Report"), [json = report.json] {
            QGuiApplication::clipboard()->setText(json);
        }));
    }
    m_content->addWidget(footer);
}
