// E-mail from the sheet through the program's own delivery: pictures rendered by the export
// engine and sent by curl to a real SMTP server on loopback (aiosmtpd), TLS checked against
// the test's own certificate.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Wait.h"

#include <QFile>

namespace {

class MainControllerEmail : public LibraryTest
{
};

} // namespace

// Two cards' IMG_0001.CR3 (each with its JPEG pair) go out in one e-mail as IMG_0001.jpg
// and IMG_0001-A.jpg, and the message arrives.
TEST_F(MainControllerEmail, TwoCardsPhotosOfOneNameArriveByEmailUnderNamesOfTheirOwn)
{
    const QString address = QStringLiteral("anna@example.com");
    const QString password = QStringLiteral("app-password");
    SmtpTestServer server(SmtpTestServer::Tls::implicit, address, password);
    if (!server.isRunning())
        GTEST_SKIP() << server.reason().toStdString();
    qputenv("KV_SMTP_URL", QStringLiteral("smtps://127.0.0.1:%1").arg(server.port()).toUtf8());
    qputenv("KV_SMTP_PASSWORDS", (address + QLatin1Char('=') + password).toUtf8());
    for (const QString card : {"card1", "card2"}) {
        touch(card + QStringLiteral("/IMG_0001.CR3"), "raw");
        Fixtures::writeJpeg(folder() + QLatin1Char('/') + card, QStringLiteral("IMG_0001.JPG"));
    }
    GridView grid;
    MainController controller;
    controller.setGrid(&grid);
    controller.setLibrary(open(true));
    grid.reloadData();
    ASSERT_EQ(controller.library()->photos().size(), 2);
    MailAccount account;
    account.provider = MailAccount::Provider::other;
    account.address = address;
    EmailSettings settings;
    settings.to = QStringLiteral("ben@example.com");
    controller.sheetOutput().sendEmail(settings, {0, 1}, controller.library(), account);
    const auto banner = [&] { return controller.windowMessages().banner().text.trimmed(); };
    EXPECT_TRUE(Wait::until([&] { return !banner().isEmpty(); }, std::chrono::minutes(1)));
    qunsetenv("KV_SMTP_URL");
    qunsetenv("KV_SMTP_PASSWORDS");
    EXPECT_EQ(banner().toStdString(), "Emailed 2 photos to ben@example.com");
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray message = server.messages().first();
    EXPECT_TRUE(message.contains("filename=\"IMG_0001.jpg\"")) << message.left(2000).toStdString();
    EXPECT_TRUE(message.contains("filename=\"IMG_0001-A.jpg\""));
    EXPECT_EQ(server.recipients(0), QStringList{"ben@example.com"});
}
