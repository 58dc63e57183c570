/*
 * Sends clicks, whether by mouse or shortcut, to whichever action was stored last, so a new Value
 * needs no reconnecting; the constructor fills the button through the same apply() as later
 * updates.
 */
#include "Korvelo/MetadataWindows/MacButton.h"

MacButton::MacButton(Value value, QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    // As wide as the title, neither stretched nor squeezed by its row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    apply(std::move(value));
}

void MacButton::apply(Value value)
{
    m_action = std::move(value.action);
    if (m_title != value.title) {
        m_title = value.title;
        // Doubled because Qt reads a single "&" as a mnemonic mark.
        setText(QString(value.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        setAccessibleName(value.title);
    }
    // Must follow setText(), which overwrites the button's shortcut with the text's mnemonic, or
    // clears it.
    setShortcut(value.key);
    setToolTip(value.help);
}

QString MacButton::helpWithKey(const QString &help, const QKeySequence &key)
{
    return help + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
}
