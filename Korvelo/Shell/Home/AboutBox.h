#pragma once

class QMessageBox;
class QWidget;

// "About Korvelo": the program's mark, name, version and licence notice, the versions of
// the libraries that do its main work (LibraryVersions), and the credits (the site, the
// support address and the trademark notice), centred in the secondary text colour.
//
// Main thread only.
namespace AboutBox {

// The box over `parent`, not yet shown; it deletes itself once closed.
QMessageBox *make(QWidget *parent);

} // namespace AboutBox
