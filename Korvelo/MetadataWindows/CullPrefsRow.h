#pragma once

#include "Korvelo/MetadataWindows/CullChoice.h"

#include <QWidget>

class QComboBox;

// The row of three pickers for a star rating, a colour class and a tag, each of which
// also offers "Leave alone": the Info window's header and the template window's image
// preferences.
//
// Thread: main thread only.
class CullPrefsRow : public QWidget
{
    Q_OBJECT

public:
    explicit CullPrefsRow(QWidget *parent = nullptr);

    CullChoice choice() const;
    // Shows the values without signalling an edit.
    void setChoice(const CullChoice &choice);

    QComboBox *ratingPicker() const { return m_rating; }
    QComboBox *colorClassPicker() const { return m_colorClass; }
    QComboBox *tagPicker() const { return m_tag; }

    // The item texts, in order: "Leave alone", "Unrated", "★" ... "★★★★★"; "Leave alone",
    // "0: No Color Class", "1: Red", ...; "Leave alone", "Tagged", "Untagged".
    static QStringList ratingTitles();
    static QStringList colorClassTitles();
    static QStringList tagTitles();

signals:
    // The user picked an item of the `field` picker (perhaps the one it showed).
    void edited(CullChoice::Field field);

private:
    QComboBox *m_rating;
    QComboBox *m_colorClass;
    QComboBox *m_tag;
};
