#pragma once

#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"

#include <QWidget>

#include <functional>


// The Print sheet: contact sheet or proofs, the grid, the caption, header and footer
// templates and the crop switch, edited on a copy of the settings. Cancel stores nothing;
// "Print…" stores the settings, ends the sheet and then prints.
//
// Thread: main thread only.
class PrintSettingsView : public QWidget
{
    Q_OBJECT

public:
    using Close = std::function<void()>;
    using Go = std::function<void(const PrintSettings &settings)>;

    PrintSettingsView(const PrintSettings &settings, qsizetype count, Close close, Go go, QWidget *parent = nullptr);

    const PrintSettings &settings() const { return m_settings; }

private:
    void confirm();

    PrintSettings m_settings;
    Close m_close;
    Go m_go;
    QWidget *m_steppers;
};
