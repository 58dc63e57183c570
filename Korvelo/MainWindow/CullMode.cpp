// Whether a sheet is culled in stacks or one by one.
#include "Korvelo/MainWindow/CullMode.h"

#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Platform/Settings/Defaults.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Stores the choice between stacks and single photos in the settings, as a dictionary of words by
// sheet key and as one word for the default. Both readers give none when nothing is stored, so a
// caller can tell "one by one" from "not chosen yet". askMode() writes at most the default;
// remembering the answer for the sheet itself takes a call to saveMode().
const QString cullModeKey = QStringLiteral("cullMode");
const QString cullModeDefaultKey = QStringLiteral("cullModeDefault");
const QString stacksWord = QStringLiteral("stacks");
const QString singleWord = QStringLiteral("single");

} // namespace

CullMode::CullMode(ParentWindow &window)
    : m_window(window)
{
}

std::optional<bool> CullMode::savedMode(const QString &key)
{
    // A missing dictionary or key ends as an invalid value, which is no string and so gives none.
    const QVariant value = Defaults::standard().dictionaryValue(cullModeKey).value_or(QVariantMap()).value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // Any other string counts as one by one, whereas cullModeDefault() gives none for a word it
    // doesn't know.
    return value.toString() == stacksWord;
}

void CullMode::saveMode(const QString &key, bool stacked)
{
    // The whole dictionary is read, changed and written back, so the other sheets keep their
    // modes.
    QVariantMap modes = Defaults::standard().dictionaryValue(cullModeKey).value_or(QVariantMap());
    modes.insert(key, stacked ? stacksWord : singleWord);
    Defaults::standard().setValue(cullModeKey, modes);
}

std::optional<bool> CullMode::cullModeDefault()
{
    const std::optional<QString> value = Defaults::standard().stringValue(cullModeDefaultKey);
    if (value == stacksWord)
        return true;
    if (value == singleWord)
        return false;
    return std::nullopt;
}

bool CullMode::askMode(const QString &name)
{
    QMessageBox box(m_window.window());
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("How do you want to cull ") + name + QStringLiteral("?"));
    box.setInformativeText(
        QStringLiteral("In Stacks groups near-identical frames: ← → move between stacks, ↑ ↓ go through each stack."));
    QPushButton *stacks = box.addButton(QStringLiteral("In Stacks"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("One by One"), QMessageBox::RejectRole);
    box.setDefaultButton(stacks);
    // The message box takes ownership of the check box, so it needs no delete.
    auto *dontAsk = new QCheckBox(QStringLiteral("Don't ask again"));
    box.setCheckBox(dontAsk);
    box.exec();
    // Anything but a click on In Stacks counts as one by one, and with the box ticked that becomes
    // the default as well.
    const bool inStacks = box.clickedButton() == stacks;
    if (dontAsk->isChecked())
        Defaults::standard().setValue(cullModeDefaultKey, inStacks ? stacksWord : singleWord);
    return inStacks;
}
