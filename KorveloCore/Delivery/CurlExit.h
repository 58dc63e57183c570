#pragma once

#include <QString>

// curl's own failure text ("curl: (67) Access denied: 530") read apart, for the senders
// that turn it into a sentence for the user.
namespace CurlExit {

// The exit code in its parentheses; -1 when the text holds none.
int code(const QString &said);
// The text without curl's "curl: " prefix.
QString words(const QString &said);

} // namespace CurlExit
