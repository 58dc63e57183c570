#include "Korvelo/ExportWindow/JobControls.h"

#include "Korvelo/Common/Controls/FormLabels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A number field keeps what is being typed ("12," on the way to "12,5") while it still
// means the job's value.
template<typename Value>
void showNumber(QLineEdit *field, Value value, const std::function<std::optional<Value>(const QString &)> &parse,
                const QString &text)
{
    if (field->hasFocus() && parse(field->text()) == value)
        return;
    if (field->text() != text)
        field->setText(text);
}

std::optional<qint64> wholeNumberIn(const QString &text)
{
    bool ok = false;
    const qint64 value = QLocale().toLongLong(text, &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> decimalIn(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

JobControls::JobControls(ExportDialogModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    connect(&m_model, &ExportDialogModel::changed, this, &JobControls::refresh);
}

void JobControls::edit(const std::function<void(ExportJob &)> &change)
{
    ExportJob job = m_model.job();
    change(job);
    m_model.setJob(job);
}

void JobControls::onChange(std::function<void(const ExportJob &)> update)
{
    m_updates.append(std::move(update));
}

void JobControls::showWhen(QWidget *widget, Condition condition)
{
    onChange([widget, condition = std::move(condition)](const ExportJob &job) { widget->setVisible(condition(job)); });
}

void JobControls::refresh()
{
    std::vector<QSignalBlocker> blocked;
    blocked.reserve(size_t(m_controls.size()));
    for (QWidget *control : std::as_const(m_controls))
        blocked.emplace_back(control);
    for (const auto &update : std::as_const(m_updates))
        update(job());
}

QCheckBox *JobControls::checkBox(const QString &title, Read<bool> read, Write<bool> write)
{
    auto *box = FormLabels::named(new QCheckBox(title), title);
    m_controls.append(box);
    connect(box, &QCheckBox::toggled, this, [this, write = std::move(write)](bool on) { edit([&](ExportJob &j) { write(j, on); }); });
    onChange([box, read = std::move(read)](const ExportJob &j) { box->setChecked(read(j)); });
    return box;
}

QComboBox *JobControls::popUp(const QString &name, const QStringList &items, Read<int> read, Write<int> write)
{
    auto *box = FormLabels::named(new QComboBox, name);
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_controls.append(box);
    // On the state, not on activated: a screen reader or the arrow keys change it too.
    connect(box, &QComboBox::currentIndexChanged, this, [this, write = std::move(write)](int index) { edit([&](ExportJob &j) { write(j, index); }); });
    onChange([box, read = std::move(read)](const ExportJob &j) { box->setCurrentIndex(read(j)); });
    return box;
}

QWidget *JobControls::segmented(const QString &name, const QStringList &items, int width, Read<int> read, Write<int> write)
{
    auto *strip = FormLabels::named(new QWidget, name);
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto *group = new QButtonGroup(strip);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = FormLabels::named(new QToolButton, items.at(i));
        button->setText(items.at(i));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button, i);
        line->addWidget(button);
        m_controls.append(button);
    }
    if (width > 0)
        strip->setFixedWidth(width);
    connect(group, &QButtonGroup::idToggled, this, [this, write = std::move(write)](int index, bool checked) {
        if (checked)
            edit([&](ExportJob &j) { write(j, index); });
    });
    onChange([group, read = std::move(read)](const ExportJob &j) {
        // The group speaks for its buttons, whose own blockers leave it talking.
        const QSignalBlocker quiet(group);
        if (QAbstractButton *button = group->button(read(j)))
            button->setChecked(true);
    });
    return strip;
}

QLineEdit *JobControls::textField(const QString &name, const QString &placeholder, Read<QString> read, Write<QString> write)
{
    auto *field = FormLabels::named(new QLineEdit, name);
    field->setPlaceholderText(placeholder);
    m_controls.append(field);
    connect(field, &QLineEdit::textEdited, this, [this, write = std::move(write)](const QString &text) { edit([&](ExportJob &j) { write(j, text); }); });
    onChange([field, read = std::move(read)](const ExportJob &j) {
        if (const QString text = read(j); field->text() != text)
            field->setText(text);
    });
    return field;
}

QLineEdit *JobControls::wholeNumber(const QString &name, int width, Read<qint64> read, Write<qint64> write)
{
    auto *field = FormLabels::named(new QLineEdit, name);
    field->setValidator(new QIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), field));
    field->setFixedWidth(width);
    m_controls.append(field);
    connect(field, &QLineEdit::textEdited, this, [this, write = std::move(write)](const QString &text) {
        if (const std::optional<qint64> value = wholeNumberIn(text))
            edit([&](ExportJob &j) { write(j, *value); });
    });
    onChange([field, read = std::move(read)](const ExportJob &j) {
        const qint64 value = read(j);
        showNumber<qint64>(field, value, wholeNumberIn, QLocale().toString(value));
    });
    return field;
}

QLineEdit *JobControls::decimal(const QString &name, int width, Read<double> read, Write<double> write)
{
    auto *field = FormLabels::named(new QLineEdit, name);
    auto *validator = new QDoubleValidator(field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    field->setValidator(validator);
    field->setFixedWidth(width);
    m_controls.append(field);
    connect(field, &QLineEdit::textEdited, this, [this, write = std::move(write)](const QString &text) {
        if (const std::optional<double> value = decimalIn(text))
            edit([&](ExportJob &j) { write(j, *value); });
    });
    onChange([field, read = std::move(read)](const ExportJob &j) {
        const double value = read(j);
        showNumber<double>(field, value, decimalIn, QLocale().toString(value, 'g', QLocale::FloatingPointShortest));
    });
    return field;
}

QSlider *JobControls::slider(const QString &name, int width, double lowest, double highest, int steps, Read<double> read,
                             Write<double> write)
{
    auto *slider = FormLabels::named(new QSlider(Qt::Horizontal), name);
    slider->setRange(0, steps);
    slider->setFixedWidth(width);
    m_controls.append(slider);
    const double step = (highest - lowest) / steps;
    connect(slider, &QSlider::valueChanged, this, [this, lowest, step, write = std::move(write)](int position) {
        edit([&](ExportJob &j) { write(j, lowest + position * step); });
    });
    onChange([slider, lowest, step, read = std::move(read)](const ExportJob &j) {
        slider->setValue(int(std::lround((read(j) - lowest) / step)));
    });
    return slider;
}

QLabel *JobControls::text(const QString &name, Read<QString> read)
{
    auto *label = FormLabels::label(name, nullptr);
    onChange([label, read = std::move(read)](const ExportJob &j) { label->setText(read(j)); });
    return label;
}
