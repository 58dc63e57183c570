#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Credentials kept outside the file: a file may carry, instead of a manifest store, the
// address of one in its XMP ("dcterms:provenance"). Pure; any thread.
namespace C2PA {

// The address the file's XMP packet gives for its manifest store; absent when it gives
// none, or names the store the file itself carries ("self#jumbf=…"). Only the address is
// read: nothing is fetched.
std::optional<QString> remoteManifest(QByteArrayView file);

} // namespace C2PA
