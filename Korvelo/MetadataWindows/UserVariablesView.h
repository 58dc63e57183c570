#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// "User/Client Variables": the user's and the client's details that {jobname},
// {username}, {clientname} and the rest give in every template. Edits a private copy and
// stores it only on "Save", where an emptied field removes its variable.
//
// Main thread only.
class UserVariablesView : public QWidget
{
    Q_OBJECT

public:
    // `values` are the stored variables when the panel opens; `close` closes its window.
    UserVariablesView(const QMap<QString, QString> &values, std::function<void()> close, QWidget *parent = nullptr);

    // The label of a variable's row: "clientzip" reads as "userzip" does ("Postcode").
    static QString label(const QString &name);

    const QMap<QString, QString> &values() const { return m_values; }
    // Stores the values without the empty ones, and closes.
    void save();

private:
    QWidget *group(const QString &title, const QStringList &names);

    QMap<QString, QString> m_values;
    std::function<void()> m_close;
};
