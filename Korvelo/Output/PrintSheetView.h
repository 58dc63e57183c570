#pragma once

#include "KorveloCore/Metadata/EditingAids/PrintSettings.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QPrinter;

// Lays the chosen photos out on pages of one paper size, as a contact sheet or as proofs,
// and paints them one page at a time in points. A page asks only for its own pictures, so
// a long sheet never holds every rendered picture at once.
//
// Thread: any one thread at a time, painting on a device that thread alone uses (a print
// runs on a worker, so the window answers meanwhile).
class PrintSheetView
{
public:
    // The rendered picture of the photo at an index; a null image where rendering failed,
    // which leaves the cell white with its caption.
    using Picture = std::function<QImage(qsizetype index)>;
    // Told after each page is painted, with the pages painted and the page count; false
    // stops the print before the next page.
    using PageDone = std::function<bool(int done, int pages)>;

    // One caption per photo, in print order; `header` is already expanded, while the
    // settings' footer is the raw template whose "{page}" becomes the page number.
    PrintSheetView(const PrintSettings &settings, const QStringList &captions, Picture picture,
                   const QString &header, const QSizeF &pageSize);

    int perPage() const;
    int pageCount() const;

    // Paints page `page` (from 0) with the painter's units in points and its origin at
    // the page's top-left corner.
    void drawPage(QPainter &painter, int page) const;
    // Paints every page onto `printer`, whose paper is `pageSize`, telling `pageDone` (when
    // set) after each. False when the printer took no painting (its output file can't be
    // written, say), couldn't finish the job, or `pageDone` stopped it.
    bool print(QPrinter &printer, const PageDone &pageDone = {}) const;

    // Where the i-th photo of a page goes, and its picture and caption within that cell.
    QRectF cell(int indexOnPage) const;
    static QRectF pictureArea(const QRectF &cell);
    static QRectF captionStrip(const QRectF &cell);

private:
    void drawPhoto(QPainter &painter, qsizetype index, const QRectF &cell) const;
    QString footerOfPage(int page) const;

    PrintSettings m_settings;
    QStringList m_captions;
    Picture m_picture;
    QString m_header;
    QSizeF m_pageSize;
};
