#include "Korvelo/ExportWindow/WatermarkFields.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/Common/Controls/VariablesMenu.h"
#include "Korvelo/ExportWindow/ExportRows.h"
#include "Korvelo/ExportWindow/JobControls.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *line(const QList<QWidget *> &widgets)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

std::optional<QString> logoFromDialog(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Choose a Logo"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setMimeTypeFilters({QStringLiteral("image/png"), QStringLiteral("image/tiff"), QStringLiteral("image/jpeg")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

WatermarkFields::WatermarkFields(JobControls &controls, QWidget *parent)
    : QWidget(parent)
    , chooseLogo(logoFromDialog)
{
    setAccessibleName(QStringLiteral("Watermark"));
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, tinted.color(QPalette::Window).lighter(115));
    setPalette(tinted);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addWidget(textRow(controls));
    column->addWidget(styleRow(controls));
    column->addWidget(logoRow(controls));
    column->addWidget(logoSizeRow(controls));
    column->addWidget(placeRow(controls));
}

QWidget *WatermarkFields::textRow(JobControls &controls)
{
    QLineEdit *text = controls.textField(
        QStringLiteral("Watermark text"), QStringLiteral("© {year4} Your Name"),
        [](const ExportJob &j) { return j.watermark.text; }, [](ExportJob &j, const QString &t) { j.watermark.text = t; });
    auto *variables = new VariablesMenu([&controls](const QString &token) { controls.edit([&](ExportJob &j) { j.watermark.text += token; }); });
    return line({ExportRows::plain(QStringLiteral("Text")), text, variables});
}

QWidget *WatermarkFields::styleRow(JobControls &controls)
{
    QWidget *size = controls.slider(
        QStringLiteral("Text size"), 120, 1, 12, 1100, [](const ExportJob &j) { return j.watermark.textSize; },
        [](ExportJob &j, double v) { j.watermark.textSize = v; });
    QWidget *opacity = controls.slider(
        QStringLiteral("Text opacity"), 120, 0.1, 1.0, 900, [](const ExportJob &j) { return j.watermark.textOpacity; },
        [](ExportJob &j, double v) { j.watermark.textOpacity = v; });
    QComboBox *colour = controls.popUp(
        QStringLiteral("Text colour"), {QStringLiteral("White"), QStringLiteral("Black")},
        [](const ExportJob &j) { return j.watermark.textWhite ? 0 : 1; }, [](ExportJob &j, int i) { j.watermark.textWhite = i == 0; });
    colour->setFixedWidth(90);
    return line({ExportRows::plain(QStringLiteral("Size")), size, ExportRows::plain(QStringLiteral("Opacity")), opacity, colour});
}

QWidget *WatermarkFields::logoRow(JobControls &controls)
{
    QLabel *name = controls.text(QStringLiteral("Logo file"), [](const ExportJob &j) {
        return j.watermark.logoPath ? QFileInfo(*j.watermark.logoPath).fileName() : QStringLiteral("none");
    });
    FormLabels::secondary(name);
    name->setWordWrap(false);
    QPushButton *choose = FormLabels::button(QStringLiteral("Choose…"), nullptr);
    choose->setAccessibleName(QStringLiteral("Choose a logo"));
    connect(choose, &QPushButton::clicked, this, [this, &controls] {
        if (const std::optional<QString> chosen = chooseLogo(window()))
            controls.edit([&](ExportJob &j) { j.watermark.logoPath = *chosen; });
    });
    QPushButton *remove = FormLabels::button(QStringLiteral("Remove"), nullptr);
    remove->setAccessibleName(QStringLiteral("Remove the logo"));
    remove->setFlat(true);
    connect(remove, &QPushButton::clicked, this, [&controls] { controls.edit([](ExportJob &j) { j.watermark.logoPath.reset(); }); });
    controls.showWhen(remove, [](const ExportJob &j) { return j.watermark.logoPath.has_value(); });
    return line({ExportRows::plain(QStringLiteral("Logo")), name, choose, remove});
}

QWidget *WatermarkFields::logoSizeRow(JobControls &controls)
{
    QWidget *size = controls.slider(
        QStringLiteral("Logo size"), 140, 3, 50, 470, [](const ExportJob &j) { return j.watermark.logoSize; },
        [](ExportJob &j, double v) { j.watermark.logoSize = v; });
    QWidget *opacity = controls.slider(
        QStringLiteral("Logo opacity"), 120, 0.1, 1.0, 900, [](const ExportJob &j) { return j.watermark.logoOpacity; },
        [](ExportJob &j, double v) { j.watermark.logoOpacity = v; });
    QWidget *row = line({ExportRows::plain(QStringLiteral("Logo size")), size, ExportRows::plain(QStringLiteral("Opacity")), opacity});
    controls.showWhen(row, [](const ExportJob &j) { return j.watermark.logoPath.has_value(); });
    return row;
}

QWidget *WatermarkFields::placeRow(JobControls &controls)
{
    QStringList places;
    for (int i = 0; i <= int(Watermark::Position::BottomRight); ++i)
        places.append(Watermark::label(Watermark::Position(i)));
    QComboBox *position = controls.popUp(
        QStringLiteral("Position"), places, [](const ExportJob &j) { return int(j.watermark.position); },
        [](ExportJob &j, int i) { j.watermark.position = Watermark::Position(i); });
    position->setFixedWidth(240 - 70);
    QWidget *margin = controls.slider(
        QStringLiteral("Margin"), 120, 0, 10, 1000, [](const ExportJob &j) { return j.watermark.margin; },
        [](ExportJob &j, double v) { j.watermark.margin = v; });
    return line({ExportRows::plain(QStringLiteral("Position")), position, ExportRows::plain(QStringLiteral("Margin")), margin});
}
