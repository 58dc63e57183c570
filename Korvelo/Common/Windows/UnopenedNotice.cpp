#include "Korvelo/Common/UnopenedNotice.h"

#include "Korvelo/Common/Alert.h"

#include <QWidget>

void UnopenedNotice::tell(QWidget *where, const std::optional<QString> &sentence)
{
    if (sentence)
        Alert{*sentence, QString(), {QStringLiteral("OK")}}.runModal(where ? where->window() : nullptr);
}
