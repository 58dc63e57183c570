// The field editor's customising mode: fields shown, hidden, moved, renamed and resized,
// named layouts, the standard layout and the import of Photo Mechanic .PMX layouts. Every
// change is stored at once for the editor's kind, and every editor of that kind follows.
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"

#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/MetadataWindows/ColumnDropZone.h"
#include "Korvelo/MetadataWindows/FieldEditRow.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "Korvelo/MetadataWindows/SuggestionPopup.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QJsonArray>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Both an unreadable file and a readable one with neither layout end in this text, since
// importPMXFile() finds the same empty result in both cases.
const QString noLayout = QStringLiteral("That file has no Metadata (IPTC) layout in it.");
const QString editingHint =
    QStringLiteral("Drag a field by its handle, or use the arrows. The eye hides or shows it; … has the rest.");

// "Info layout imported." and the names the program has no field for.
QString importMessage(const FieldLayout::PMXImport &found)
{
    // The last branch stands for "template only" because the caller asks for a message when at
    // least one layout was found; with neither, it would still speak of a Template layout.
    QString message = found.info && found.templateLayout ? QStringLiteral("Layouts for Info and Template imported.")
                      : found.info                       ? QStringLiteral("Info layout imported.")
                                                         : QStringLiteral("Template layout imported.");
    // With the skipped names A and B the message ends in " Not in Korvelo yet: A, B."
    if (!found.skipped.isEmpty())
        message += QStringLiteral(" Not in Korvelo yet: ") + found.skipped.join(QStringLiteral(", ")) + QLatin1Char('.');
    return message;
}

} // namespace

// Switches between filling in the fields and arranging them. The bar and the rows both depend on
// m_editing, so the flag is set before either is built again.
void IPTCFields::setEditing(bool editing)
{
    // Asking for the present mode does nothing, so the rows are not remade and keep their focus
    // and caret.
    if (editing == m_editing)
        return;
    m_editing = editing;
    // The list hangs under a row of the mode being left, so it goes before that row is replaced.
    m_popup->hide();
    rebuildBar();
    rebuild();
}

void IPTCFields::rebuildBar()
{
    // The click that brings us here can come from a button in this very bar, whose handler is
    // still running. The bar is therefore hidden and taken out of the layout now but deleted
    // later; deleting it at once would destroy the button under its own handler.
    if (m_bar) {
        m_bar->hide();
        m_bar->setParent(nullptr);
        m_bar->deleteLater();
    }
    m_bar = new QWidget(this);
    // The label belonged to the old bar. Outside customising mode no new one is made, and
    // showImportNote() relies on null to tell that there is nothing to write to.
    m_importNoteLabel = nullptr;
    auto *stack = new QVBoxLayout(m_bar);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // The stretch comes first, so the buttons gather at the right edge.
    line->addStretch(1);
    stack->addLayout(line);
    if (!m_editing) {
        auto *customise = new MacButton({QStringLiteral("Customise"), {},
                                         QStringLiteral("Show, hide, move and rename the fields in this window."),
                                         [this] { setEditing(true); }},
                                        m_bar);
        customise->setFlat(true);
        line->addWidget(customise);
    } else {
        line->addWidget(new MacButton({QStringLiteral("Import .PMX…"), {},
                                       QStringLiteral("A Photo Mechanic® layout file, such as one an agency gives its "
                                                      "photographers."),
                                       [this] { importPMX(); }},
                                      m_bar));
        // Saving takes the layout on screen, which changeLayout() has already stored for this
        // kind; loading goes through changeLayout() too and so is stored as well.
        line->addWidget(new SnapshotMenu(
            Snapshots::Kind::FieldLayout,
            [this](const QString &name) { Snapshots::save(m_layout.toJson(), name, Snapshots::Kind::FieldLayout); },
            [this](const QString &name) { loadLayoutSnapshot(name); }, false, m_bar));
        // Replaces the whole layout, the user's labels, sizes and order included, and stores that
        // at once like a single move.
        line->addWidget(new MacButton(
            {QStringLiteral("Photo Mechanic® Default"), {}, {}, [this] { changeLayout([](FieldLayout &layout) {
                 layout = FieldLayout::standard();
             }); }},
            m_bar));
        // Done has nothing to save, as each change was stored when it was made; it just leaves the
        // mode.
        auto *done = new MacButton({QStringLiteral("Done"), QKeySequence(Qt::Key_Return), {}, [this] { setEditing(false); }},
                                   m_bar);
        done->setDefault(true);
        line->addWidget(done);
        m_importNoteLabel = new QLabel(m_bar);
        m_importNoteLabel->setWordWrap(true);
        m_importNoteLabel->setForegroundRole(QPalette::PlaceholderText);
        m_importNoteLabel->setAlignment(Qt::AlignRight);
        stack->addWidget(m_importNoteLabel);
        // The new label starts empty. m_importNote outlives the bar, so an earlier import's
        // message comes back here.
        showImportNote();
    }
    // layout() of this class returns the FieldLayout and hides the widget's own, hence the
    // qualified call. The cast needs the widget's top layout to be a box layout; index 0 puts the
    // bar above the rest.
    static_cast<QBoxLayout *>(QWidget::layout())->insertWidget(0, m_bar);
}

// Without a label the call does nothing and the note waits in m_importNote until the bar is next
// built for customising.
void IPTCFields::showImportNote()
{
    if (m_importNoteLabel)
        m_importNoteLabel->setText(m_importNote.value_or(editingHint));
}

// The change goes into the layout on screen and is stored; the store's notification
// reloads every editor of this kind, and this one shows the stored layout as well.
void IPTCFields::changeLayout(const std::function<void(FieldLayout &)> &change)
{
    // The change works on m_layout in place and has finished when this line returns, so callers
    // may hand in lambdas that capture their locals by reference.
    change(m_layout);
    FieldLayout::store(m_layout, m_kind);
    // Read back rather than trusted to be the same, so the rows built next match what the store
    // holds.
    m_layout = FieldLayout::current(m_kind);
    rebuild();
}

// Replaces the layout by a named one. A name that loads nothing, a value that is no object and a
// list without one readable item all leave the present layout as it is.
void IPTCFields::loadLayoutSnapshot(const QString &name)
{
    const std::optional<QJsonValue> stored = Snapshots::load(name, Snapshots::Kind::FieldLayout);
    if (!stored || !stored->isObject())
        return;
    const QJsonArray items = stored->toObject().value(QStringLiteral("items")).toArray();
    // Items that cannot be decoded are passed over and the others still count: of five with one
    // unreadable, four are loaded.
    QList<FieldLayout::Item> decoded;
    for (const QJsonValue &item : items)
        if (std::optional<FieldLayout::Item> one = FieldLayout::Item::fromJson(item))
            decoded.append(*one);
    // A missing "items" entry also ends here, since it reads as an empty array.
    if (decoded.isEmpty())
        return;
    const FieldLayout loaded = FieldLayout(decoded).completed();
    changeLayout([&loaded](FieldLayout &layout) { layout = loaded; });
}

// The row only reports what the user asks for; each signal is turned into a change of the layout
// here and goes through changeLayout(), which stores it and builds the rows again.
QWidget *IPTCFields::makeEditRow(const FieldLayout::Item &item)
{
    auto *row = new FieldEditRow(item, m_columns);
    // The handlers outlive the item reference, so they keep their own copy of the id.
    const QString id = item.id;
    connect(row, &FieldEditRow::stepAsked, this,
            [this, id](int delta) { changeLayout([&](FieldLayout &layout) { layout.step(id, delta); }); });
    connect(row, &FieldEditRow::visibilityToggled, this, [this, id] {
        // Flips the flag of the item in the layout, not of the copy the row was made from.
        changeLayout([&](FieldLayout &layout) { layout.update(id, [](FieldLayout::Item &it) { it.visible = !it.visible; }); });
    });
    connect(row, &FieldEditRow::renameAsked, this, [this, id] { askRename(id); });
    connect(row, &FieldEditRow::toTopAsked, this,
            [this, id] { changeLayout([&](FieldLayout &layout) { layout.toTop(id); }); });
    connect(row, &FieldEditRow::toBottomAsked, this,
            [this, id] { changeLayout([&](FieldLayout &layout) { layout.toBottom(id); }); });
    connect(row, &FieldEditRow::otherColumnAsked, this,
            [this, id] { changeLayout([&](FieldLayout &layout) { layout.toOtherColumn(id); }); });
    connect(row, &FieldEditRow::linesChosen, this, [this, id](int lines) {
        changeLayout([&](FieldLayout &layout) { layout.update(id, [lines](FieldLayout::Item &it) { it.rows = lines; }); });
    });
    // A drop on this row hands move() the dragged field, this row's field as the target and this
    // row's column, so a field dragged across changes column as well.
    const int column = item.column;
    connect(row, &FieldEditRow::dropped, this, [this, id, column](const QString &moved) {
        changeLayout([&](FieldLayout &layout) { layout.move(moved, id, column); });
    });
    m_editRows.insert(id, row);
    return row;
}

// A drop here names a column but no field to land at, hence the empty target, in contrast to a
// drop on a row.
QWidget *IPTCFields::makeDropZone(int column, QWidget *parent)
{
    auto *zone = new ColumnDropZone(column, parent);
    connect(zone, &ColumnDropZone::dropped, this, [this](const QString &moved, int to) {
        changeLayout([&](FieldLayout &layout) { layout.move(moved, std::nullopt, to); });
    });
    return zone;
}

// Spaces and tabs around the new label go; an empty label shows the field id again.
void IPTCFields::askRename(const QString &id)
{
    // One rename at a time: a dialog still open is closed before the pointer is given to the new
    // one.
    if (m_renameDialog)
        m_renameDialog->close();
    const std::optional<FieldLayout::Item> item = m_layout.item(id);
    m_renameDialog = new QInputDialog(this);
    m_renameDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_renameDialog->setWindowTitle(QStringLiteral("Rename label"));
    m_renameDialog->setWindowModality(Qt::WindowModal);
    m_renameDialog->setLabelText(QString());
    m_renameDialog->setOkButtonText(QStringLiteral("Rename"));
    m_renameDialog->setCancelButtonText(QStringLiteral("Cancel"));
    // A field without a label of its own starts with an empty text, not with its id, so confirming
    // it unchanged does not turn the id into a label.
    m_renameDialog->setTextValue(item ? item->title.value_or(QString()) : QString());
    // QInputDialog makes its line edit itself and has no accessor for it, so it is looked up among
    // the children.
    if (auto *field = m_renameDialog->findChild<QLineEdit *>()) {
        field->setPlaceholderText(QStringLiteral("Label"));
        field->setAccessibleName(QStringLiteral("Label"));
    }
    // Sent when the dialog is accepted, so Cancel leaves the label alone.
    connect(m_renameDialog, &QInputDialog::textValueSelected, this, [this, id](const QString &text) {
        // Blanks inside the label stay: "  Shot  by " becomes "Shot  by".
        static const QRegularExpression blanks(QStringLiteral("^[ \\t]+|[ \\t]+$"));
        const QString label = QString(text).remove(blanks);
        changeLayout([&](FieldLayout &layout) {
            layout.update(id, [&label](FieldLayout::Item &it) {
                // No title, rather than an empty one, is what makes the label fall back to the id.
                it.title = label.isEmpty() ? std::nullopt : std::optional<QString>(label);
            });
        });
    });
    // Returns at once; the new label arrives through the signal connected above.
    m_renameDialog->open();
}

void IPTCFields::importPMX()
{
    TextFileDialogs::openOne(this, QStringLiteral("Choose a Photo Mechanic® .PMX file with a customised Metadata (IPTC) layout"),
                             {QStringLiteral("Photo Mechanic layouts (*.pmx *.PMX)"), QStringLiteral("All files (*)")},
                             [this](const QString &path) { importPMXFile(path); });
}

// Both layouts the file holds are stored, whichever window asked.
void IPTCFields::importPMXFile(const QString &path)
{
    // If reading throws, this stays without layouts and the code below reports noLayout, so no
    // separate error path is needed.
    FieldLayout::PMXImport found;
    try {
        found = FieldLayout::readPMX(path);
    } catch (const FieldLayout::PMXError &) {
        // An unreadable or hostile archive is, to the user, a file without a layout.
    }
    // Each kind is stored only if the file has it; a file with one layout leaves the other kind's
    // as it was.
    if (found.info)
        FieldLayout::store(found.info, FieldLayout::Kind::Info);
    if (found.templateLayout)
        FieldLayout::store(found.templateLayout, FieldLayout::Kind::Template);
    if (!found.info && !found.templateLayout) {
        m_importNote = noLayout;
    } else {
        // Picks up the stored layout of this editor's own kind, which may be unchanged if the file
        // held just the other.
        reloadLayout();
        m_importNote = importMessage(found);
    }
    showImportNote();
}
