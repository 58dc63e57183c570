#pragma once

#include "Korvelo/ExportWindow/RenameModel.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The Rename Photos sheet: the template, the Sequence switch and its start, and every
// photo's present and new name before anything is renamed. Rename stores the settings,
// ends the sheet and hands the new stems on; Cancel only ends the sheet.
//
// Thread: main thread only.
class RenameView : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;
    using Rename = std::function<void(const QStringList &stems)>;

    RenameView(RenameModel model, Close close, Rename rename, QWidget *parent = nullptr);

    RenameModel &model() { return m_model; }
    // The list's rows as shown.
    QStringList rows() const;

private:
    void refresh();
    void confirm();

    RenameModel m_model;
    Close m_close;
    Rename m_rename;
    QLineEdit *m_template;
    QCheckBox *m_sequence;
    QLineEdit *m_start;
    QLabel *m_notANumber;
    QLabel *m_count;
    QListWidget *m_list;
    QPushButton *m_confirm;
};
