#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// The thin line under the preview's photos: "1,204 of 2,310", an optional estimate of the
// time left, and a bar filled to the position.
//
// Thread: main thread only.
class PreviewProgress : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewProgress(QWidget *parent = nullptr);

    // Redraws only when something changed.
    void set(int at, int of, const std::optional<QString> &left);
    // The position in the user's locale, with " · " and the time left when there is one.
    QString text() const;
    int at() const { return m_at; }
    int of() const { return m_of; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_at = 0;
    int m_of = 0;
    std::optional<QString> m_left;
};
