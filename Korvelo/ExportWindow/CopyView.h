#pragma once

#include "Korvelo/ExportWindow/CopyModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Copy/Move Photos sheet. Confirming stores the choices first, so they are kept even
// when the folder question that may follow is cancelled (the sheet then stays open); it
// then ends the sheet and hands the model and the picked folder to `run`.
//
// Thread: main thread only.
class CopyView : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;
    using Run = std::function<void(std::shared_ptr<CopyModel> model, const std::optional<QString> &picked)>;

    CopyView(std::shared_ptr<CopyModel> model, Close close, Run run, QWidget *parent = nullptr);

    CopyModel &model() { return *m_model; }

    // Asks for a folder with the message; none when cancelled. The folder panel unless
    // replaced (tests).
    std::function<std::optional<QString>(const QString &message)> chooseFolder;

private:
    void refresh();
    void chooseDestinationFolder();
    void confirm();
    void addRenameRow(class QVBoxLayout *column);
    void addDestinationRows(class QVBoxLayout *column);

    std::shared_ptr<CopyModel> m_model;
    Close m_close;
    Run m_run;
    QLineEdit *m_renameTemplate;
    QCheckBox *m_renameOn;
    QButtonGroup *m_destinations;
    QLineEdit *m_subfolder;
    QLabel *m_folder;
    QLineEdit *m_folderSub;
    QPushButton *m_confirm;
};
