#pragma once

#include "Korvelo/ContactSheet/Library/SortMethod.h"

#include <QIcon>
#include <QWidget>

#include <optional>

class ClassFilterControl;
class KeyButton;
class QCheckBox;
class QComboBox;
class QSlider;
class QToolButton;
class SegmentedControl;
class StarFilterControl;
struct SheetFilter;

// The strip above the contact sheet with every control that decides what the sheet shows
// and how: pointer tool, thumbnail size, sort and direction, view, stacks, sharing, the
// preview of Lightroom edits, the camera-lock filter and the star and colour-class filters.
// It keeps no state beyond its controls: the main window connects to them, and after every
// change pushes the sheet's state back with show(), so the bar always mirrors the sheet.
//
// Thread: main thread only.
class SheetToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit SheetToolbar(QWidget *parent = nullptr);

    // The sort menu's last item, which opens the custom sorts panel.
    static QString editCustomSortsTitle();
    // Draws the symbols a new bar shows, its own and its keys' (off), into those BarSymbols
    // keeps, where making the bar then finds them: for a launch to call on another thread
    // while the icon theme is that thread's alone.
    static void drawSymbols();

    SegmentedControl *cursorMode() const { return m_cursorMode; }
    QSlider *sizeSlider() const { return m_sizeSlider; }
    QComboBox *sortPopup() const { return m_sortPopup; }
    QCheckBox *reverse() const { return m_reverse; }
    QComboBox *viewPopup() const { return m_viewPopup; }
    SegmentedControl *stackMode() const { return m_stackMode; }
    QCheckBox *starsOn() const { return m_starsOn; }
    StarFilterControl *stars() const { return m_stars; }
    QCheckBox *classesOn() const { return m_classesOn; }
    ClassFilterControl *classes() const { return m_classes; }
    QToolButton *share() const { return m_share; }
    KeyButton *showEdits() const { return m_showEdits; }
    KeyButton *lockedOnly() const { return m_lockedOnly; }
    KeyButton *unlockedOnly() const { return m_unlockedOnly; }

    // Mirrors the current sheet: its filter, sort and direction, whether it shows stacks,
    // whether it is one person's sheet (which may sort by face size) and the custom sort in
    // use. The sort menu is rebuilt only when its titles change.
    void show(const SheetFilter &filter, SortMethod sort, bool reverse, bool stacks, bool people,
              const std::optional<QString> &custom);
    using QWidget::show;

    // The titles the sort menu offers for a sheet: the methods, the named custom sorts in
    // stored order, then editCustomSortsTitle().
    static QStringList sortTitles(bool people);

    // Shows a key button as on (white symbol on the accent colour, no border) or off.
    static void setKey(KeyButton *button, bool on);
    // The key button's symbol in its colours; null when the theme lacks the symbol.
    static QIcon keyImage(const QString &symbol, bool on);
    // A symbol for the bar, drawn near-white; null when the theme lacks it.
    static QIcon barImage(const QString &symbol);
    static KeyButton *keyButton(const QString &symbol, const QString &label, const QString &tip, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showSymbols();
    void layOut();

    SegmentedControl *m_cursorMode;
    QSlider *m_sizeSlider;
    QComboBox *m_sortPopup;
    QCheckBox *m_reverse;
    QComboBox *m_viewPopup;
    SegmentedControl *m_stackMode;
    QCheckBox *m_starsOn;
    StarFilterControl *m_stars;
    QCheckBox *m_classesOn;
    ClassFilterControl *m_classes;
    QToolButton *m_share;
    KeyButton *m_showEdits;
    KeyButton *m_lockedOnly;
    KeyButton *m_unlockedOnly;
};
