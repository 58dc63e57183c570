#pragma once

#include "Korvelo/Selects/LiveRequests/LiveRequestModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The live request sheet: the request's name or the last request, the preset, the export
// choice and a note saying where the photos will turn up. Send ends the sheet before it
// hands over, so the run starts with the sheet gone.
//
// Thread: main thread only.
class LiveRequestView : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    LiveRequestView(std::shared_ptr<LiveRequestModel> model, Action close, Action send, QWidget *parent = nullptr);

    LiveRequestModel &model() { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addRequestChoice(class QVBoxLayout *column);
    void addPresetRow(QVBoxLayout *column);
    void addButtons(QVBoxLayout *column);
    void refresh();

    std::shared_ptr<LiveRequestModel> m_model;
    Action m_close;
    Action m_send;
    QLineEdit *m_name;
    QComboBox *m_preset;
    QLabel *m_note;
};
