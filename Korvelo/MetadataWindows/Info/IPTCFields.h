#pragma once

#include "Korvelo/MetadataWindows/SavedValuesSheet.h"
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"
#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QHash>
#include <QMap>
#include <QInputDialog>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class FieldEditRow;
class QBoxLayout;
class QKeyEvent;
class QMenu;
class SuggestionPopup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The IPTC field editor of the Info and template windows: the fields in two columns after
// the stored field layout of its kind, each with the editor that suits it, and in the
// template window the switches that say which fields the template sets and which it adds
// to a photo's value. The host owns the values: it shows them with setValues() and hears
// the user's edits through the signals; showing values never signals an edit.
//
// It reloads its layout whenever a layout of its kind is stored anywhere. Leaving a field
// remembers its value among the field's recent ones.
//
// Typing aids: codes are expanded as they are closed, completions from the field's saved
// and recent values, the code texts and the word list show under the focused field (one
// that Tab takes, or a list that the arrows and Return drive), Tab and Shift-Tab walk the
// layout, and each field has a menu of its saved and recent values. In customising mode
// the fields are shown, hidden, moved, renamed and resized, and Photo Mechanic layouts are
// imported; each change is stored at once for the editor's kind.
//
// Thread: main thread only.
class IPTCFields : public QWidget
{
    Q_OBJECT

public:
    using Values = QMap<QString, QString>;

    // A button under a field that fills it from a computed value (none fills nothing); only
    // a one-line Date Created offers one.
    struct Filler
    {
        QString title;
        std::function<std::optional<QString>()> value;
    };
    using CodeContext = std::function<std::optional<Variables::Context>()>;

    explicit IPTCFields(FieldLayout::Kind kind, QWidget *parent = nullptr);

    FieldLayout::Kind kind() const { return m_kind; }
    const FieldLayout &layout() const { return m_layout; }

    const Values &values() const { return m_values; }
    void setValues(const Values &values);

    // The clear room between the two columns; 0 or less for none.
    double gap() const { return m_gap; }
    void setGap(double gap);
    // Grey texts of empty single-line fields, by field id.
    void setPlaceholders(const QMap<QString, QString> &placeholders);
    void setFillers(const QMap<QString, Filler> &fillers);
    // The photo whose variables codes are expanded for; none in the template window.
    void setCodeContext(CodeContext context) { m_codeContext = std::move(context); }
    const CodeContext &codeContext() const { return m_codeContext; }

    // Template window only; none leaves the switches out.
    void setApply(const std::optional<QSet<QString>> &apply);
    void setAppend(const std::optional<QSet<QString>> &append);
    void setCaptionMode(const std::optional<MetadataTemplate::CaptionMode> &mode);
    const std::optional<QSet<QString>> &apply() const { return m_apply; }

    // The widget that edits a field (a line, a text box or the "Data Mining" picker);
    // null when the layout does not show it. For the windows' tests and accessibility.
    QWidget *editor(const QString &field) const;
    // The row's other parts, null when it has none.
    QPushButton *fillerButton(const QString &field) const;
    QLabel *parsedDate(const QString &field) const;
    QCheckBox *applyBox(const QString &field) const;
    QToolButton *appendSwitch(const QString &field) const;
    QComboBox *captionModePicker() const;
    // Whether the right column is shown.
    bool showsRightColumn() const;

    // ---- Typing aids -----------------------------------------------------------------------

    // What counts as typed: in the caption the text before the caret (the whole text with
    // a range selected), elsewhere the whole text.
    QString typedSoFar(const QString &field) const;
    // The inline completion, and the list's completions, of the focused field.
    std::optional<QString> suggestion(const QString &field) const;
    QList<FieldMemory::Completion> suggestionList(const QString &field) const;
    // What Tab would take: the highlighted row of the list, else the inline completion.
    std::optional<QString> pickedSuggestion(const QString &field) const;
    // Takes a completion: at the caret in the caption, at the end elsewhere.
    void accept(const QString &rest, const QString &field);
    // Puts a saved or recent value into the field and makes it the newest recent one.
    void pick(const QString &value, const QString &field);
    const QString &focusedField() const { return m_focused; }
    SuggestionPopup *popup() const { return m_popup; }
    // The saved and recent values button of a field; null when it has none.
    QToolButton *valuesMenu(const QString &field) const;
    // The open sheet of saved values, if any.
    SavedValuesSheet *listSheet() const { return m_listSheet; }

    // ---- Customising ------------------------------------------------------------------------

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    // The row of an item while customising; null otherwise.
    FieldEditRow *editRow(const QString &id) const { return m_editRows.value(id); }
    // The message of the last .PMX import.
    const std::optional<QString> &importNote() const { return m_importNote; }
    // The open "Rename label" alert, if any.
    QInputDialog *renameDialog() const { return m_renameDialog; }
    void askRename(const QString &id);
    // Asks for a .PMX file and imports it; importPMXFile() imports a chosen one.
    void importPMX();
    void importPMXFile(const QString &path);

    // The fields' text size: the setting "fieldTextSize" (12 when unset) kept to 11...24.
    static double textSize();
    // A text box of `lines` lines at text size `t`: lines × 1.25 × t + 2.
    static int boxHeight(int lines, double t);

signals:
    // The user changed a field's text or choice.
    void valueEdited(const QString &field, const QString &text);
    // A filler put its value into the field (not typed: nothing expanded, not "last edited").
    void valueFilled(const QString &field, const QString &text);
    void applyEdited(const QSet<QString> &apply);
    void appendEdited(const QSet<QString> &append);
    void captionModeEdited(MetadataTemplate::CaptionMode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The one field edited with a picker (DataMiningChoices): no values menu, no Tab stop.
    static inline const QString dataMiningField = QStringLiteral("Data Mining");

    struct Row
    {
        QWidget *editor = nullptr;
        QWidget *valueColumn = nullptr; // the completions hang under it
        QToolButton *valuesMenu = nullptr;
        QLineEdit *line = nullptr;
        QPlainTextEdit *box = nullptr;
        QComboBox *choice = nullptr;
        QPushButton *filler = nullptr;
        QWidget *fillerLine = nullptr;
        QLabel *parsedDate = nullptr;
        QCheckBox *apply = nullptr;
        QToolButton *append = nullptr;
    };

    void reloadLayout();
    void rebuild();
    QWidget *makeColumn(int column);
    QWidget *makeRow(const FieldLayout::Item &item);
    int labelWidth() const;
    QWidget *makeEditor(const FieldLayout::Item &item, Row &row);
    QWidget *makeDateLine(const QString &field, Row &row);
    QToolButton *makeAppendSwitch(const QString &field);
    QComboBox *makeCaptionMode();
    QComboBox *makeDataMining(const QString &field);
    void edited(const QString &field, const QString &typed);
    // Stores a field's new text, shows it when the control doesn't (with the caret at
    // `caret`), ticks the field when asked and tells the host.
    void put(const QString &field, const QString &text, bool showText, std::optional<qsizetype> caret, bool tick);
    void showTextAt(const QString &field, std::optional<qsizetype> caret);
    bool offersSuggestions(const QString &field) const;
    bool typingKey(const QString &field, const QKeyEvent &key);
    bool tabKey(const QKeyEvent &key);
    bool moveFocus(int step);
    bool listKey(const QKeyEvent &key, const QString &field);
    void showSuggestions();
    void loadCodeNames();
    QToolButton *makeValuesMenu(const QString &field, QWidget *parent);
    void fillValuesMenu(QMenu *menu, const QString &field);
    void editList(const QString &field);
    void showValuesMenus();
    void rebuildBar();
    void showImportNote();
    void changeLayout(const std::function<void(FieldLayout &)> &change);
    void loadLayoutSnapshot(const QString &name);
    QWidget *makeEditRow(const FieldLayout::Item &item);
    QWidget *makeDropZone(int column, QWidget *parent);
    void showValue(const QString &field);
    void showChoice(QComboBox *choice, const QString &value);
    void showFiller(const QString &field);
    void showParsedDate(const QString &field);
    void showAppend(const QString &field);
    bool appendable(const QString &field) const;

    FieldLayout::Kind m_kind;
    FieldLayout m_layout;
    Values m_values;
    double m_gap = 0;
    int m_labelWidth = 0;
    QMap<QString, QString> m_placeholders;
    QMap<QString, Filler> m_fillers;
    CodeContext m_codeContext;
    std::optional<QSet<QString>> m_apply;
    std::optional<QSet<QString>> m_append;
    std::optional<MetadataTemplate::CaptionMode> m_captionMode;

    QWidget *m_columns = nullptr;
    QWidget *m_right = nullptr;
    QWidget *m_gapStrip = nullptr;
    QComboBox *m_captionModePicker = nullptr;
    QHash<QString, Row> m_rows;
    QHash<QObject *, QString> m_fieldOf; // editor to its field, for focus changes
    QHash<QObject *, QString> m_rowOf;   // row to its field, for the pointer over it

    // Typing aids
    SuggestionPopup *m_popup = nullptr;
    QString m_focused;
    QString m_hovered;
    QStringList m_codeNames; // read once, when the editor is made
    int m_suggestPick = 0;
    QPointer<SavedValuesSheet> m_listSheet;

    // Customising
    bool m_editing = false;
    QWidget *m_bar = nullptr;
    QLabel *m_importNoteLabel = nullptr;
    std::optional<QString> m_importNote;
    QPointer<QInputDialog> m_renameDialog;
    QHash<QString, FieldEditRow *> m_editRows;
};
