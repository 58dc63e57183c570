/*
 * Keeps named blobs in the settings and converts between them and JSON values. Writes take a
 * kind's raw table, change one entry and put the whole table back. Reads go through all(), which
 * passes on byte arrays only, so names(), load() and the replace question in askName() share one
 * view of what exists. askName() only returns a name; storing under it is left to the caller. The
 * two marks at the end are drawn on first use and kept.
 */
#include "Korvelo/Common/Snapshots/Snapshots.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Windows/DialogOwner.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Text/TextOrder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace Snapshots {

namespace {

// These texts become part of the settings keys, so changing one would leave the snapshots stored
// under the old key unread.
const std::array<std::pair<Kind, const char *>, 5> kindNames = {{
    {Kind::MetadataTemplate, "metadataTemplate"},
    {Kind::Rename, "rename"},
    {Kind::InfoText, "infoText"},
    {Kind::Ingest, "ingest"},
    {Kind::FieldLayout, "fieldLayout"},
}};

// The stored table as it is, entries of every type, so a write keeps what all() skips. A
// value that is no dictionary at all is replaced by a well-formed table on the next write.
QVariantMap storedTable(Kind kind)
{
    return Defaults::standard().dictionaryValue(key(kind)).value_or(QVariantMap());
}

void store(const QByteArray &blob, const QString &name, Kind kind)
{
    QVariantMap table = storedTable(kind);
    table.insert(name, blob);
    Defaults::standard().setValue(key(kind), table);
}

} // namespace

QString name(Kind kind)
{
    for (const auto &[k, text] : kindNames)
        if (k == kind)
            return QString::fromLatin1(text);
    return {};
}

std::optional<Kind> kindFrom(const QString &text)
{
    for (const auto &[k, raw] : kindNames)
        if (text == QLatin1String(raw))
            return k;
    return std::nullopt;
}

QString key(Kind kind)
{
    return QStringLiteral("snapshots.") + name(kind);
}

QMap<QString, QByteArray> all(Kind kind)
{
    QMap<QString, QByteArray> blobs;
    const QVariantMap table = storedTable(kind);
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it.value().typeId() == QMetaType::QByteArray)
            blobs.insert(it.key(), it.value().toByteArray());
    return blobs;
}

QStringList names(Kind kind)
{
    QStringList result = all(kind).keys();
    // QMap gives its keys in plain QString order, which puts "Zoo" before "apple", hence the
    // second sort.
    TextOrder::sort(result);
    return result;
}

QByteArray encode(const QJsonValue &value)
{
    // QJsonDocument writes only arrays and objects: wrap the value and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The text abc is written as ["abc"], 7 bytes; mid(1, 5) leaves "abc" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> decode(const QByteArray &blob)
{
    QJsonParseError error;
    // With the brackets back on, a bare value parses as an array of one. An empty blob gives []
    // with no element, and 1,2 gives two, so the count check turns both away.
    const QJsonDocument document = QJsonDocument::fromJson('[' + blob + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

void save(const QJsonValue &value, const QString &name, Kind kind)
{
    // A QJsonArray turns an undefined value into null, so without this check encode() would store
    // null over an existing entry.
    if (value.isUndefined())
        return;
    store(encode(value), name, kind);
}

void saveData(const QByteArray &blob, const QString &name, Kind kind)
{
    store(blob, name, kind);
}

std::optional<QJsonValue> load(const QString &name, Kind kind)
{
    // An entry of another type is already missing from all(), so it reads as absent, the same none
    // as for a blob that fails to decode.
    const QMap<QString, QByteArray> blobs = all(kind);
    const auto found = blobs.find(name);
    if (found == blobs.end())
        return std::nullopt;
    return decode(found.value());
}

std::optional<QString> loadText(const QString &name, Kind kind)
{
    const std::optional<QJsonValue> value = load(name, kind);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

void remove(const QString &name, Kind kind)
{
    QVariantMap table = storedTable(kind);
    table.remove(name);
    Defaults::standard().setValue(key(kind), table);
}

std::optional<QString> askName(Kind kind, const QString &suggested)
{
    QDialog dialog(DialogOwner::window());
    dialog.setWindowTitle(QStringLiteral("Save Preset-Snapshot"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *message = new QLabel(QStringLiteral("<b>Save Preset-Snapshot</b>"), &dialog);
    auto *informative = new QLabel(
        QStringLiteral("A name for these settings, e.g. the client's. Pick it again from the Preset-Snapshots menu."),
        &dialog);
    informative->setWordWrap(true);
    auto *field = new QLineEdit(suggested, &dialog);
    field->setPlaceholderText(QStringLiteral("Client name"));
    field->setAccessibleName(QStringLiteral("Preset-Snapshot name"));
    field->setFixedSize(260, 24);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Alert::cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    for (QWidget *widget : {static_cast<QWidget *>(message), static_cast<QWidget *>(informative),
                            static_cast<QWidget *>(field), static_cast<QWidget *>(buttons)})
        layout->addWidget(widget);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = UnicodeText::trimSpaces(field->text());
    if (chosen.isEmpty())
        return std::nullopt;
    // Checked after trimming, so " Studio " meets a stored "Studio" and asks; the match is
    // case-sensitive, so "studio" passes as a new name.
    if (!names(kind).contains(chosen))
        return chosen;
    const Alert replace{QStringLiteral("Replace the preset-snapshot \u201C") + chosen + QStringLiteral("\u201D?"),
                        {},
                        {QStringLiteral("Replace"), Alert::cancel}};
    // 0 is taken as Replace, the first of the two buttons; any other result gives no name, so
    // nothing is replaced.
    if (replace.runModal() != 0)
        return std::nullopt;
    return chosen;
}

const QImage &boltImage()
{
    static const QImage image = [] {
        // 36 pixels at a ratio of 2 make 18 points, so the shapes below are placed in an 18 by 18
        // square: the disc from 1.5 to 16.5 leaves a margin of 1.5 on each side.
        QImage bolt(36, 36, QImage::Format_ARGB32_Premultiplied);
        bolt.setDevicePixelRatio(2);
        bolt.fill(Qt::transparent);
        QPainter painter(&bolt);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.16f, 0.5f, 1.0f));
        painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
        QPainterPath path;
        path.moveTo(10.2, 3.6);
        path.lineTo(5.6, 10.0);
        path.lineTo(8.6, 10.0);
        path.lineTo(7.8, 14.4);
        path.lineTo(12.4, 8.0);
        path.lineTo(9.4, 8.0);
        path.closeSubpath();
        painter.setBrush(Qt::white);
        painter.drawPath(path);
        return bolt;
    }();
    return image;
}

const QImage &sunMark()
{
    static const QImage image = [] {
        QImage sun(36, 36, QImage::Format_ARGB32_Premultiplied);
        sun.setDevicePixelRatio(2);
        sun.fill(Qt::transparent);
        QPainter painter(&sun);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(QPointF(9, 9), 3.6, 3.6);
        for (int ray = 0; ray < 8; ++ray) {
            QPainterPath beam;
            // The upright ray: 1.8 wide and centred on x = 9, it ends at y = 4.6, 0.8 short of the
            // disc's top edge at 9 - 3.6 = 5.4.
            beam.addRoundedRect(QRectF(8.1, 1.2, 1.8, 3.4), 0.9, 0.9);
            // The transform applies right to left: the centre (9, 9) moves to the origin, the ray
            // turns, and the centre moves back. Ray 2 turns 90 degrees and lies to the right of
            // the disc.
            shape += QTransform().translate(9, 9).rotate(45.0 * ray).translate(-9, -9).map(beam);
        }
        QLinearGradient shade(0, 0, 0, 18);
        shade.setColorAt(0, QColor::fromRgbF(1.0f, 0.78f, 0.2f));
        shade.setColorAt(1, QColor::fromRgbF(0.95f, 0.18f, 0.1f));
        painter.fillPath(shape, shade);
        return sun;
    }();
    return image;
}

} // namespace Snapshots
