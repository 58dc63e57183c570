#include "Korvelo/PreviewWindow/PreviewSidePanel.h"

#include "Platform/Settings/Defaults.h"

#include <QComboBox>

#include <cmath>
#include <limits>

namespace {

struct BuiltInShape
{
    const char *title;
    CropShapeKind kind;
};

const BuiltInShape builtInShapes[] = {
    {"Original", {CropShapeKind::Type::Original, 0}},
    {"Unconstrained", {CropShapeKind::Type::Free, 0}},
    {"3:2", CropShapeKind::of(1.5)},
    {"2:3", CropShapeKind::of(2.0 / 3.0)},
    {"4:3", CropShapeKind::of(4.0 / 3.0)},
    {"3:4", CropShapeKind::of(0.75)},
    {"5:4", CropShapeKind::of(1.25)},
    {"4:5", CropShapeKind::of(0.8)},
    {"1:1", CropShapeKind::of(1)},
    {"16:9", CropShapeKind::of(16.0 / 9.0)},
    {"9:16", CropShapeKind::of(0.5625)},
};

// Settings written by hand or by another program may hold anything; only numbers count
// (a Boolean is no number here).
std::optional<double> number(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    if (value.typeId() == QMetaType::LongLong)
        return double(value.toLongLong());
    return std::nullopt;
}

// Whole numbers without a point, others in their shortest form that reads back the same.
QString numberText(double value)
{
    constexpr double int64Limit = 9223372036854775808.0; // 2^63
    if (std::trunc(value) == value && value >= -int64Limit && value < int64Limit)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const QString customShapesKey = QStringLiteral("cropCustomShapes");

struct StoredShapes
{
    QList<QList<double>> shapes;
    // Something is stored that gives no shape: a value that is no list, or an entry that
    // is not two finite numbers above 0.
    bool damaged = false;
};

std::optional<QList<double>> shape(const QVariant &entry)
{
    if (entry.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<double> sides;
    for (const QVariant &value : entry.toList()) {
        const std::optional<double> side = number(value);
        // NaN and infinity fail too: neither gives a proportion.
        if (!side || !std::isfinite(*side) || *side <= 0)
            return std::nullopt;
        sides.append(*side);
    }
    if (sides.size() != 2)
        return std::nullopt;
    return sides;
}

// Entry by entry: one the user's settings file got damaged in, or another version wrote,
// must not hide the shapes beside it.
StoredShapes storedShapes()
{
    const Defaults &settings = Defaults::standard();
    if (!settings.contains(customShapesKey))
        return {};
    const std::optional<QVariantList> entries = settings.arrayValue(customShapesKey);
    if (!entries)
        return {{}, true};
    StoredShapes stored;
    for (const QVariant &entry : *entries) {
        if (const std::optional<QList<double>> sides = shape(entry))
            stored.shapes.append(*sides);
        else
            stored.damaged = true;
    }
    return stored;
}

} // namespace

QList<QList<double>> PreviewSidePanel::customShapes()
{
    return storedShapes().shapes;
}

void PreviewSidePanel::setCustomShapes(const QList<QList<double>> &shapes)
{
    Defaults &settings = Defaults::standard();
    // The list written replaces the stored one whole: what the reading skipped would be
    // gone for good.
    if (storedShapes().damaged)
        settings.keepAside(customShapesKey);
    QVariantList stored;
    for (const QList<double> &sides : shapes)
        stored.append(QVariant(QVariantList{sides[0], sides[1]}));
    settings.setValue(customShapesKey, stored);
}

QString PreviewSidePanel::customTitle(const QList<double> &shape)
{
    const double width = shape.value(0);
    const double height = shape.value(1);
    const QString between = std::max(width, height) >= 50 ? QStringLiteral(" \u00D7 ") : QStringLiteral(":");
    return numberText(width) + between + numberText(height);
}

void PreviewSidePanel::rebuildCropShapes(const std::optional<QString> &title)
{
    m_cropShape->clear();
    m_shapeKinds.clear();
    const auto addShape = [this](const QString &text, const CropShapeKind &kind) {
        m_cropShape->addItem(text, int(m_shapeKinds.size()));
        m_shapeKinds.append(kind);
    };
    for (const BuiltInShape &shape : builtInShapes)
        addShape(QString::fromUtf8(shape.title), shape.kind);
    const QList<QList<double>> custom = customShapes();
    if (!custom.isEmpty()) {
        m_cropShape->insertSeparator(m_cropShape->count());
        for (const QList<double> &shape : custom)
            addShape(customTitle(shape), CropShapeKind::of(shape[0] / shape[1]));
    }
    m_cropShape->insertSeparator(m_cropShape->count());
    m_cropShape->addItem(QStringLiteral("Custom Shape\u2026"), customShapeTag);
    if (!custom.isEmpty())
        m_cropShape->addItem(QStringLiteral("Remove Custom Shapes"), removeCustomShapesTag);

    int selected = 0;
    for (int index = 0; title && index < m_cropShape->count(); ++index) {
        const QVariant tag = m_cropShape->itemData(index);
        if (tag.isValid() && tag.toInt() >= 0 && m_cropShape->itemText(index) == *title) {
            selected = index;
            break;
        }
    }
    m_cropShape->setCurrentIndex(selected);
}

std::optional<CropShapeKind> PreviewSidePanel::selectedShapeKind() const
{
    const QVariant tag = m_cropShape->currentData();
    if (!tag.isValid())
        return std::nullopt;
    const int index = tag.toInt();
    if (index < 0 || index >= m_shapeKinds.size())
        return std::nullopt;
    return m_shapeKinds.at(index);
}
