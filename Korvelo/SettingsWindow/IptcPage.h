#pragma once

#include "Korvelo/Common/Windows/Alert.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CodeReplacementsView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The IPTC/XMP page: the colour class written as the XMP label, captions in camera-signed
// photos (only after the user agreed to break their Content Credentials), the typing help
// of the metadata fields, and the code replacements with their panel embedded. Every
// control stores its setting at once; the page keeps no state of its own.
//
// Main thread only.
class IptcPage : public QWidget
{
    Q_OBJECT

public:
    using RunAlert = std::function<int(const Alert &alert)>;
    using SendCommand = std::function<void(const QString &command)>;

    IptcPage(RunAlert runAlert, SendCommand sendCommand, QWidget *parent = nullptr);

    // The question asked before captions may go into camera-signed photos; its first
    // button allows them.
    static Alert captionSignedAlert();
    // An item of the code-character pop-up: "#   (#h23#)".
    static QString delimiterItem(const QString &delimiter);

    // Asks for a plain-text word list; a modal file dialog unless replaced (tests).
    std::function<std::optional<QString>()> chooseWordList = askWordList;
    static std::optional<QString> askWordList();

    QCheckBox *captionSignedToggle() const { return m_captionSigned; }
    QLabel *captionSignedNote() const { return m_captionNote; }
    QSpinBox *lettersStepper() const { return m_letters; }
    QLabel *wordListName() const { return m_wordListName; }
    QPushButton *removeWordListButton() const { return m_removeWordList; }
    QComboBox *codeCharacterPicker() const { return m_codeCharacter; }
    CodeReplacementsView *codesView() const { return m_codes; }

private:
    QWidget *signedPhotos();
    QWidget *typingHelp();
    QWidget *codeReplacements();
    QWidget *lettersRow();
    QWidget *wordListRow();
    void storeCaptionSigned(bool on);
    void showCaptionSigned(bool on);
    void showWordList(const QString &path);

    RunAlert m_runAlert;
    SendCommand m_sendCommand;
    QCheckBox *m_captionSigned = nullptr;
    QLabel *m_captionNote = nullptr;
    QSpinBox *m_letters = nullptr;
    QLabel *m_wordListName = nullptr;
    QPushButton *m_removeWordList = nullptr;
    QComboBox *m_codeCharacter = nullptr;
    CodeReplacementsView *m_codes = nullptr;
};
