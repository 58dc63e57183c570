#pragma once

#include <QWidget>

// The blue heading bar that opens a section of the metadata field editor and of the
// template window: a white semibold title on a rounded blue bar spanning its column.
class SectionBar : public QWidget
{
    Q_OBJECT

public:
    explicit SectionBar(const QString &title, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static const QColor &barColour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString m_title;
};
