/*
 * Builds the preview boxes and the settings pages for the web gallery and the spreadsheet. Each
 * control is given a pair of functions, one reading its value from an ExportJob and one writing it
 * back, so the pages hold no copy of the settings. The preview builders only create empty wells
 * and labels and append them to the view's lists; refresh() fills them from the model. They
 * therefore have to run before the constructor's first refresh, and the widgets must live as long
 * as the lists that point to them.
 */
#include "Korvelo/ExportWindow/ExportDialogView.h"

#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/ExportWindow/ExportRows.h"
#include "Korvelo/ExportWindow/JobControls.h"
#include "Korvelo/ExportWindow/PreviewWell.h"
#include "Korvelo/ExportWindow/WatermarkFields.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The first photo's preview with its size line and naming example.
QWidget *ExportDialogView::previewBox()
{
    // Called once for the photo page and once for the gallery page. Each call makes new widgets,
    // since a widget can have only one parent, and adds them to the lists.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *well = new PreviewWell;
    well->setFixedSize(240, 160);
    m_wells.append(well);
    row->addWidget(well, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(6);
    QLabel *title = FormLabels::label(QStringLiteral("First photo as it will be exported"), box);
    // The heading never changes, so its accessible name doubles as its text. The two labels below
    // it get only a name here, and their text comes with each refresh.
    title->setText(title->accessibleName());
    QFont medium = title->font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    QLabel *text = FormLabels::secondary(FormLabels::label(QStringLiteral("Preview size"), box));
    m_previewTexts.append(text);
    QLabel *example = FormLabels::secondary(FormLabels::caption(QStringLiteral("Example name"), box));
    example->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_exampleNames.append(example);
    words->addWidget(title);
    words->addWidget(text);
    words->addWidget(example);
    words->addStretch(1);
    row->addLayout(words, 1);
    return box;
}

// The larger preview shown while a watermark is edited.
QWidget *ExportDialogView::watermarkPreview()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *well = new PreviewWell;
    // Unlike the fixed well in previewBox(), this one may grow with the room it gets, from 240 by
    // 160 up to 520 by 320.
    well->setMinimumSize(240, 160);
    well->setMaximumSize(520, 320);
    m_wells.append(well);
    // Chosen once, when the page is built, which is enough because the model offers no way to
    // change its photos afterwards. One photo gets the first wording; two or more get the one that
    // mentions the others.
    const QString caption = m_model->photos().size() < 2
                                ? QStringLiteral("The watermark as it will be on this photo.")
                                : QStringLiteral("The watermark on the first photo. The others get it in the same place, at the same "
                                                 "size for their shape.");
    QLabel *words = FormLabels::secondary(FormLabels::caption(caption, box));
    words->setText(caption);
    column->addWidget(well);
    column->addWidget(words);
    return box;
}

QWidget *ExportDialogView::gallerySections()
{
    JobControls &controls = *m_controls;
    // Makes a text row for whichever job field the member pointer names, so the title and the
    // caption share one builder. The pointer is captured by value because the functions outlive
    // this call; controls refers to the object owned by the view, not to a local.
    const auto templated = [&controls](const QString &name, QString ExportJob::*field) {
        QLineEdit *text = controls.textField(
            name, QString(), [field](const ExportJob &j) { return j.*field; }, [field](ExportJob &j, const QString &t) { j.*field = t; });
        // A chosen variable is added at the end of the field, wherever the cursor is: "Shoot" and
        // the token "{x}" give "Shoot{x}". The change goes through controls.edit() and not
        // straight into the text box, so the job is what changes.
        auto *variables = new VariablesMenu([&controls, field](const QString &token) { controls.edit([&](ExportJob &j) { j.*field += token; }); });
        return ExportRows::row(name, {text, variables});
    };
    QLineEdit *longEdge = controls.wholeNumber(
        QStringLiteral("Large pictures"), 70, [](const ExportJob &j) { return j.galleryLongEdge; },
        [](ExportJob &j, qint64 v) { j.galleryLongEdge = v; });
    QCheckBox *watermarked = controls.checkBox(
        QStringLiteral("Watermark the pictures"), [](const ExportJob &j) { return j.galleryWatermark; },
        [](ExportJob &j, bool on) { j.galleryWatermark = on; });
    auto *fields = new WatermarkFields(controls);
    // A second watermark preview, apart from the one given to the photo sections, with its own
    // well in m_wells.
    QWidget *preview = watermarkPreview();
    // The cast gives both list entries the same type, without which the loop's list would not
    // compile. Fields and preview follow the same checkbox, so they appear and disappear together.
    for (QWidget *shown : {static_cast<QWidget *>(fields), preview})
        controls.showWhen(shown, [](const ExportJob &j) { return j.galleryWatermark; });
    QLabel *note = ExportRows::note(QStringLiteral("Makes a folder with an index.html page you can open in a browser or upload."), false);
    QWidget *content = ExportRows::stack({templated(QStringLiteral("Title"), &ExportJob::galleryTitle),
                                          templated(QStringLiteral("Caption under each"), &ExportJob::galleryCaption),
                                          ExportRows::row(QStringLiteral("Large pictures"),
                                                          {longEdge, ExportRows::plain(QStringLiteral("pixels, long edge"))}),
                                          ExportRows::row(QString(), {watermarked}), fields, preview, note});
    ExportDialogModel &model = *m_model;
    // The function reads the title from the model whenever it is called, so it gives the current
    // title and not the one from when the page was built.
    return ExportRows::section(controls, QStringLiteral("Web Gallery"), [&model] { return model.job().galleryTitle; }, content);
}

QWidget *ExportDialogView::textSection()
{
    JobControls &controls = *m_controls;
    QLineEdit *header = controls.textField(
        QStringLiteral("First row"), QString(), [](const ExportJob &j) { return j.csvHeader; },
        [](ExportJob &j, const QString &t) { j.csvHeader = t; });
    QLineEdit *line = controls.textField(
        QStringLiteral("A row for each photo"), QString(), [](const ExportJob &j) { return j.csvLine; },
        [](ExportJob &j, const QString &t) { j.csvLine = t; });
    // The menu belongs to the row for each photo only: tokens are appended to csvLine, and the
    // first row has no menu of its own.
    auto *variables = new VariablesMenu([&controls](const QString &token) { controls.edit([&](ExportJob &j) { j.csvLine += token; }); });
    QLabel *note = ExportRows::note(
        QStringLiteral("Commas make a CSV for Excel or Numbers (quoted where needed); use {tab} for a tab-separated file."), false);
    QWidget *content = ExportRows::stack({ExportRows::row(QStringLiteral("First row"), {header}),
                                          ExportRows::row(QStringLiteral("A row for each photo"), {line, variables}), note});
    ExportDialogModel &model = *m_model;
    // As with the gallery, the function looks up the current line at each call instead of keeping
    // a copy.
    return ExportRows::section(controls, QStringLiteral("Spreadsheet"), [&model] { return model.job().csvLine; }, content);
}
