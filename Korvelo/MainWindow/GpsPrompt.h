#pragma once

#include "Korvelo/MainWindow/PromptRows.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

// The question of Set GPS Coordinates: a latitude and a longitude in decimal degrees to
// write into the photos, or both fields empty to take their position away. "Set" is
// enabled while both fields are empty or both hold a number; no range is applied.
//
// Thread: main thread only.
class GpsPrompt : public QWidget
{
    Q_OBJECT

public:
    using Go = std::function<void(std::optional<double> latitude, std::optional<double> longitude)>;

    static constexpr QSize size{420, 200};

    GpsPrompt(int count, std::function<void()> close, Go go, QWidget *parent = nullptr);

    // The number a field's whole text holds, read as the C library reads it whatever the
    // user's locale: an optional sign, digits with a point, an optional exponent. None for
    // an empty text, blanks before or after, a decimal comma, or infinity and "nan", which
    // are no position.
    static std::optional<double> number(const QString &text);

    QLineEdit *latitude() const { return m_latitude; }
    QLineEdit *longitude() const { return m_longitude; }
    QPushButton *setButton() const { return m_rows.confirmButton(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *field(const QString &name, const QString &placeholder);
    bool readable() const;

    QLineEdit *m_latitude;
    QLineEdit *m_longitude;
    PromptRows m_rows;
};
