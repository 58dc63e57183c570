#pragma once

#include "Korvelo/MainWindow/Seams/Window/EditorApp.h"

#include <QList>

#include <optional>

// The applications the photos acted on can be opened in, for the "Edit in" menus.
class EditorOffers
{
public:
    virtual ~EditorOffers() = default;

    // Best first; none while nobody offers them.
    virtual QList<EditorApp> offeredEditors() const = 0;
    virtual std::optional<EditorApp> preferredEditorApp() const = 0;
};
