/*
 * Shows the model's template in editors and turns edits and button presses into changes of the
 * model. An edit handler copies the whole template, changes its part and hands it to setT(); the
 * model then signals tChanged, and showTemplate() writes the result back into the editors.
 * Clearing, loading, filling and inserting variables come back the same way, so the view keeps no
 * template of its own. The model is held by reference and must outlive the view.
 */
#include "Korvelo/MetadataWindows/Templates/TemplateView.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/MetadataWindows/CullPrefsRow.h"
#include "Korvelo/MetadataWindows/Info/IPTCFields.h"
#include "Korvelo/MetadataWindows/MacButton.h"
#include "Korvelo/MetadataWindows/PanelControls.h"
#include "Korvelo/MetadataWindows/SectionBar.h"
#include "Korvelo/MetadataWindows/Templates/TemplateFiles.h"
#include "Korvelo/MetadataWindows/Templates/TemplateModel.h"
#include "Korvelo/MetadataWindows/TextFileDialogs.h"
#include "Platform/Files/AtomicFile.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString dateCreated = QStringLiteral("Date Created");
const QString fillHelp = QStringLiteral("Make the template from the selected photo's metadata: every field it has, "
                                        "filled in and ticked. Untick what you don't want.");

void alert(const QString &message, const QString &informative)
{
    Alert box;
    box.message = message;
    box.informative = informative;
    box.buttons = {QStringLiteral("OK")};
    box.runModal();
}

} // namespace

TemplateView::TemplateView(TemplateModel &model, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setAccessibleName(QStringLiteral("Metadata template"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // makeEditor() creates m_fields and m_cull, so it has to run before showTemplate() and the
    // connections. Only the editor has a stretch factor: it takes the spare height and the bar
    // keeps its own.
    stack->addWidget(makeEditor(), 1);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    stack->addWidget(divider);
    stack->addWidget(makeBar(std::move(close)));
    // The first showing comes before the connections, so filling the editors can't reach the edit
    // handlers and store anything.
    showTemplate();

    connect(&m_model, &TemplateModel::tChanged, this, &TemplateView::showTemplate);
    connect(m_fields, &IPTCFields::valueEdited, this, [this](const QString &field, const QString &text) {
        // A copy is edited because t() is const and setT() is what stores and signals; the other
        // parts of the template pass through unchanged.
        MetadataTemplate t = m_model.t();
        t.values.insert(field, text);
        // apply() may hold no set of ticks, and the model's own are kept then. Otherwise text and
        // ticks are stored in one step.
        t.apply = m_fields->apply().value_or(t.apply);
        // insertVariable() appends to this field, so a token lands where the user typed last.
        m_model.setLastEdited(field);
        m_model.setT(t);
    });
    connect(m_fields, &IPTCFields::applyEdited, this, [this](const QSet<QString> &apply) {
        MetadataTemplate t = m_model.t();
        t.apply = apply;
        m_model.setT(t);
    });
    connect(m_fields, &IPTCFields::appendEdited, this, [this](const QSet<QString> &append) {
        MetadataTemplate t = m_model.t();
        t.append = append;
        m_model.setT(t);
    });
    connect(m_fields, &IPTCFields::captionModeEdited, this, [this](MetadataTemplate::CaptionMode mode) {
        MetadataTemplate t = m_model.t();
        t.captionMode = mode;
        m_model.setT(t);
    });
    connect(m_cull, &CullPrefsRow::edited, this, [this] {
        MetadataTemplate t = m_model.t();
        // One signal covers rating, colour class and tag, so all three are taken over, whichever
        // was changed.
        const CullChoice choice = m_cull->choice();
        t.rating = choice.rating;
        t.colorClass = choice.colorClass;
        t.tagged = choice.tagged;
        m_model.setT(t);
    });
}

QWidget *TemplateView::makeEditor()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // A scroll bar that is always there keeps the fields' width the same whether or not the
    // content needs scrolling.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    m_fields = new IPTCFields(FieldLayout::Kind::Template, content);
    m_fields->setPlaceholders({{dateCreated, QStringLiteral("Left empty: each photo keeps its own")}});
    column->addWidget(m_fields);
    column->addWidget(new SectionBar(QStringLiteral("Image Preferences"), content));
    m_cull = new CullPrefsRow(content);
    column->addWidget(m_cull, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *TemplateView::makeBar(std::function<void()> close)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    m_snapshots = new SnapshotMenu(
        Snapshots::Kind::MetadataTemplate, [this](const QString &name) { m_model.saveSnapshot(name); },
        [this](const QString &name) { m_model.loadSnapshot(name); }, false, bar);
    row->addWidget(m_snapshots);
    addButton(row, QStringLiteral("Clear"), {}, {}, [this] { m_model.clear(); });
    addButton(row, QStringLiteral("Load…"), {}, {}, [this] { chooseLoad(); });
    addButton(row, QStringLiteral("Fill from Selected Photo"), {}, fillHelp, [this] { fillFromSelected(); });
    addButton(row, QStringLiteral("Save…"), {}, {}, [this] { chooseSave(); });
    m_variables = new VariablesMenu([this](const QString &token) { m_model.insertVariable(token); }, bar);
    row->addWidget(m_variables);
    row->addStretch(1);
    // True for a project's template as well as the ingest's, so neither of them gets the apply
    // button.
    if (m_model.isLocal()) {
        auto *note = PanelControls::helpText(
            QStringLiteral("Ingest's Local template: your global template isn't changed"), PanelControls::TextSize::Callout,
            bar);
        note->setWordWrap(false);
        row->addWidget(note);
    } else {
        // Qt::CTRL is the Command key on macOS and Control elsewhere.
        addButton(row, QStringLiteral("Apply Template to Selected"), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_A), {},
                  [this] { m_model.applyToSelected(); });
    }
    addButton(row, QStringLiteral("Close Template"), QKeySequence(Qt::Key_Escape), {}, std::move(close));
    return bar;
}

void TemplateView::addButton(QLayout *bar, const QString &title, const QKeySequence &key, const QString &help,
                             std::function<void()> action)
{
    // The view is only the first parent: adding the button to the bar's layout makes the bar its
    // parent. m_buttons owns nothing; it lets button() find the buttons.
    auto *button = new MacButton({title, key, help, std::move(action)}, this);
    bar->addWidget(button);
    m_buttons.append(button);
}

MacButton *TemplateView::button(const QString &title) const
{
    // Titles are compared exactly, so the one-character ellipsis matters: "Load…" is found,
    // "Load..." is not.
    for (MacButton *button : m_buttons)
        if (button->title() == title)
            return button;
    return nullptr;
}

void TemplateView::showTemplate()
{
    const MetadataTemplate &t = m_model.t();
    m_fields->setValues(t.values);
    m_fields->setApply(t.apply);
    m_fields->setAppend(t.append);
    m_fields->setCaptionMode(t.captionMode);
    m_cull->setChoice({t.rating, t.colorClass, t.tagged});
}

void TemplateView::fillFromSelected()
{
    // Calling an empty std::function throws, so an unset callback is treated like no selected
    // photo.
    const std::optional<QMap<QString, QString>> values =
        m_model.selectedPhotoValues ? m_model.selectedPhotoValues() : std::nullopt;
    if (!values)
        return alert(QStringLiteral("Select a photo first"),
                     QStringLiteral("Select the photo whose metadata you'd like to start the template from, then "
                                    "choose Fill from Selected Photo."));
    fill(*values);
}

void TemplateView::fill(const QMap<QString, QString> &values, const QString &fileName)
{
    // The model refuses values that are all blank and stays unchanged. With the file name "a.jpg"
    // the message then reads: “a.jpg” has no IPTC metadata.
    if (m_model.fill(values))
        return;
    const QString photo = fileName.isEmpty() ? QStringLiteral("The selected photo")
                                             : QStringLiteral("“") + fileName + QStringLiteral("”");
    alert(QStringLiteral("No metadata to copy"), photo + QStringLiteral(" has no IPTC metadata."));
}

void TemplateView::loadFile(const QString &path)
{
    // Whatever lacks the XMP extension is read as a photo, and one without metadata ends in
    // fill()'s message with the file's name.
    if (!TemplateFiles::isTemplateFile(path))
        return fill(TemplateFiles::photoValues(path), QFileInfo(path).fileName());
    if (const std::optional<MetadataTemplate> loaded = TemplateFiles::readTemplate(path))
        m_model.setT(*loaded);
}

void TemplateView::saveFile(const QString &path)
{
    // Only AtomicFile::Failure is caught; any other exception passes on to the caller.
    try {
        TemplateFiles::save(m_model.t(), path);
    } catch (const AtomicFile::Failure &failure) {
        PanelControls::tell(this, QStringLiteral("The template couldn't be saved"), failure.sentence());
    }
}

void TemplateView::chooseLoad()
{
    // openOne() adds no filter of its own, so "All files" is listed here. A file picked that way
    // still goes by its extension in loadFile().
    TextFileDialogs::openOne(this, QStringLiteral("Load a Metadata Template, or choose a photo to make one from its metadata"),
                             {QStringLiteral("Templates and photos (*.xmp *.XMP *.jpg *.jpeg *.tif *.tiff *.heic *.hif "
                                             "*.psd *.psb *.JPG *.JPEG *.TIF *.TIFF *.HEIC *.HIF *.PSD *.PSB)"),
                              QStringLiteral("All files (*)")},
                             [this](const QString &path) { loadFile(path); });
}

void TemplateView::chooseSave()
{
    // The proposed extension is what lets loadFile() recognise the file as a template later.
    TextFileDialogs::save(this, QStringLiteral("Save the Metadata Template"), QStringLiteral("Template.xmp"),
                          [this](const QString &path) { saveFile(path); });
}
