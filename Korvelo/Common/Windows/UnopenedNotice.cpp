#include "Korvelo/Common/Windows/UnopenedNotice.h"

#include "Korvelo/Common/Windows/Alert.h"

#include <QWidget>

void UnopenedNotice::tell(QWidget *where, const std::optional<QString> &sentence)
{
    if (sentence)
        Alert{*sentence, QString(), {QStringLiteral("OK")}}.runModal(where ? where->window() : nullptr);
}
