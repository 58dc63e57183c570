#pragma once

class MainController;

// "Send Photos via Email…": the e-mail dialog as a sheet on the main window, for the
// chosen photos (none without a sheet, when only the settings can be kept); its Send or
// Make Email runs the e-mail of those photos.
//
// Thread: main thread only.
class EmailCommand
{
public:
    explicit EmailCommand(MainController &main);

    void emailPhotos();

private:
    MainController &m_main;
};
