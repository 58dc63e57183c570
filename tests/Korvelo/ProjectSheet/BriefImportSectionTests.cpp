#include "tests/Korvelo/ProjectSheet/NewProjectSheetFixture.h"

#include "Korvelo/ProjectSheet/BriefImportSection.h"
#include "Korvelo/ProjectSheet/DeliveryTree.h"
#include "Korvelo/ProjectSheet/NewProjectPrompts.h"
#include "Korvelo/ProjectSheet/ReplyDropArea.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray assistantReply = "Here's the project file for your brief:\n\n"
                                  "```\n"
                                  "KORVELO PROJECT 1\n"
                                  "Name: Harbour Summit\n"
                                  "First day: 2027-05-14\n"
                                  "Days: 2\n"
                                  "Day 1\n"
                                  "  Keynote \n"
                                  "Panels\n"
                                  "day 2\n"
                                  "Awards\n"
                                  "Check: The venue isn't named\n"
                                  "```\n"
                                  "Let me know if you need anything else!\n";

class BriefImportSheet : public NewProjectSheet
{
protected:
    void SetUp() override
    {
        NewProjectSheet::SetUp();
        view = sheet(newForm("", june11), {.briefOpen = true, .collectionsStartOpen = false});
        view->show();
        section = view->findChild<BriefImportSection *>();
        ASSERT_NE(section, nullptr);
    }

    // Drops the local files on the drop area, as a file manager does, and waits for the
    // reply to be read.
    void dropFiles(const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : paths)
            urls.append(QUrl::fromLocalFile(file));
        data.setUrls(urls);
        QSignalSpy read(section->dropArea(), &ReplyDropArea::textArrived);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the widget: the application hands drops only to the target of a
        // drag the window system is running.
        static_cast<QObject *>(section->dropArea())->event(&drop);
        EXPECT_TRUE(drop.isAccepted());
        ASSERT_TRUE(read.wait(5000));
    }

    QStringList partTexts() const
    {
        QStringList texts;
        for (QCheckBox *tick : section->findChildren<QCheckBox *>()) {
            if (tick->isVisibleTo(view.get()))
                texts.append(tick->text());
        }
        return texts;
    }

    QString problem() const { return shown<QLabel>(*view, "Reply problem"); }

    std::unique_ptr<NewProjectView> view;
    BriefImportSection *section = nullptr;
};

TEST_F(BriefImportSheet, ADroppedReplyFillsTheSheetAndEachPartMustBeTicked)
{
    const QString file = path("project.korvelo");
    TestFiles::put(file, assistantReply);
    dropFiles({file, path("ignored.korvelo")});

    EXPECT_EQ(control<QLineEdit>(*view, "Project name")->text(), "Harbour Summit");
    EXPECT_EQ(view->form().firstDay, QDate(2027, 5, 14).startOfDay());
    EXPECT_EQ(control<QSpinBox>(*view, "How many days")->value(), 2);
    auto *tree = view->findChild<DeliveryTree *>();
    EXPECT_TRUE(tree->isVisibleTo(view.get())) << "the collections open";
    QStringList dayLabels;
    for (QLabel *label : tree->findChildren<QLabel *>()) {
        if (label->isVisibleTo(tree) && label->text().startsWith("Day "))
            dayLabels.append(label->text());
    }
    EXPECT_EQ(dayLabels, (QStringList{"Day 1 - 14th", "Day 2 - 15th"}));
    EXPECT_EQ(partTexts(), (QStringList{"Name: Harbour Summit", "Dates: 14-May-2027 to 15-May-2027, 2 days",
                                        "Day 1: 2 collections", "day 2: 1 collection"}));
    EXPECT_EQ(shown<QLabel>(*view, "Point to check"), "\u26A0 The venue isn't named");
    EXPECT_EQ(problem(), "");

    folderAnswers = {projects, backups};
    alertAnswer = 0; // back up: choose the folder
    auto *create = control<QPushButton>(*view, "Create Project");
    QList<QCheckBox *> ticks = section->findChildren<QCheckBox *>();
    for (QCheckBox *tick : ticks) {
        EXPECT_FALSE(create->isEnabled());
        tick->setChecked(true);
    }
    ASSERT_TRUE(create->isEnabled()) << view->form().unconfirmed().join(", ").toStdString();
    std::optional<Project> created;
    QObject::connect(view.get(), &NewProjectView::created, view.get(), [&](const Project &project) { created = project; });
    create->click();
    ASSERT_TRUE(created) << view->form().error.value_or("").toStdString();
    EXPECT_EQ(created->deliveryCollections,
              (QStringList{"Day 1", "Keynote", "Panels", "Day 2", "Awards"}))
        << "stored in the normal form";
}

TEST_F(BriefImportSheet, WhatIsNoReplyLeavesTheReplyAndItsTicksAndSaysSoAtOnce)
{
    section->read(QString::fromUtf8(assistantReply));
    section->findChildren<QCheckBox *>().first()->setChecked(true);
    ASSERT_EQ(view->form().confirmed, QSet<QString>{"name"});

    const QString big = path("wedding.mov");
    TestFiles::put(big, QByteArray(50 << 20, 'K'));
    const QString pipe = path("reply.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString binary = path("reply.bin");
    TestFiles::put(binary, "KORVELO PROJECT 1\nName: \xff\xfe\n");
    for (const QString &unfit : {big, pipe, path("Projects"), binary}) {
        dropFiles({unfit});
        EXPECT_EQ(problem(), BriefImportSection::notAReply) << unfit.toStdString();
        EXPECT_EQ(view->form().confirmed, QSet<QString>{"name"}) << "the ticks stay";
        EXPECT_EQ(view->form().name, "Harbour Summit");
    }

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QPushButton>(*view, "Paste Reply"), Qt::LeftButton);
    EXPECT_EQ(problem(), BriefImportSection::notAReply);
    EXPECT_EQ(view->form().confirmed, QSet<QString>{"name"});

    QGuiApplication::clipboard()->setText("KORVELO PROJECT 1\nFirst day: 2027-06-01\nDay 1\nCeremony");
    QTest::mouseClick(control<QPushButton>(*view, "Paste Reply"), Qt::LeftButton);
    EXPECT_EQ(problem(), "") << "a good reply clears the message";
    EXPECT_TRUE(view->form().confirmed.isEmpty()) << "a new reply starts unticked";
    EXPECT_EQ(view->form().delivery, "Day 1\nCeremony");
    EXPECT_EQ(partTexts(), (QStringList{"Name: Harbour Summit (not in the reply)", "Dates: 01-Jun-2027 to 02-Jun-2027, 2 days",
                                        "Day 1: 1 collection"}));
}

TEST(ReplyFile, APipeSwappedInForTheDroppedFileNeverHoldsTheReader)
{
    QTemporaryDir folder;
    const QString reply = folder.filePath("reply.txt");
    TestFiles::put(reply, "KORVELO PROJECT 1\n");
    const QString pipe = folder.filePath("reply.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray dropped = QFile::encodeName(folder.filePath("dropped"));
    const QByteArray swapping = QFile::encodeName(folder.filePath("swapping"));

    // The dropped name turns from the file into the pipe and back while it is read, as
    // another program could swap it between a check of the name and its opening.
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        for (int turn = 0; !stop; ++turn) {
            ::unlink(swapping.constData());
            if (::symlink(QFile::encodeName(turn % 2 ? pipe : reply).constData(), swapping.constData()) == 0)
                ::rename(swapping.constData(), dropped.constData());
        }
    });
    std::future<bool> reading = std::async(std::launch::async, [&] {
        for (int read = 0; read < 3000 && !stop; ++read) {
            const QString text = ReplyDropArea::replyFileText(QFile::decodeName(dropped));
            if (!text.isEmpty() && text != "KORVELO PROJECT 1\n")
                return false;
        }
        return true;
    });
    const bool finished = reading.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    stop = true;
    swapper.join();
    // A reader held on the pipe is let go by a writer coming and going.
    while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_TRUE(finished) << "the reader waited on the pipe";
    EXPECT_TRUE(reading.get()) << "only the reply's own text comes through";
}

TEST_F(BriefImportSheet, CopyPromptTurnsIntoCopiedAndStays)
{
    auto *copy = control<QPushButton>(*view, "Copy Prompt");
    for (int press = 0; press < 2; ++press) {
        QGuiApplication::clipboard()->clear();
        copy->click();
        EXPECT_EQ(copy->text(), "Copied");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), NewProjectPrompts::event());
    }
}

} // namespace
