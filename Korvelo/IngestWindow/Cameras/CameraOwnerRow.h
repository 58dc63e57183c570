#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// One camera under a card tile: its model and serial tail, and its owner, or a field that
// asks whose camera it is. Whether it shows the field is decided once, when it is made, so
// a camera named in its field keeps the field while the row lives.
//
// Thread: main thread.
class CameraOwnerRow : public QWidget
{
    Q_OBJECT

public:
    // `changed` runs after every store of the owner.
    CameraOwnerRow(const QString &model, const QString &serial, bool showLabel, std::function<void()> changed,
                   QWidget *parent = nullptr);

    // "R5 ·1234": the model ("Camera" when empty), then " ·" and the serial's tail.
    static QString caption(const QString &model, const QString &serial);

    QString serial() const { return m_serial; }

private:
    void typed(const QString &text);
    void ownersChanged();
    void showOwner();

    const QString m_serial;
    const bool m_showLabel;
    const std::function<void()> m_changed;
    QString m_owner;
    bool m_known = false;
    QLabel *m_ownerText = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_note = nullptr;
};
