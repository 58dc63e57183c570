#pragma once

#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"

#include <QString>
#include <QStringList>

#include <optional>

// The window's messages for the tests of a role on its own: each is only noted, and an
// alert run now takes the answer the test sets. Alerts a role runs itself go to `runner`
// when the test sets one.
class FakeUserMessages : public UserMessages
{
public:
    int answer = 0;
    AlertRunner runner;

    void showBanner(const QString &message, bool good, bool info) override
    {
        note((good ? QStringLiteral("green: ") : info ? QStringLiteral("info: ") : QStringLiteral("red: ")) + message);
    }
    // The end of a write is noted with the banner it would show, or with its failures.
    WriteReport bannerWhenWritten(const std::optional<QString> &banner) override
    {
        return [this, banner](const QStringList &failures) {
            note(failures.isEmpty() ? QStringLiteral("written: ") + banner.value_or(QString())
                                    : QStringLiteral("failed: ") + failures.join(QStringLiteral("; ")));
        };
    }
    int runAlert(const Alert &alert) override
    {
        note(QStringLiteral("alert: ") + alert.message);
        return answer;
    }
    void showError(const QString &title, const std::exception &) override { note(QStringLiteral("error: ") + title); }
    const AlertRunner &alertRunner() const override { return runner; }
    void alertLater(Alert alert, std::function<void(int)>) override { note(QStringLiteral("later: ") + alert.message); }

    // Takes each call noted, as the words the tests expect.
    virtual void note(const QString &call) = 0;
};
