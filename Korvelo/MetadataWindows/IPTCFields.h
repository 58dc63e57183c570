#pragma once

#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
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
// Thread: main thread only.
class IPTCFields : public QWidget
{
    Q_OBJECT

public:
    using Values = QMap<QString, QString>;

    // A button beside a field that fills it from a computed value (none fills nothing).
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
    struct Row
    {
        QWidget *editor = nullptr;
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
    QWidget *makeEditor(const FieldLayout::Item &item, Row &row);
    QWidget *makeDateLine(Row &row);
    QToolButton *makeAppendSwitch(const QString &field);
    QComboBox *makeCaptionMode();
    QComboBox *makeDataMining(const QString &field);
    void edited(const QString &field, const QString &text);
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
};
