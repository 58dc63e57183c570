#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QList>
#include <QVariant>
#include <QWidget>

class QVBoxLayout;

// Guide Me: a handful of questions, one page each, answered with option cards; every
// answer changes the organiser's answers at once, so the tree beside redraws. After the
// last question an end page offers ways on.
class GuideView : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        QVariant value;
        QString label;
        QString detail = {};
        bool recommended = false;
    };
    struct Question
    {
        QString key;
        QString title;
        QList<Option> options = {};
        bool stepper = false;
    };

    explicit GuideView(FO::Organiser &organiser, QWidget *parent = nullptr);

    // The questions asked of this organiser: all of them outside a project; inside one,
    // only what the project doesn't already say. Build My Own asks some of them too.
    static QList<Question> questions(const FO::Organiser &organiser);
    static QVariant value(const FO::Organiser &organiser, const QString &key);
    static void set(FO::Organiser &organiser, const QString &key, const QVariant &answer);

private:
    void refresh();
    QWidget *questionPage(const Question &question, int index);
    QWidget *endPage();
    QWidget *nameGuide();
    QWidget *optionCard(const QString &key, const Option &option);

    FO::Organiser &m_organiser;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_page = nullptr;
};
