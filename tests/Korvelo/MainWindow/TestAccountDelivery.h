#pragma once

#include "Korvelo/DeliveryWindows/StandardDelivery.h"
#include "tests/support/UploadTestAccount.h"

// The program's own delivery, but the upload test account's password stands in for the
// keyring.
class TestAccountDelivery : public StandardDelivery
{
public:
    std::optional<QString> uploadPassword(const UploadConnection &) override { return UploadTestAccount::password; }
};
