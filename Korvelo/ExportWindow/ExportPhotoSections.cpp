#include "Korvelo/ExportWindow/ExportPhotoSections.h"

#include "Korvelo/Common/Windows/FolderPanel.h"
#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/ExportWindow/ContentCredentialsRows.h"
#include "Korvelo/ExportWindow/ExportRows.h"
#include "Korvelo/ExportWindow/ExportTexts.h"
#include "Korvelo/ExportWindow/JobControls.h"
#include "Korvelo/ExportWindow/WatermarkFields.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Export/SocialSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Sharpening = ExportSettings::Sharpening;

// The texts of an enumeration's values, in declaration order.
template<typename Enum, typename Text>
QStringList textsOf(Enum last, Text text)
{
    QStringList texts;
    for (int i = 0; i <= int(last); ++i)
        texts.append(text(Enum(i)));
    return texts;
}

QFont monospaced()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace

ExportPhotoSections::ExportPhotoSections(JobControls &controls, QWidget *watermarkPreview, QWidget *parent)
    : QWidget(parent)
    , chooseFolder(FolderPanel::choose)
    , m_controls(controls)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    ExportDialogModel &model = controls.model();
    addSection(QStringLiteral("Export Location"), [&model] { return model.whereText(); }, locationRows());
    addSection(QStringLiteral("File Naming"), [&model] { return ExportTexts::namingSummary(model.job()); }, namingRows());
    addSection(QStringLiteral("File Settings"), [&model] { return ExportTexts::fileSummary(model.job().settings); }, fileRows());
    addSection(QStringLiteral("Image Sizing"), [&model] { return ExportTexts::sizeSummary(model.job().settings); }, sizingRows());
    addSection(QStringLiteral("Output Sharpening"), [&model] { return ExportTexts::sharpeningSummary(model.job().settings); },
               sharpeningRows());
    addSection(QStringLiteral("Metadata"), [&model] { return ExportTexts::metadataSummary(model.job().settings); }, metadataRows());
    addSection(QStringLiteral("Watermarking"), [&model] { return ExportTexts::watermarkSummary(model.job()); },
               watermarkRows(watermarkPreview));
    addSection(QStringLiteral("RAW Files"), [&model] { return ExportTexts::rawSummary(model.job().settings); }, rawRows());
    addSection(QStringLiteral("After Export"), [&model] { return ExportJob::label(model.job().after); }, afterRows());
}

FoldingSection *ExportPhotoSections::section(const QString &title) const
{
    for (FoldingSection *each : findChildren<FoldingSection *>())
        if (each->title() == title)
            return each;
    return nullptr;
}

void ExportPhotoSections::addSection(const QString &title, std::function<QString()> summary, QWidget *content)
{
    m_column->addWidget(ExportRows::section(m_controls, title, std::move(summary), content));
}

QWidget *ExportPhotoSections::locationRows()
{
    ExportDialogModel &model = m_controls.model();
    QComboBox *where = m_controls.popUp(
        QStringLiteral("Put the photos in"),
        textsOf(ExportJob::Location::Ask, [&model](ExportJob::Location l) { return model.label(l); }),
        [](const ExportJob &j) { return int(j.location); }, [](ExportJob &j, int i) { j.location = ExportJob::Location(i); });
    // The first choice's words depend on the photos, which don't change while the window is open.
    QLineEdit *subfolder = m_controls.textField(
        QStringLiteral("Folder name"), QStringLiteral("JPEG"), [](const ExportJob &j) { return j.subfolder; },
        [](ExportJob &j, const QString &text) { j.subfolder = text; });
    subfolder->setFixedWidth(220);
    auto *variables = new VariablesMenu([this](const QString &token) { m_controls.edit([&](ExportJob &j) { j.subfolder += token; }); });
    QWidget *subfolderRow = ExportRows::row(QStringLiteral("Folder name"), {subfolder, variables});
    m_controls.showWhen(subfolderRow, [](const ExportJob &j) { return j.location == ExportJob::Location::Subfolder; });

    QLabel *folder = m_controls.text(QStringLiteral("Export folder"), [](const ExportJob &j) {
        return j.folderPath.value_or(QStringLiteral("None chosen"));
    });
    folder->setWordWrap(false);
    m_controls.onChange([folder](const ExportJob &j) {
        folder->setToolTip(j.folderPath.value_or(QString()));
        folder->setForegroundRole(j.folderPath ? QPalette::WindowText : QPalette::PlaceholderText);
    });
    QPushButton *choose = FormLabels::button(QStringLiteral("Choose…"), nullptr);
    choose->setAccessibleName(QStringLiteral("Choose the export folder"));
    connect(choose, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> chosen = chooseFolder(window(), QStringLiteral("Export to")))
            m_controls.edit([&](ExportJob &j) { j.folderPath = *chosen; });
    });
    QWidget *folderRow = ExportRows::row(QStringLiteral("Folder"), {folder, choose});
    m_controls.showWhen(folderRow, [](const ExportJob &j) { return j.location == ExportJob::Location::Folder; });

    QComboBox *existing = m_controls.popUp(
        QStringLiteral("If the name's taken"), textsOf(ExportJob::Existing::Skip, [](ExportJob::Existing e) { return ExportJob::text(e); }),
        [](const ExportJob &j) { return int(j.existing); }, [](ExportJob &j, int i) { j.existing = ExportJob::Existing(i); });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Put the photos in"), {where}), subfolderRow, folderRow,
                  ExportRows::row(QStringLiteral("If the name's taken"), {existing}),
                  ExportRows::note(QStringLiteral("Exports never replace an existing file, and the originals are never changed."))});
}

QWidget *ExportPhotoSections::namingRows()
{
    QComboBox *naming = m_controls.popUp(
        QStringLiteral("Name the files"), {QStringLiteral("Same as the original"), QStringLiteral("Custom name")},
        [](const ExportJob &j) { return j.renameOn ? 1 : 0; }, [](ExportJob &j, int i) { j.renameOn = i == 1; });
    QLineEdit *custom = m_controls.textField(
        QStringLiteral("Custom name"), QStringLiteral("{filenamebase}"), [](const ExportJob &j) { return j.rename; },
        [](ExportJob &j, const QString &text) { j.rename = text; });
    custom->setFont(monospaced());
    auto *examples = FormLabels::named(new QToolButton, QStringLiteral("Examples"));
    examples->setText(QStringLiteral("Examples"));
    examples->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(examples);
    for (const QString &example : {QStringLiteral("{filenamebase}"), QStringLiteral("{folder}_{seqn}"),
                                   QStringLiteral("{year4}{month0}{day0}_{filenamebase}"), QStringLiteral("{headline}_{seqn}")}) {
        static const QMap<QString, QString> names{{QStringLiteral("{filenamebase}"), QStringLiteral("Original name")},
                                                  {QStringLiteral("{folder}_{seqn}"), QStringLiteral("Job and number")},
                                                  {QStringLiteral("{year4}{month0}{day0}_{filenamebase}"), QStringLiteral("Date and original")},
                                                  {QStringLiteral("{headline}_{seqn}"), QStringLiteral("Caption title")}};
        menu->addAction(names.value(example) + QStringLiteral("  (") + example + u')', this,
                        [this, example] { m_controls.edit([&](ExportJob &j) { j.rename = example; }); });
    }
    examples->setMenu(menu);
    auto *variables = new VariablesMenu([this](const QString &token) { m_controls.edit([&](ExportJob &j) { j.rename += token; }); });
    QWidget *customRow = ExportRows::row(QStringLiteral("Custom name"), {custom, examples, variables});
    m_controls.showWhen(customRow, [](const ExportJob &j) { return j.renameOn; });

    ExportDialogModel &model = m_controls.model();
    QLabel *example = m_controls.text(QStringLiteral("Example"), [&model](const ExportJob &) { return model.exampleName(); });
    example->setFont(monospaced());
    example->setWordWrap(false);
    return ExportRows::stack({ExportRows::row(QStringLiteral("Name the files"), {naming}), customRow,
                  ExportRows::row(QStringLiteral("Example"), {example})});
}

QWidget *ExportPhotoSections::fileRows()
{
    QWidget *format = m_controls.segmented(
        QStringLiteral("Image format"), textsOf(ExportSettings::Format::WebP, [](ExportSettings::Format f) { return ExportSettings::text(f); }),
        220, [](const ExportJob &j) { return int(j.settings.format); },
        [](ExportJob &j, int i) { j.settings.format = ExportSettings::Format(i); });
    QWidget *quality = m_controls.slider(
        QStringLiteral("Quality"), 220, 0.3, 1.0, 70, [](const ExportJob &j) { return j.settings.quality; },
        [](ExportJob &j, double q) { j.settings.quality = q; });
    QLabel *readout = m_controls.text(QStringLiteral("Quality value"), [](const ExportJob &j) { return ExportTexts::qualityReadout(j.settings.quality); });
    readout->setFixedWidth(110);
    QWidget *qualityRow = ExportRows::row(QStringLiteral("Quality"), {quality, readout});

    QCheckBox *limit = m_controls.checkBox(
        QStringLiteral("Limit file size to"), [](const ExportJob &j) { return j.settings.limitMB.has_value(); },
        [](ExportJob &j, bool on) { j.settings.limitMB = on ? std::optional<double>(j.settings.limitMB.value_or(2.0)) : std::nullopt; });
    QLineEdit *megabytes = m_controls.decimal(
        QStringLiteral("Size limit in MB"), 55, [](const ExportJob &j) { return j.settings.limitMB.value_or(2.0); },
        [](ExportJob &j, double mb) { j.settings.limitMB = mb; });
    m_controls.onChange([megabytes](const ExportJob &j) { megabytes->setEnabled(j.settings.limitMB.has_value()); });
    QWidget *limitRow = ExportRows::row(QString(), {limit, megabytes, ExportRows::plain(QStringLiteral("MB"))});
    for (QWidget *row : {qualityRow, limitRow})
        m_controls.showWhen(row, [](const ExportJob &j) { return j.settings.format != ExportSettings::Format::Tiff; });

    QComboBox *space = m_controls.popUp(
        QStringLiteral("Colour space"),
        textsOf(ExportSettings::ColorSpace::Original, [](ExportSettings::ColorSpace c) { return ExportSettings::text(c); }),
        [](const ExportJob &j) { return int(j.settings.colorSpace); },
        [](ExportJob &j, int i) { j.settings.colorSpace = ExportSettings::ColorSpace(i); });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Image format"), {format}), qualityRow, limitRow,
                  ExportRows::row(QStringLiteral("Colour space"), {space})});
}

QWidget *ExportPhotoSections::sizingRows()
{
    QComboBox *rule = m_controls.popUp(
        QStringLiteral("Size"), textsOf(ExportSettings::Scaling::Social, [](ExportSettings::Scaling s) { return ExportSettings::label(s); }),
        [](const ExportJob &j) { return int(j.settings.scaling); },
        [](ExportJob &j, int i) { j.settings.scaling = ExportSettings::Scaling(i); });
    QLabel *socialNote = ExportRows::note(QStringLiteral("You'll check each photo's crop before it's exported. Your own crops aren't "
                                                         "changed. Change these sizes in Settings › Social Sizes."));
    m_controls.showWhen(socialNote, [](const ExportJob &j) { return j.settings.scaling == ExportSettings::Scaling::Social; });
    QCheckBox *dontEnlarge = m_controls.checkBox(
        QStringLiteral("Don't enlarge smaller photos"), [](const ExportJob &j) { return j.settings.dontEnlarge; },
        [](ExportJob &j, bool on) { j.settings.dontEnlarge = on; });
    QWidget *enlargeRow = ExportRows::row(QString(), {dontEnlarge});
    m_controls.showWhen(enlargeRow, [](const ExportJob &j) { return j.settings.scaling != ExportSettings::Scaling::None; });
    QLineEdit *resolution = m_controls.decimal(
        QStringLiteral("Resolution"), 70, [](const ExportJob &j) { return j.settings.resolution; },
        [](ExportJob &j, double ppi) { j.settings.resolution = ppi; });
    QLabel *printOnly = FormLabels::secondary(FormLabels::caption(QStringLiteral("(only matters for print)"), nullptr));
    printOnly->setText(QStringLiteral("(only matters for print)"));
    QCheckBox *crops = m_controls.checkBox(
        QStringLiteral("Apply crops"), [](const ExportJob &j) { return j.settings.applyCrop; },
        [](ExportJob &j, bool on) { j.settings.applyCrop = on; });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Size"), {rule, sizeFields()}), socialNote, enlargeRow,
                  ExportRows::row(QStringLiteral("Resolution"), {resolution, ExportRows::plain(QStringLiteral("pixels per inch")), printOnly}),
                  ExportRows::row(QString(), {crops})});
}

QWidget *ExportPhotoSections::sizeFields()
{
    using Scaling = ExportSettings::Scaling;
    const auto only = [this](QWidget *widget, Scaling scaling) {
        m_controls.showWhen(widget, [scaling](const ExportJob &j) { return j.settings.scaling == scaling; });
        return widget;
    };
    const auto whole = [this](const QString &name, qint64 ExportSettings::*field) {
        return m_controls.wholeNumber(
            name, 70, [field](const ExportJob &j) { return j.settings.*field; }, [field](ExportJob &j, qint64 v) { j.settings.*field = v; });
    };
    const auto fraction = [this](const QString &name, double ExportSettings::*field) {
        return m_controls.decimal(
            name, 70, [field](const ExportJob &j) { return j.settings.*field; }, [field](ExportJob &j, double v) { j.settings.*field = v; });
    };
    const auto group = [](const QList<QWidget *> &widgets) {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        for (QWidget *widget : widgets)
            line->addWidget(widget);
        return box;
    };
    const auto pixels = [] { return ExportRows::plain(QStringLiteral("pixels")); };

    QStringList names, labels;
    for (const SocialSize &size : SocialSize::saved()) {
        names.append(size.name);
        labels.append(size.label());
    }
    QComboBox *social = m_controls.popUp(
        QStringLiteral("Social size"), labels,
        [names](const ExportJob &j) { return j.settings.social ? int(names.indexOf(j.settings.social->name)) : -1; },
        [names](ExportJob &j, int i) { j.settings.social = SocialSize::current(names.value(i)); });

    return group({only(group({whole(QStringLiteral("Long edge"), &ExportSettings::fitBox), pixels()}), Scaling::Fit),
                  only(group({whole(QStringLiteral("Short edge"), &ExportSettings::shortEdge), pixels()}), Scaling::ShortEdge),
                  only(group({whole(QStringLiteral("Width"), &ExportSettings::customWidth), ExportRows::plain(QStringLiteral("×")),
                              whole(QStringLiteral("Height"), &ExportSettings::customHeight), pixels()}),
                       Scaling::Custom),
                  only(group({fraction(QStringLiteral("Megapixels"), &ExportSettings::megapixels),
                              ExportRows::plain(QStringLiteral("megapixels"))}),
                       Scaling::Megapixels),
                  only(group({fraction(QStringLiteral("Percentage"), &ExportSettings::percent), ExportRows::plain(QStringLiteral("%"))}),
                       Scaling::Percent),
                  only(social, Scaling::Social)});
}

QWidget *ExportPhotoSections::sharpeningRows()
{
    QStringList media{QStringLiteral("No sharpening")};
    media += textsOf(Sharpening::Media::Glossy, [](Sharpening::Media m) { return ExportSettings::text(m); });
    QComboBox *forWhat = m_controls.popUp(
        QStringLiteral("Sharpen for"), media,
        [](const ExportJob &j) { return j.settings.sharpening ? int(j.settings.sharpening->media) + 1 : 0; },
        [](ExportJob &j, int i) {
            if (i == 0) {
                j.settings.sharpening.reset();
                return;
            }
            const Sharpening::Amount amount = j.settings.sharpening ? j.settings.sharpening->amount : Sharpening::Amount::Standard;
            j.settings.sharpening = Sharpening{Sharpening::Media(i - 1), amount};
        });
    QWidget *amount = m_controls.segmented(
        QStringLiteral("Amount"), textsOf(Sharpening::Amount::High, [](Sharpening::Amount a) { return ExportSettings::text(a); }), 240,
        [](const ExportJob &j) { return int(j.settings.sharpening ? j.settings.sharpening->amount : Sharpening::Amount::Standard); },
        [](ExportJob &j, int i) {
            if (j.settings.sharpening)
                j.settings.sharpening->amount = Sharpening::Amount(i);
        });
    QWidget *amountRow = ExportRows::row(QStringLiteral("Amount"), {amount});
    m_controls.showWhen(amountRow, [](const ExportJob &j) { return j.settings.sharpening.has_value(); });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Sharpen for"), {forWhat}), amountRow});
}

QWidget *ExportPhotoSections::metadataRows()
{
    QComboBox *include = m_controls.popUp(
        QStringLiteral("Include"), textsOf(ExportSettings::MetadataSet::None, [](ExportSettings::MetadataSet m) { return ExportSettings::text(m); }),
        [](const ExportJob &j) { return int(j.settings.metadata); },
        [](ExportJob &j, int i) { j.settings.metadata = ExportSettings::MetadataSet(i); });
    QCheckBox *location = m_controls.checkBox(
        QStringLiteral("Remove location (GPS, city, country)"), [](const ExportJob &j) { return j.settings.removeLocation; },
        [](ExportJob &j, bool on) { j.settings.removeLocation = on; });
    QCheckBox *applyTemplate = m_controls.checkBox(
        QStringLiteral("Apply the Metadata Template"), [](const ExportJob &j) { return j.applyTemplate; },
        [](ExportJob &j, bool on) { j.applyTemplate = on; });
    QPushButton *editTemplate = FormLabels::button(QStringLiteral("Edit Template…"), nullptr);
    editTemplate->setFlat(true);
    editTemplate->setEnabled(bool(IngestModel::openTemplate));
    if (!IngestModel::openTemplate)
        editTemplate->setToolTip(QStringLiteral("The metadata template window isn't open to this window here."));
    connect(editTemplate, &QPushButton::clicked, this, [] {
        if (IngestModel::openTemplate)
            IngestModel::openTemplate(false);
    });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Include"), {include}), ExportRows::row(QString(), {location}), new ContentCredentialsRows(m_controls),
                  ExportRows::row(QString(), {applyTemplate, editTemplate})});
}

QWidget *ExportPhotoSections::watermarkRows(QWidget *preview)
{
    QCheckBox *on = m_controls.checkBox(
        QStringLiteral("Watermark the photos"), [](const ExportJob &j) { return j.watermarkOn; },
        [](ExportJob &j, bool on) { j.watermarkOn = on; });
    m_watermarkFields = new WatermarkFields(m_controls);
    for (QWidget *shown : {static_cast<QWidget *>(m_watermarkFields), preview})
        m_controls.showWhen(shown, [](const ExportJob &j) { return j.watermarkOn; });
    return ExportRows::stack({on, m_watermarkFields, preview});
}

QWidget *ExportPhotoSections::rawRows()
{
    QComboBox *source = m_controls.popUp(
        QStringLiteral("Make RAW photos from"),
        {QStringLiteral("The camera's built-in JPEG (fast)"), QStringLiteral("The RAW data (slower, full quality)")},
        [](const ExportJob &j) { return int(j.settings.rawSource); },
        [](ExportJob &j, int i) { j.settings.rawSource = ExportSettings::RawSource(i); });
    QCheckBox *pairs = m_controls.checkBox(
        QStringLiteral("RAW + JPEG pairs: use the JPEG"), [](const ExportJob &j) { return j.settings.preferJPEGOfPair; },
        [](ExportJob &j, bool on) { j.settings.preferJPEGOfPair = on; });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Make RAW photos from"), {source}), ExportRows::row(QString(), {pairs})});
}

QWidget *ExportPhotoSections::afterRows()
{
    QComboBox *then = m_controls.popUp(
        QStringLiteral("Then"), textsOf(ExportJob::After::Sheet, [](ExportJob::After a) { return ExportJob::label(a); }),
        [](const ExportJob &j) { return int(j.after); }, [](ExportJob &j, int i) { j.after = ExportJob::After(i); });
    return ExportRows::stack({ExportRows::row(QStringLiteral("Then"), {then})});
}
