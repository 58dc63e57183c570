#pragma once

#include <QPushButton>
#include <QUrl>

// The link to the maker's terms on people and face recognition, shown under the question
// before a People file is exported: a flat button opening the page in the default browser.
class TermsLink : public QPushButton
{
    Q_OBJECT

public:
    static const QUrl address;

    explicit TermsLink(QWidget *parent = nullptr);

    // Opens the page; a desktop without a browser leaves it unopened, saying nothing.
    static void open();
};
