/*
 * Builds an HTML page with its style inside: a title, a table of labelled values and, when there
 * are clips, a table with one row for each. report() decides once for the whole table whether
 * there is a column for true times and tells clipRow(), so the headings and the rows keep the same
 * number of cells.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Support/DateText.h"

#include <algorithm>

namespace VideoProject {

namespace {

QString htmlEscaped(QString text)
{
    // The ampersand goes first, or the one in &lt; would be escaped again. Quotes stay as they
    // are, which does for text between tags but not for an attribute's value.
    return text.replace('&', "&amp;").replace('<', "&lt;");
}

// The content goes in as it stands, so the caller has to escape it first.
QString cell(const QString &content)
{
    return QStringLiteral("<td>") + content + QStringLiteral("</td>");
}

QString clipRow(const ClipInfo &clip, bool trueTimes)
{
    QString row = QStringLiteral("<tr>") + cell(htmlEscaped(clip.file));
    // An unknown value gives an empty cell rather than none, or the later cells would slip under
    // the wrong headings.
    row += cell(clip.recorded ? DateText::formatForUser(*clip.recorded, QStringLiteral("d MMM yyyy HH:mm:ss")) : QString());
    if (trueTimes)
        row += cell(clip.trueStart ? DateText::formatForUser(*clip.trueStart, QStringLiteral("HH:mm:ss.SS")) : QString());
    row += cell(clip.length());
    // Without a timecode track the timecode is a free-text tag of the file: markup in it
    // must stay text in the page the browser opens.
    row += cell(htmlEscaped(clip.timecode.value_or(QString())));
    // Three significant digits, so 23.976 shows as 24 and 29.97 as 30.
    row += cell(clip.fps > 0 ? QString::asprintf("%.3g", clip.fps) : QString());
    row += cell(clip.width > 0 ? QStringLiteral("%1\u00d7%2").arg(clip.width).arg(clip.height) : QString());
    row += cell(htmlEscaped(clip.codec));
    return row + QStringLiteral("</tr>");
}

} // namespace

QString report(const QString &title, const QList<std::pair<QString, QString>> &rows, const QList<ClipInfo> &clips)
{
    QString page = QStringLiteral("<!doctype html><meta charset=utf-8><title>") + htmlEscaped(title)
                   + QStringLiteral("</title><style>body{font:14px -apple-system,sans-serif;margin:32px;color:#222}"
                                    "table{border-collapse:collapse;margin-top:12px}td,th{padding:4px 10px;border-bottom:1px "
                                    "solid #ddd;text-align:left}th{color:#666;font-weight:600}</style>");
    page += QStringLiteral("<h1>") + htmlEscaped(title) + QStringLiteral("</h1><table>");
    for (const auto &[label, value] : rows)
        page += QStringLiteral("<tr><th>") + htmlEscaped(label) + QStringLiteral("</th><td>") + htmlEscaped(value) + QStringLiteral("</td></tr>");
    page += QStringLiteral("</table>");
    if (clips.isEmpty())
        return page;
    // One clip with a true start is enough for the column; the others leave their cell empty.
    const bool trueTimes = std::any_of(clips.begin(), clips.end(), [](const ClipInfo &clip) { return clip.trueStart.has_value(); });
    page += QStringLiteral("<h2>Clips (%1)</h2><table><tr><th>Clip</th><th>Recorded (camera)</th>").arg(clips.size());
    if (trueTimes)
        page += QStringLiteral("<th>True time</th>");
    page += QStringLiteral("<th>Length</th><th>Timecode</th><th>Frame rate</th><th>Size</th><th>Codec</th></tr>");
    for (const ClipInfo &clip : clips)
        page += clipRow(clip, trueTimes);
    return page + QStringLiteral("</table>");
}

} // namespace VideoProject
