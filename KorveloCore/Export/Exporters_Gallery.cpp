/*
 * Renders every photo twice, large and as a thumbnail, writes a page for each, and ends with the
 * style sheet and an index that links them all. One pass over the items does the work and collects
 * the index's grid markup as it goes. The pages, pictures and index find each other by relative
 * paths built from the same position number, so folder names and numbering must change together.
 * An error thrown on the way leaves the pass at once, before the index exists.
 */
#include "KorveloCore/Export/Exporters.h"

#include "KorveloCore/Export/Exporter.h"
#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QStringList>

namespace {

// The class names "grid" and "page" must match those in the markup built below: the index uses the
// first, the photo pages the second.
const QString styleSheet = QStringList{
    QStringLiteral("body{margin:0;background:#1d1d1d;color:#ddd;font:15px -apple-system,Helvetica,sans-serif}"),
    QStringLiteral("h1{font-weight:500;margin:24px 16px}"),
    QStringLiteral(".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(200px,1fr));gap:8px;padding:0 16px 24px}"),
    QStringLiteral(".grid img{width:100%;aspect-ratio:3/2;object-fit:cover;display:block;border-radius:4px}"),
    QStringLiteral(".page{text-align:center}.page nav{display:flex;justify-content:space-between;padding:12px 16px}"),
    QStringLiteral(".page img{max-width:100%;max-height:85vh}a{color:#9cf;text-decoration:none}"),
}.join(QLatin1Char('\n'));

// Ends inside an open title element, so whatever is appended must start with the title's text and
// close the element itself.
const QString head = QStringLiteral(
    "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width,initial-scale=1\">\n<title>");

// "0001", "0002"... five digits from 10,000 on.
QString itemName(qsizetype position)
{
    return QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0'));
}

// Title and caption go into the markup as they are, the caption also inside a quoted attribute, so
// the caller must pass both already escaped.
QString page(const QString &title, const QString &caption, qsizetype position, qsizetype count)
{
    // The first and last pages get an empty span in place of a link. The nav spreads its children
    // with space-between, so with only two of them the index link would slide to an edge.
    const QString previous = position > 1 ? QStringLiteral("<a href=\"") + itemName(position - 1)
            + QStringLiteral(".html\">‹ Previous</a>")
                                          : QStringLiteral("<span></span>");
    const QString next = position < count
        ? QStringLiteral("<a href=\"") + itemName(position + 1) + QStringLiteral(".html\">Next ›</a>")
        : QStringLiteral("<span></span>");
    return head + title + QStringLiteral(" — ") + QString::number(position)
        + QStringLiteral("</title><link rel=\"stylesheet\" href=\"../style.css\"></head>\n<body class=\"page\"><nav>")
        + previous + QStringLiteral("<a href=\"../index.html\">") + title + QStringLiteral("</a>") + next
        + QStringLiteral("</nav>\n<img src=\"../images/") + itemName(position) + QStringLiteral(".jpg\" alt=\"")
        + caption + QStringLiteral("\"><p>") + caption + QStringLiteral("</p></body></html>");
}

void writeText(const QString &path, const QString &text)
{
    AtomicFile::write(path, text.toUtf8());
}

void makeFolder(const QString &path)
{
    // mkpath also succeeds when the folder is already there, so an existing gallery folder is no
    // failure at this step.
    if (!QDir().mkpath(path))
        throw Exporter::Failure::unwritable(path);
}

} // namespace

namespace Exporters {

QString webGallery(const QList<Item> &items, const QString &title, const QString &caption, const QString &folder,
                   const ExportSettings &large, const std::function<void(double)> &progress)
{
    const QDir gallery(folder);
    for (const char *name : {"thumbs", "images", "pages"})
        makeFolder(gallery.filePath(QLatin1String(name)));
    // Only the size rules and the watermark differ from the large export; the other settings,
    // contentCredentials among them, carry over to the thumbnails.
    ExportSettings thumbnails = large;
    thumbnails.scaling = ExportSettings::Scaling::Fit;
    thumbnails.fitBox = 400;
    thumbnails.limitMB.reset();
    thumbnails.watermark.reset();

    const QString escapedTitle = escaped(title);
    QString grid;
    for (qsizetype at = 0; at < items.size(); ++at) {
        const Item &item = items[at];
        const qsizetype position = at + 1;
        // The position, not the photo's own file name, names the image, thumbnail and page, so two
        // photos with equal names can't collide.
        const QString name = itemName(position);
        // Each photo's two pictures live only while they are written, so memory holds one
        // photo's pictures however long the list.
        {
            // The watermark's text is a template too, expanded with this item's variables, so it
            // can differ from photo to photo.
            const std::optional<QString> watermarkText =
                large.watermark ? std::optional(Variables::evaluate(large.watermark->text, item.context)) : std::nullopt;
            const QImage big = Exporter::render(item.photo, large, watermarkText, FramePlacement::centre());
            // Exporter::write refuses a name that is taken, so an images/0001.jpg left from an
            // earlier run ends the gallery here.
            Exporter::write(big, gallery.filePath(QStringLiteral("images/") + name + QStringLiteral(".jpg")), item.photo,
                            large, item.context.iptc);
        }
        {
            const QImage small = Exporter::render(item.photo, thumbnails, std::nullopt, FramePlacement::centre());
            // The thumbnail is written with empty IPTC values, unlike the large picture.
            Exporter::write(small, gallery.filePath(QStringLiteral("thumbs/") + name + QStringLiteral(".jpg")),
                            item.photo, thumbnails, {});
        }
        const QString escapedCaption = escaped(Variables::evaluate(caption, item.context));
        grid += QStringLiteral("<a href=\"pages/") + name + QStringLiteral(".html\"><img src=\"thumbs/") + name
            + QStringLiteral(".jpg\" alt=\"") + escapedCaption + QStringLiteral("\" loading=\"lazy\"></a>\n");
        writeText(gallery.filePath(QStringLiteral("pages/") + name + QStringLiteral(".html")),
                  page(escapedTitle, escapedCaption, position, items.size()));
        // Reported once a photo's pictures and page are written: four photos give 0.25, 0.5, 0.75
        // and 1. An empty list reports nothing, yet still gets its style sheet and index.
        if (progress)
            progress(double(position) / double(items.size()));
    }
    writeText(gallery.filePath(QStringLiteral("style.css")), styleSheet);
    const QString index = gallery.filePath(QStringLiteral("index.html"));
    writeText(index, head + escapedTitle + QStringLiteral("</title><link rel=\"stylesheet\" href=\"style.css\"></head>\n<body><h1>")
                         + escapedTitle + QStringLiteral("</h1><div class=\"grid\">\n") + grid
                         + QStringLiteral("</div></body></html>"));
    return index;
}

} // namespace Exporters
