#include "Korvelo/KeyboardShortcuts/MenuShortcuts.h"

#include "Platform/Text/NumberText.h"

#include <QChar>
#include <QStringView>

namespace MenuShortcuts {
namespace {

// The function-key characters of the stored form: F1 is U+F704, F35 U+F726.
constexpr char32_t firstFunctionKey = 0xF704;
constexpr int functionKeyCount = 35;

// Keys that are not characters of their own, with the character the stored form gives
// them. Backspace has two (the menus were built with U+0008, the keyboard's delete key
// wrote U+007F); the first is the one written.
struct SpecialKey
{
    char32_t character;
    Qt::Key key;
};
constexpr SpecialKey specialKeys[] = {
    {0x03, Qt::Key_Enter},     {0x08, Qt::Key_Backspace}, {0x7F, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},
    {0x0D, Qt::Key_Return},    {0x1B, Qt::Key_Escape},    {0xF700, Qt::Key_Up},      {0xF701, Qt::Key_Down},
    {0xF702, Qt::Key_Left},    {0xF703, Qt::Key_Right},   {0xF727, Qt::Key_Insert},  {0xF728, Qt::Key_Delete},
    {0xF729, Qt::Key_Home},    {0xF72B, Qt::Key_End},     {0xF72C, Qt::Key_PageUp},  {0xF72D, Qt::Key_PageDown},
};

// Qt's letter keys carry no case (Key_E is the E key, shifted or not): Shift is only ever
// in the modifiers, as in the stored form, whose letters are lower case.
std::optional<QString> characterOfKey(Qt::Key key)
{
    for (const SpecialKey &special : specialKeys) {
        if (special.key == key)
            return QString::fromUcs4(&special.character, 1);
    }
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + functionKeyCount) {
        const char32_t character = firstFunctionKey + (key - Qt::Key_F1);
        return QString::fromUcs4(&character, 1);
    }
    // Keys below Qt's own range are printable Unicode characters.
    if (key < Qt::Key_Space || key >= Qt::Key_Escape)
        return std::nullopt;
    const char32_t lower = QChar::toLower(char32_t(key));
    return QString::fromUcs4(&lower, 1);
}

std::optional<Qt::Key> keyOfCharacter(const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() != 1)
        return std::nullopt;
    const char32_t character = scalars.first();
    for (const SpecialKey &special : specialKeys) {
        if (special.character == character)
            return special.key;
    }
    if (character >= firstFunctionKey && character < firstFunctionKey + functionKeyCount)
        return Qt::Key(Qt::Key_F1 + int(character - firstFunctionKey));
    if (character < 0x20)
        return std::nullopt;
    return Qt::Key(QChar::toUpper(character));
}

Qt::KeyboardModifiers modifiersOfBits(quint32 bits)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, bits & commandBit);
    modifiers.setFlag(Qt::AltModifier, bits & optionBit);
    modifiers.setFlag(Qt::MetaModifier, bits & controlBit);
    modifiers.setFlag(Qt::ShiftModifier, bits & shiftBit);
    return modifiers;
}

quint32 bitsOfModifiers(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ControlModifier ? commandBit : 0) | (modifiers & Qt::AltModifier ? optionBit : 0)
        | (modifiers & Qt::MetaModifier ? controlBit : 0) | (modifiers & Qt::ShiftModifier ? shiftBit : 0);
}

// The modifiers' words as Qt writes them before a key ("Ctrl+Shift+"): Qt writes none
// for a sequence without a key, so they are taken from one with a one-letter key.
QString modifierWords(quint32 bits)
{
    if (!(bits & modifierMask))
        return {};
    return QKeySequence(QKeyCombination(modifiersOfBits(bits), Qt::Key_A)).toString(QKeySequence::NativeText).chopped(1);
}

} // namespace

QString Key::text() const
{
    const QKeySequence laid = sequence();
    if (!laid.isEmpty())
        return laid.toString(QKeySequence::NativeText);
    return modifierWords(mods) + keyName(key);
}

QKeySequence Key::sequence() const
{
    const std::optional<Qt::Key> qtKey = keyOfCharacter(key);
    if (!qtKey)
        return {};
    return QKeySequence(QKeyCombination(modifiersOfBits(mods), *qtKey));
}

std::optional<Key> Key::fromCombination(QKeyCombination combination)
{
    const std::optional<QString> character = characterOfKey(combination.key());
    if (!character)
        return std::nullopt;
    return Key{*character, bitsOfModifiers(combination.keyboardModifiers())};
}

QString Key::stored(const std::optional<Key> &key)
{
    if (!key)
        return {};
    return QString::number(key->mods) + QLatin1Char('|') + key->key;
}

std::optional<Key> Key::fromStored(const QString &value)
{
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    if (bar <= 0)
        return std::nullopt;
    const std::optional<qint64> bits = NumberText::toInteger(value.left(bar));
    if (!bits)
        return std::nullopt;
    return Key{value.mid(bar + 1), quint32(*bits & modifierMask)};
}

QString keyName(const QString &key)
{
    if (key.isEmpty())
        return {};
    const char32_t first = QStringView(key).toUcs4().first();
    switch (first) {
    case 3:
    case 13: return QStringLiteral("↩");
    case 8:
    case 127: return QStringLiteral("⌫");
    case 32: return QStringLiteral("Space");
    case 0xF700: return QStringLiteral("↑");
    case 0xF701: return QStringLiteral("↓");
    case 0xF702: return QStringLiteral("←");
    case 0xF703: return QStringLiteral("→");
    default: break;
    }
    if (first >= firstFunctionKey && first < firstFunctionKey + functionKeyCount)
        return QStringLiteral("F%1").arg(first - (firstFunctionKey - 1));
    return key.toUpper();
}

} // namespace MenuShortcuts
