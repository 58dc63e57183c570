#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"

#include <QLineEdit>

// The field of a folder's own word ("Called …"): it shows the word in force, and every
// edit stores the text as typed under its key, an empty text included. Pages made afresh
// from the answers are not remade for a change of the answers while one of these is being
// typed in, since a field rewritten from the answers would lose its trailing space and its
// cursor; once it is left it shows the word in force again (the default one for a cleared
// field).
class WordField : public QLineEdit
{
    Q_OBJECT

public:
    WordField(FO::Organiser &organiser, const QString &key, const QString &accessibleName,
              QWidget *parent = nullptr);

    // Whether a word field inside `page` is being typed in.
    static bool typingIn(const QWidget *page);
};
