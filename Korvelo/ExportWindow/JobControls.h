#pragma once

#include "Korvelo/ExportWindow/ExportDialogModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// The Export window's controls, each bound to one value of the model's job: a change made
// by the user goes through the model's job (so the preset's tick clears and a preview
// follows), and every change of the model puts the job's values back into the controls
// and shows or hides the rows whose condition changed. No control keeps a value of its
// own, so a preset applied or a field filled in by the model shows at once.
//
// Main thread only.
class JobControls : public QObject
{
    Q_OBJECT

public:
    template<typename Value>
    using Read = std::function<Value(const ExportJob &)>;
    template<typename Value>
    using Write = std::function<void(ExportJob &, Value)>;
    using Condition = std::function<bool(const ExportJob &)>;

    explicit JobControls(ExportDialogModel &model, QObject *parent = nullptr);

    ExportDialogModel &model() const { return m_model; }
    const ExportJob &job() const { return m_model.job(); }
    // A copy of the job, changed, handed back to the model.
    void edit(const std::function<void(ExportJob &)> &change);

    // Runs on every change of the model, with the controls' own signals held back, and on
    // the first refresh, which the window asks for once every control has its place (a
    // widget shown before it has a parent would open a window of its own).
    void onChange(std::function<void(const ExportJob &)> update);
    // The widget is shown only while the condition holds.
    void showWhen(QWidget *widget, Condition condition);
    void refresh();

    QCheckBox *checkBox(const QString &title, Read<bool> read, Write<bool> write);
    // A pop-up of `items`; the job's value as an index into them.
    QComboBox *popUp(const QString &name, const QStringList &items, Read<int> read, Write<int> write);
    // Checkable buttons side by side, one of them down.
    QWidget *segmented(const QString &name, const QStringList &items, int width, Read<int> read, Write<int> write);
    QLineEdit *textField(const QString &name, const QString &placeholder, Read<QString> read, Write<QString> write);
    // Numbers in the user's locale; text that isn't a number never reaches the job.
    QLineEdit *wholeNumber(const QString &name, int width, Read<qint64> read, Write<qint64> write);
    QLineEdit *decimal(const QString &name, int width, Read<double> read, Write<double> write);
    // From `lowest` to `highest` in `steps` equal steps.
    QSlider *slider(const QString &name, int width, double lowest, double highest, int steps, Read<double> read,
                    Write<double> write);
    // A text the job decides.
    QLabel *text(const QString &name, Read<QString> read);

private:
    ExportDialogModel &m_model;
    QList<std::function<void(const ExportJob &)>> m_updates;
    QList<QWidget *> m_controls;
};
