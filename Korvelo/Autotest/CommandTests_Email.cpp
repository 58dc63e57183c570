/*
 * Sends photos of a sheet by e-mail with settings and an account read from two files, and reports
 * how the sending ended. Both files are read and decoded before the sheet is opened, so a bad one
 * ends the run early. The sending reports through a hook that fills a shared outcome, and a
 * repeated check waits for that outcome to appear.
 */
#include "Korvelo/Autotest/CommandTests.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/DeliveryWindows/EmailSettings.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "KorveloCore/Delivery/MailAccount.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A file that can't be opened gives nullopt, while an empty one gives an empty array, so the two
// stay distinct.
std::optional<QByteArray> contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<MailAccount> readAccount(const QString &path)
{
    const std::optional<QByteArray> bytes = contents(path);
    if (!bytes)
        return std::nullopt;
    // Malformed JSON gives a null document, which is no object, so it ends as nullopt just like a
    // top-level array.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isObject() ? MailAccount::fromJson(document.object()) : std::nullopt;
}

// How the sending ended, once it has.
struct Outcome
{
    QString text;
    bool failed = false;
};

} // namespace

namespace CommandTests {

void emailTest(Autotest &test, const QString &settingsFile, const QString &accountFile, const QString &count)
{
    const std::optional<QByteArray> settingsBytes = contents(settingsFile);
    const std::optional<EmailSettings> settings = settingsBytes ? EmailSettings::decode(*settingsBytes) : std::nullopt;
    const std::optional<MailAccount> account = readAccount(accountFile);
    if (!settings || !account) {
        test.finding(QStringLiteral("emailtest: couldn't read ") + QFileInfo(settingsFile).fileName() + QStringLiteral(" or ")
                     + QFileInfo(accountFile).fileName());
        test.finish();
        return;
    }
    // 0, a negative count or one that is no number: every photo of the sheet.
    const int wanted = wholeNumber(count);
    open(test);
    test.whenOpen([&test, wanted, settings = *settings, account = *account](const std::shared_ptr<Library> &library) {
        const qsizetype photos = library->photos().size();
        // On a sheet of 10 photos, a count of 3 sends positions 0 to 2, 25 is cut to 10, and 0
        // sends all 10.
        const qsizetype sending = wanted > 0 ? std::min<qsizetype>(wanted, photos) : photos;
        QList<int> positions;
        for (int position = 0; position < sending; ++position)
            positions.append(position);
        const Autotest::Clock::time_point start = Autotest::Clock::now();
        Autotest::print(QStringLiteral("emailtest: sending %1 photos").arg(sending));
        // Held by shared pointer because the hook and both callbacks of the wait use it after this
        // scope has ended. An empty optional means no outcome yet.
        auto outcome = std::make_shared<std::optional<Outcome>>();
        // Set before sendEmail, so an outcome reported during that call is caught too.
        SheetOutput::emailTestOutcome = [outcome](const QString &text, bool failed) { *outcome = Outcome{text, failed}; };
        test.main.sheetOutput().sendEmail(settings, positions, library, account);
        test.waitFor(
            QStringLiteral("the e-mail's outcome"), {0ms, 100ms}, [outcome] { return outcome->has_value(); },
            [&test, outcome, start] {
                const double seconds = std::chrono::duration<double>(Autotest::Clock::now() - start).count();
                const QString line = QString::asprintf("emailtest outcome after %.1f s: ", seconds) + (*outcome)->text;
                if ((*outcome)->failed)
                    test.finding(line);
                else
                    Autotest::print(line);
                QTimer::singleShot(500ms, &test, [&test] { test.finish(); });
            });
    });
}

} // namespace CommandTests
