/*
 * Shows the stored list of replacement files as rows and lets the user edit it and try a sample
 * code. Edits run in one direction: a control calls change(), which edits a fresh copy of the
 * stored list, stores it and reloads the table. The rows are not touched there; they are rebuilt
 * by showFiles() when the settings report a change to the list's key. The trial text is recomputed
 * after edits, reloads and typing, since each can alter the result.
 */
#include "Korvelo/MetadataWindows/CodeReplacementsView.h"

#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int pathWidth = 320; // the path is shortened in the middle beyond this

// Builds one row and leaves the meaning of its controls to the two callbacks, so it knows neither
// the table nor the row's index. The bare file name serves as title and in the accessible names,
// which tells the otherwise identical check boxes and Remove buttons apart for a screen reader.
QWidget *fileRow(const CodeReplacements::FileEntry &entry, std::function<void(bool)> switched,
                 std::function<void()> removed)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString name = QFileInfo(entry.path).fileName();
    auto *on = new QCheckBox;
    on->setAccessibleName(QStringLiteral("Use %1").arg(name));
    // Set before toggled is connected; otherwise building a row for a switched-on file would
    // itself count as a user's switch and store the list again.
    on->setChecked(entry.enabled);
    QObject::connect(on, &QCheckBox::toggled, row, [switched = std::move(switched)](bool checked) { switched(checked); });
    auto *title = new QLabel(name);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *path = new QLabel;
    // The shortened text is for display; the tooltip keeps the full path, which tells apart two
    // files of the same name in different folders.
    path->setText(path->fontMetrics().elidedText(entry.path, Qt::ElideMiddle, pathWidth));
    path->setToolTip(entry.path);
    path->setForegroundRole(QPalette::PlaceholderText);
    auto *remove = PanelControls::button(QStringLiteral("Remove"), std::move(removed));
    remove->setAccessibleName(QStringLiteral("Remove %1").arg(name));
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("color: palette(link);"));
    layout->addWidget(on);
    layout->addWidget(title);
    layout->addWidget(path);
    layout->addStretch(1);
    layout->addWidget(remove);
    return row;
}

} // namespace

CodeReplacementsView::CodeReplacementsView(CodeReplacements &table, std::function<void()> close, bool showsDone,
                                           QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_close(std::move(close))
    , m_rows(new QVBoxLayout)
    , m_sample(PanelControls::field(QStringLiteral("Try:")))
    , m_trial(new QLabel)
{
    setAccessibleName(QStringLiteral("Code Replacements"));
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addLayout(m_rows);
    listLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setAccessibleName(QStringLiteral("Code replacement files"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->setMinimumHeight(140);

    const QString delimiter = m_table.delimiter();
    // The sample wraps the word in the table's own delimiter, so that it has the form of a code:
    // with "=" as delimiter it would read "=code=". The delimiter is read once here, and the
    // sample does not follow a later change to it.
    m_sample->setText(delimiter + QStringLiteral("code") + delimiter);
    m_sample->setFixedWidth(160);
    m_trial->setFixedWidth(180);
    m_trial->setForegroundRole(QPalette::PlaceholderText);
    m_trial->setAccessibleName(QStringLiteral("Result"));
    // Connected after the first text is set; the first result comes from showFiles() at the end of
    // the constructor.
    connect(m_sample, &QLineEdit::textChanged, this, &CodeReplacementsView::showTrial);

    auto *tools = new QHBoxLayout;
    tools->addWidget(PanelControls::button(QStringLiteral("Add File"), [this] { chooseFiles(); }));
    tools->addWidget(PanelControls::button(QStringLiteral("Reload"), [this] { reload(); }));
    tools->addStretch(1);
    tools->addWidget(new QLabel(QStringLiteral("Try:")));
    tools->addWidget(m_sample);
    tools->addWidget(m_trial);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(PanelControls::helpText(
        QStringLiteral("Code replacement files (tab-separated text: code, then its replacements). If two files have "
                       "the same code, the one lower in the list wins."),
        PanelControls::TextSize::Callout));
    layout->addWidget(scroll, 1);
    layout->addLayout(tools);
    if (showsDone) {
        auto *done = PanelControls::button(QStringLiteral("Done"), [this] {
            reload();
            m_close();
        });
        done->setDefault(true);
        auto *doneRow = new QHBoxLayout;
        doneRow->addStretch(1);
        doneRow->addWidget(done);
        layout->addLayout(doneRow);
    }
    // Other settings share this signal, so the key is checked before the rows are rebuilt. This is
    // also how an edit made in another open view reaches this one.
    connect(&m_table.settings(), &Defaults::changed, this, [this](const QString &key) {
        if (key == CodeReplacements::filesKey)
            showFiles();
    });
    showFiles();
}

void CodeReplacementsView::showFiles()
{
    PanelControls::clear(m_rows);
    const QList<CodeReplacements::FileEntry> files = m_table.files();
    // Each row's callbacks capture its index in the stored list, so the rows must be rebuilt
    // whenever the list changes. After row 1 of three is removed, the former row 2 has to answer
    // as row 1.
    for (int row = 0; row < files.size(); ++row) {
        m_rows->addWidget(fileRow(
            files[row], [this, row](bool on) { switchFile(row, on); }, [this, row] { removeFile(row); }));
    }
    showTrial();
}

void CodeReplacementsView::showTrial()
{
    m_trial->setText(trial());
}

QString CodeReplacementsView::trial() const
{
    return m_table.expand(m_sample->text());
}

// All edits to the list go through here. It starts from the stored list rather than from what the
// rows show, so a change stored by another view is kept.
void CodeReplacementsView::change(const std::function<void(QList<CodeReplacements::FileEntry> &)> &edit)
{
    QList<CodeReplacements::FileEntry> files = m_table.files();
    edit(files);
    // Stored before the reload, so that the table reads its files by the new list.
    m_table.setFiles(files);
    m_table.reload(true);
    showTrial(); // the list may be stored unchanged, and a reload alone says nothing
}

void CodeReplacementsView::addFiles(const QStringList &paths)
{
    change([&](QList<CodeReplacements::FileEntry> &files) {
        // New files go to the end, switched on, and so win over earlier files with the same code.
        // A path already listed is added a second time.
        for (const QString &path : paths)
            files.append({path, true});
    });
}

void CodeReplacementsView::switchFile(int row, bool on)
{
    change([&](QList<CodeReplacements::FileEntry> &files) {
        // The row may come from a list that has since become shorter; an index past the end then
        // changes nothing. Negative indexes are not tested for, so callers must not pass them.
        if (row < files.size())
            files[row].enabled = on;
    });
}

void CodeReplacementsView::removeFile(int row)
{
    change([&](QList<CodeReplacements::FileEntry> &files) {
        if (row < files.size())
            files.removeAt(row);
    });
}

void CodeReplacementsView::reload()
{
    // Reloading leaves the stored list alone, so no settings change can be counted on to refresh
    // the trial; it is redrawn directly.
    m_table.reload(true);
    showTrial();
}

void CodeReplacementsView::chooseFiles()
{
    // The chosen paths take the same route as a direct call to addFiles(), including the store and
    // the reload.
    TextFileDialogs::open(this, QStringLiteral("Add Code Replacement File"), true,
                          [this](const QStringList &paths) { addFiles(paths); });
}
