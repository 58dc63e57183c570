#include "Korvelo/ProjectSheet/BriefImportSection.h"

#include "Korvelo/Common/Controls/FormLabels.h"
#include "Korvelo/ProjectSheet/ProjectSections.h"
#include "Korvelo/ProjectSheet/ReplyDropArea.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel *badge(int number, QWidget *parent)
{
    auto *made = new QLabel(QString::number(number), parent);
    made->setAlignment(Qt::AlignCenter);
    made->setFixedSize(18, 18);
    made->setStyleSheet(QStringLiteral("QLabel { background: palette(highlight); color: white; border-radius: 9px; "
                                       "font-weight: bold; }"));
    made->setAccessibleName(QStringLiteral("Step %1").arg(number));
    return made;
}

void clear(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        // Later: the box being ticked may be the one whose signal is being handled.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
}

} // namespace

BriefImportSection::BriefImportSection(const QString &prompt, QWidget *parent)
    : FoldingSection(new QWidget, parent)
{
    setTitle(QStringLiteral("Fill In from ") + ProjectSections::assistants);
    setSummary(QStringLiteral("Results may vary, but give it a try: you can change and confirm everything it fills in."));
    auto *steps = new QVBoxLayout(content());
    steps->setContentsMargins(0, 6, 0, 0);
    steps->setSpacing(10);
    steps->addWidget(step(1,
                          QStringLiteral("Copy the prompt into ") + ProjectSections::assistants
                              + QStringLiteral(", with the brief (attach the PDF) or the agenda's web address."),
                          promptControls(prompt)));
    steps->addWidget(step(2,
                          QStringLiteral("Bring the reply back: drop project.korvelo here, drag the reply's text in, or "
                                         "copy it and press Paste Reply."),
                          replyControls()));
    auto *confirm = new QWidget;
    m_confirm = new QVBoxLayout(confirm);
    m_confirm->setContentsMargins(0, 0, 0, 0);
    m_confirm->setSpacing(4);
    m_confirmStep = step(3, QStringLiteral("Check each part below, change anything in the form, and tick it when it's right."),
                         confirm);
    m_confirmStep->hide();
    steps->addWidget(m_confirmStep);
}

QWidget *BriefImportSection::step(int number, const QString &text, QWidget *controls)
{
    auto *made = new QWidget(content());
    auto *row = new QHBoxLayout(made);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(badge(number, made), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    QLabel *words = FormLabels::label(QStringLiteral("Step %1").arg(number), made);
    words->setText(text);
    column->addWidget(words);
    column->addWidget(controls);
    row->addLayout(column, 1);
    return made;
}

QWidget *BriefImportSection::promptControls(const QString &prompt)
{
    auto *made = new QWidget;
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins(0, 0, 0, 0);
    auto *promptText = new QPlainTextEdit(prompt, made);
    promptText->setObjectName(QStringLiteral("prompt"));
    promptText->setAccessibleName(QStringLiteral("Prompt"));
    promptText->setReadOnly(true);
    promptText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    promptText->hide();
    QPushButton *copy = FormLabels::button(QStringLiteral("Copy Prompt"), made);
    QPushButton *show = FormLabels::button(QStringLiteral("Show It"), made);
    show->setFlat(true);
    connect(copy, &QPushButton::clicked, copy, [copy, prompt] {
        QGuiApplication::clipboard()->setText(prompt);
        copy->setText(QStringLiteral("Copied"));
        copy->setAccessibleName(copy->text());
    });
    connect(show, &QPushButton::clicked, show, [show, promptText] {
        promptText->setVisible(!promptText->isVisible());
        show->setText(promptText->isVisible() ? QStringLiteral("Hide It") : QStringLiteral("Show It"));
        show->setAccessibleName(show->text());
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(show);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addWidget(promptText);
    return made;
}

QWidget *BriefImportSection::replyControls()
{
    auto *made = new QWidget;
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins(0, 0, 0, 0);
    m_dropArea = new ReplyDropArea(made);
    connect(m_dropArea, &ReplyDropArea::textArrived, this, &BriefImportSection::read);
    m_problemLine = FormLabels::orange(FormLabels::caption(QStringLiteral("Reply problem"), made));
    m_problemLine->hide();
    column->addWidget(m_dropArea);
    column->addWidget(m_problemLine);
    return made;
}

void BriefImportSection::read(const QString &text)
{
    const std::optional<BriefImport::Reply> reply = BriefImport::parse(text);
    m_problem = reply ? std::nullopt : std::optional(notAReply);
    m_problemLine->setText(m_problem.value_or(QString()));
    m_problemLine->setVisible(m_problem.has_value());
    if (reply)
        emit replyRead(*reply);
}

void BriefImportSection::showReply(const std::optional<BriefImport::Reply> &reply,
                                   const QList<NewProjectForm::ReplyPart> &parts, const QSet<QString> &confirmed)
{
    m_confirmStep->setVisible(reply.has_value());
    const QStringList checks = reply ? reply->checks : QStringList();
    if (parts != m_partsShown || checks != m_checksShown) {
        m_partsShown = parts;
        m_checksShown = checks;
        clear(m_confirm);
        for (const NewProjectForm::ReplyPart &part : parts) {
            auto *tick = new QCheckBox(part.text, m_confirm->parentWidget());
            tick->setAccessibleName(part.text);
            tick->setProperty("partKey", part.key);
            connect(tick, &QCheckBox::toggled, this, [this, key = part.key](bool on) { emit ticked(key, on); });
            m_confirm->addWidget(tick);
            tick->show();
        }
        for (const QString &check : checks) {
            QLabel *line = FormLabels::orange(FormLabels::label(QStringLiteral("Point to check"), m_confirm->parentWidget()));
            line->setText(QStringLiteral("\u26A0 ") + check);
            m_confirm->addWidget(line);
            line->show();
        }
    }
    for (int index = 0; index < m_confirm->count(); ++index) {
        if (auto *tick = qobject_cast<QCheckBox *>(m_confirm->itemAt(index)->widget())) {
            const QSignalBlocker quiet(tick);
            tick->setChecked(confirmed.contains(tick->property("partKey").toString()));
        }
    }
}
