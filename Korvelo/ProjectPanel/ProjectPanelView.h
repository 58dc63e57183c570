#pragma once

#include <QPointer>
#include <QWidget>

class CardReminder;
class FolderGrid;
class ProjectPanelModel;
class QLabel;
class QPushButton;
class QScrollArea;
class ShortcutCard;

// The page that greets the user inside a project, in place of the empty contact sheet:
// the project's name and facts, the Find People and Find Words shortcuts, the reminder to
// put a card in, a tile per RAW folder (a day or a wedding) and the project's other
// folders, each opening in the sheet with or without its subfolders, and Close Project.
// It shows what its model publishes and calls the model's actions; it decides nothing.
//
// The page scrolls over a fixed dark background; its content is at most 1,180 points wide,
// pinned to the left.
//
// Thread: main thread only.
class ProjectPanelView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int widest = 1180;

    explicit ProjectPanelView(ProjectPanelModel *model, QWidget *parent = nullptr);

    // The facts line: the dates (without their day count), the days or shoots, the photo
    // total once every folder is counted, and the folder holding the project.
    QString subtitle() const;

    static QString heading() { return QStringLiteral("YOU'RE IN A PROJECT"); }
    static QString closeHelp();

    QWidget *content() const { return m_column; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QPushButton *closeButton() const { return m_close; }
    ShortcutCard *findPeopleCard() const { return m_findPeople; }
    ShortcutCard *findWordsCard() const { return m_findWords; }
    CardReminder *cardReminder() const { return m_reminder; }
    FolderGrid *tiles() const { return m_tiles; }
    FolderGrid *others() const { return m_others; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLayout *makeHeader();
    QLayout *makeShortcuts();
    QWidget *makeRawSection();
    QWidget *makeOthersSection();
    QLabel *caption(const QString &text) const;
    void folderChanged();

    QPointer<ProjectPanelModel> m_model;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_close = nullptr;
    ShortcutCard *m_findPeople = nullptr;
    ShortcutCard *m_findWords = nullptr;
    CardReminder *m_reminder = nullptr;
    FolderGrid *m_tiles = nullptr;
    FolderGrid *m_others = nullptr;
};
