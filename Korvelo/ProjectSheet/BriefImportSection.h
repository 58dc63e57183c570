#pragma once

#include "Korvelo/Common/Controls/FoldingSection.h"
#include "Korvelo/ProjectSheet/NewProjectForm.h"

#include <QList>
#include <QSet>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class ReplyDropArea;

// The New Project sheet's section that fills a project in from a chat assistant's reply
// to the brief, in three numbered steps: copy the prompt, bring the reply back (dropped,
// dragged or pasted), then tick each part it filled in once checked. It reads replies and
// hands each good one to the sheet (replyRead); the sheet owns the reply and the ticks and
// shows them here (showReply). A text that isn't a reply leaves everything as it was and
// says so under the drop area.
//
// Thread: main thread only.
class BriefImportSection : public FoldingSection
{
    Q_OBJECT

public:
    static inline const QString notAReply = QStringLiteral(
        "That doesn't look like a reply to the prompt: there's no \"KORVELO PROJECT\" block in it. Copy the whole "
        "reply, or drop the file.");

    BriefImportSection(const QString &prompt, QWidget *parent = nullptr);

    // The one way replies come in: pasting and dropping end here.
    void read(const QString &text);
    ReplyDropArea *dropArea() const { return m_dropArea; }
    std::optional<QString> problem() const { return m_problem; }
    // The third step for the sheet's reply: a tick per part (ticked when confirmed) and
    // the reply's points to check; hidden while there is no reply.
    void showReply(const std::optional<BriefImport::Reply> &reply, const QList<NewProjectForm::ReplyPart> &parts,
                   const QSet<QString> &confirmed);

signals:
    void replyRead(const BriefImport::Reply &reply);
    void ticked(const QString &key, bool ticked);

private:
    QWidget *step(int number, const QString &text, QWidget *controls);
    QWidget *promptControls(const QString &prompt);
    QWidget *replyControls();

    ReplyDropArea *m_dropArea = nullptr;
    QLabel *m_problemLine = nullptr;
    std::optional<QString> m_problem;
    QWidget *m_confirmStep = nullptr;
    QVBoxLayout *m_confirm = nullptr;
    QList<NewProjectForm::ReplyPart> m_partsShown;
    QStringList m_checksShown;
};
