#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "KorveloCore/Photos/ThumbCache.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

// The Caching page: the four settings of the thumbnail cache and the daily tidying, and
// what the program keeps in its support folder (thumbnails, stacks, safety copies) with
// each one's size and a Clear… that asks first. The folders are measured on a
// low-priority worker each time the page is made, since the thumbnail folder can hold
// millions of files; the rows read "…" until the walk is done.
//
// Main thread only.
class CachingPage : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString title;  // "Thumbnails"
        QString folder; // inside the support folder
        QString detail;
    };
    // The rows of "What's kept", in their order.
    static const QList<Row> &folders();

    // `runAlert` answers the confirmation of a Clear with the index of the button pressed.
    explicit CachingPage(std::function<int(const Alert &)> runAlert, QWidget *parent = nullptr);

    // Every regular file under `folder`, at any depth, hidden ones too; links count as
    // nothing and are not followed. Unreadable items count as nothing; a folder that
    // can't be walked, or isn't there, gives zero. Any thread.
    static ThumbCache::Totals size(const QString &folder);
    // How many thumbnails a limit of `gigabytes` holds, in short form ("58K").
    static QString photos(qint64 gigabytes);

    // Measures the three folders on a worker; the rows change together when it is done.
    // A later measurement's result wins over an earlier one still under way.
    void measure();
    // Removes a row's folder (Thumbnails through the thumbnail cache's own clear), then
    // measures again. A title no row has does nothing.
    void clear(const QString &title);
    // Asks to clear the row, and clears it on "Clear".
    void askClear(const QString &title);

    // The measured sizes by row title; empty until the first measurement is back.
    const QMap<QString, ThumbCache::Totals> &sizes() const { return m_sizes; }

signals:
    void measured();

private:
    QWidget *networkSection();
    QWidget *keptSection();
    QWidget *tidyingSection();
    QWidget *row(const Row &row);
    void showSizes();
    void showOfferEnabled();

    std::function<int(const Alert &)> m_runAlert;
    QMap<QString, ThumbCache::Totals> m_sizes;
    int m_measuring = 0; // the number of the latest measurement started
    QCheckBox *m_offer = nullptr;
    QMap<QString, QLabel *> m_sizeLabels;
    QMap<QString, QPushButton *> m_clearButtons;
};
