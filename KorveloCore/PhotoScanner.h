#pragma once

#include <QSet>
#include <QString>

// Turns the entries of a folder into the photos a contact sheet shows. Stateless: every
// function may run on any thread at the same time as any other.
namespace PhotoScanner {

// The file kinds: lower-case extensions without the point. A file belongs to a kind when
// its lower-cased extension is a member.
const QSet<QString> &rawExtensions();
const QSet<QString> &jpegExtensions();
const QSet<QString> &otherImageExtensions();

} // namespace PhotoScanner
