#pragma once

#include <QLabel>
#include <QString>

// Names that come from outside (card labels, folder names) shown as they are, never
// acted on: a control character or a direction mark inside one would otherwise break the
// line or reverse the text after it, making one name pass for another.
namespace ShownText {

// Control characters as their visible pictures (U+2400…), direction marks and embeddings
// as "<U+202E>".
QString visible(const QString &text);

} // namespace ShownText

// A one-line label for such a name: shown visibly, cut in the middle ("…") when it doesn't
// fit, the whole name in its tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_full;
    Qt::TextElideMode m_mode;
};
