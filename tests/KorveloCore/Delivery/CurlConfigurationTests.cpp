#include "KorveloCore/Delivery/CurlConfiguration.h"
#include "KorveloCore/Delivery/Uploader.h"

#include <gtest/gtest.h>

TEST(CurlConfiguration, ValuesAreQuotedWithBackslashesFirstAndOptionsStandAlone)
{
    CurlConfiguration configuration;
    configuration.add(QStringLiteral("user"), QStringLiteral("anna:pa\"ss\\word"), QStringLiteral("user name or password"));
    configuration.add(QStringLiteral("user"), QStringLiteral("anna:"), QStringLiteral("user name or password"));
    configuration.add(QStringLiteral("silent"));
    EXPECT_EQ(configuration.text(), QStringLiteral("user = \"anna:pa\\\"ss\\\\word\"\nuser = \"anna:\"\nsilent\n"));
}

// A line break would end the value's line and let the rest add curl options of its own
// (another upload, an output file); a NUL would cut the value short.
TEST(CurlConfiguration, ALineBreakOrNulInAValueIsRefusedWithoutQuotingIt)
{
    const QString values[] = {
        QStringLiteral("secret\nupload-file = \"/etc/passwd\""),
        QStringLiteral("secret\routput = \"/tmp/x\""),
        QStringLiteral("secret") + QChar(0) + QStringLiteral("more"),
    };
    for (const QString &value : values) {
        CurlConfiguration configuration;
        try {
            configuration.add(QStringLiteral("user"), QStringLiteral("anna:") + value, QStringLiteral("user name or password"));
            ADD_FAILURE() << "accepted " << value.toStdString();
        } catch (const Uploader::Failure &failure) {
            EXPECT_EQ(failure.sentence(), QStringLiteral("The user name or password holds a line break or a NUL character, which can't be sent."));
        }
        EXPECT_TRUE(configuration.text().isEmpty());
    }
}
