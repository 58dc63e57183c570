#include "Korvelo/Common/MailAccount.h"

#include "Platform/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<MailAccount> MailAccount::saved()
{
    const QVariant stored = Defaults::standard().value(savedKey);
    const QByteArray json = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    static const QList<std::pair<QString, Provider>> providers = {
        {QStringLiteral("gmail"), Provider::gmail}, {QStringLiteral("icloud"), Provider::icloud},
        {QStringLiteral("other"), Provider::other}};
    const QJsonValue signIn = object.value(QStringLiteral("googleSignIn"));
    if (!object.value(QStringLiteral("address")).isString() || !(signIn.isUndefined() || signIn.isNull() || signIn.isBool()))
        return std::nullopt;
    for (const auto &[name, provider] : providers) {
        if (object.value(QStringLiteral("provider")).toString() != name)
            continue;
        MailAccount account;
        account.provider = provider;
        account.address = object.value(QStringLiteral("address")).toString();
        if (signIn.isBool())
            account.googleSignIn = signIn.toBool();
        return account;
    }
    return std::nullopt;
}
