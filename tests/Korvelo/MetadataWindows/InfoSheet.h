#pragma once

#include "tests/Korvelo/ContactSheet/Library/LibraryWritesFixture.h"

#include "Korvelo/MetadataWindows/Info/InfoModel.h"

#include <memory>

// A contact sheet of three RAW photos with sidecars (IMG_1 to IMG_3: 3, 1 and 2 stars,
// colour classes 2, 4 and 0, tagged, untagged, tagged, captured on 15 June 2024 at 10:00:01,
// :02 and :03) and an Info model over it whose actions work on the real Library as the main
// window's do: values and cull values written through the sheet's write queue, each cull
// value only when the save asks for it.
class InfoSheetTest : public LibraryWritesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the photos, then `extra` sidecar values (field id to text) for each stem.
    void makePhotos(const QMap<QString, IPTC::Values> &extra = {});
    // The model over `positions` (every photo when empty), starting at `start`.
    std::unique_ptr<InfoModel> openModel(QList<int> positions = {}, int start = 0);

    // The photo's IPTC values and cull fields as its sidecar holds them, once the writes ran.
    IPTC::Values valuesOf(const QString &stem);
    XMP::Fields cullOf(const QString &stem);

    std::shared_ptr<Library> library;
    QList<int> shown;               // onShow's indexes
    // What a save's write reported. Held apart from the test, as a write may end after it.
    std::shared_ptr<QStringList> reported = std::make_shared<QStringList>();
    QStringList &failures = *reported;
    QList<Alert> alerts;            // asked by the model
    int answer = 0;                 // the button pressed on each alert
    int beeps = 0;

    static const QStringList settingsKeys;
};
