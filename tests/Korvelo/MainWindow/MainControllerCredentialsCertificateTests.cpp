/*
 * Opens the Content Credentials certificate pane through SheetOutput and checks that a second call
 * reuses the open pane, that a pane asks the signing identity for its source when it is created,
 * and that without an identity there is a beep instead. The identity is a test class whose answer
 * can be changed between openings, and the pane is looked up in PanelWindows by its key.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MetadataWindows/Credentials/CredentialsCertificateView.h"
#include "Korvelo/MetadataWindows/Credentials/SigningCertificate.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Errors/Error.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// An identity that only says which certificate is installed; the pane's own suite drives
// requests and installs.
class InstalledCertificate : public SigningCertificate
{
public:
    Source source() const override { return installed; }
    QString certificateRequest() override { throw Korvelo::Error(QStringLiteral("No signing key here.")); }
    void installCertificate(const QString &, Source) override { throw Korvelo::Error(QStringLiteral("Refused.")); }

    Source installed = Source::selfMade;
};

class MainControllerCertificatePane : public testing::Test
{
protected:
    void SetUp() override { Beep::setListener([this] { ++beeps; }); }
    // The beep listener captures this fixture, so it is taken away before the fixture goes. Open
    // panes are closed first.
    void TearDown() override
    {
        for (HostedWindow *window : controller.panelWindows().panels)
            window->close();
        Beep::setListener({});
        Defaults::standard().remove(QStringLiteral("KVcredentialsCert"));
    }

    // Null while no pane is open, so showsTestCertificate() below needs an open pane.
    HostedWindow *pane() const { return controller.panelWindows().panels.value(QStringLiteral("credentialsCert")); }
    bool showsTestCertificate() const { return pane()->findChild<CredentialsCertificateView *>()->isTest(); }

    MainController controller;
    InstalledCertificate identity;
    int beeps = 0;
};

} // namespace

TEST_F(MainControllerCertificatePane, OpensWithoutASheetOnceAndTellsTheInstalledCertificateAtEachOpening)
{
    controller.sheetOutput().signingCertificate = &identity;
    controller.sheetOutput().showCredentialsCertificate();
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->windowTitle(), "Content Credentials Certificate");
    EXPECT_EQ(pane()->autosaveName(), "KVcredentialsCert");
    EXPECT_EQ(pane()->view()->size(), QSize(480, 260));
    EXPECT_TRUE(showsTestCertificate());

    // The source changes behind an open pane; the second call must leave that same pane in place,
    // still showing the first answer.
    identity.installed = SigningCertificate::Source::production;
    HostedWindow *open = pane();
    controller.sheetOutput().showCredentialsCertificate();
    EXPECT_EQ(pane(), open) << "brought forward unchanged";
    EXPECT_TRUE(showsTestCertificate());

    open->close();
    // No event loop runs here, so the deferred deletion of the closed pane has to be delivered by
    // hand before the next opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller.sheetOutput().showCredentialsCertificate();
    ASSERT_NE(pane(), nullptr);
    EXPECT_FALSE(showsTestCertificate()) << "a fresh pane asks again";
    EXPECT_EQ(beeps, 0);
}

TEST_F(MainControllerCertificatePane, WithoutASigningIdentityItBeeps)
{
    controller.sheetOutput().showCredentialsCertificate();
    EXPECT_EQ(pane(), nullptr);
    EXPECT_EQ(beeps, 1);
}
