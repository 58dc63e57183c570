#pragma once

#include <QString>

// A self-signed certificate for 127.0.0.1 with its key, made by the openssl tool in a
// test's folder: the servers present it and curl trusts it through CURL_CA_BUNDLE, so
// TLS is checked for real, never switched off.
struct TestCertificate
{
    QString certificate; // PEM
    QString key;         // PEM, unencrypted

    // Empty paths when the openssl tool refused.
    static TestCertificate make(const QString &folder);
    bool isValid() const { return !certificate.isEmpty(); }
};
