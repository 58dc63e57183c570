#pragma once

#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"

#include <QList>
#include <QWidget>

// The completions under the focused field of the metadata field editor: one inline
// completion with a "Tab" key cap, or a list of up to eight that the arrow keys and Return
// drive. A frameless child of the editor, drawn over the rows below; it never takes the
// keyboard focus, which stays in the field being typed into.
//
// Thread: main thread only.
class SuggestionPopup : public QWidget
{
    Q_OBJECT

public:
    explicit SuggestionPopup(QWidget *parent);

    // "…" and the completion after a "Tab" key cap.
    void showInline(const QString &rest);
    // One row per completion's whole text, the `pick`th highlighted; rows in `points`.
    void showList(const QList<FieldMemory::Completion> &rows, int pick, double points);

    const QString &inlineText() const { return m_inline; }
    const QList<FieldMemory::Completion> &rows() const { return m_rows; }
    int highlighted() const { return m_pick; }

    QSize sizeHint() const override;

signals:
    // A click on a list row.
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QFont rowFont() const;
    int rowHeight() const;
    void paintInline(QPainter &painter);
    void paintList(QPainter &painter);

    QString m_inline;
    QList<FieldMemory::Completion> m_rows;
    int m_pick = 0;
    double m_points = 11;
};
