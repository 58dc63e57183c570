#pragma once

#include <QByteArray>

// What opens a JPEG's APP1 segment that holds the XMP packet.
inline const QByteArray xmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
