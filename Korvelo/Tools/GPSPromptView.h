#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

// A position to write into the photos, in decimal degrees, or none, which removes theirs.
// The fields read whole texts the same way on every locale (a point, never a comma), so a
// position typed once is the same position everywhere. It applies no range to degrees.
//
// Thread: main thread only.
class GPSPromptView : public QWidget
{
    Q_OBJECT

public:
    // Both present, or both absent to remove the position.
    using Go = std::function<void(std::optional<double> lat, std::optional<double> lon)>;

    GPSPromptView(const QString &lat, const QString &lon, int count, std::function<void()> close, Go go,
                  QWidget *parent = nullptr);

    // The number a field's whole text holds: an optional sign, decimal digits with a point,
    // an optional exponent. None for an empty text, a blank before or after, a decimal
    // comma, or anything naming no finite number ("inf", "nan").
    static std::optional<double> number(const QString &text);

    static constexpr QSize sheetSize{420, 200};

private:
    void refresh();

    QLineEdit *m_lat;
    QLineEdit *m_lon;
    QPushButton *m_set;
};
