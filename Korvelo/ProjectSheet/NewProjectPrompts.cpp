#include "Korvelo/ProjectSheet/NewProjectPrompts.h"

namespace {

// The end both prompts share: the last rule and the reply format the brief import reads,
// with what each line names ("collection" or "folder").
QString replyFormat(const QString &item)
{
    return QStringLiteral("- If the event's name or a date isn't stated, write Unconfirmed. Put anything you're unsure "
                          "of on a Check line; never guess.\n"
                          "\n"
                          "Reply with a downloadable plain-text file named project.korvelo, and also show the same "
                          "content in one code block, in exactly this format:\n"
                          "\n"
                          "KORVELO PROJECT 1\n"
                          "Name: <event name>\n"
                          "First day: <yyyy-mm-dd>\n"
                          "Days: <number>\n"
                          "Day 1\n"
                          "<one %1 per line>\n"
                          "Day 2\n"
                          "<one %1 per line>\n"
                          "Check: <one line per thing to double-check>")
        .arg(item);
}

} // namespace

namespace NewProjectPrompts {

QString event()
{
    return QStringLiteral(
        "Set up a Korvelo event project from the brief, document or agenda I'm sharing with you.\n"
        "\n"
        "Rules:\n"
        "- If the brief says how photos should be delivered or organised (folders, collections, order), follow that, in that order.\n"
        "- Also add a collection for every subject the brief asks to be photographed that isn't covered yet (e.g. Speakers).\n"
        "- Otherwise, for each day, list what an event photographer delivers photos of, in agenda order (Registration, Opening Keynote, Sessions, Labs\u2026). Split combined lines like \"Sessions, labs, and photowalks\" into separate collections.\n"
        "- Plain collection names only: no event-name prefix, no numbers, no _01 (Korvelo adds those), no times, no brand tags like \"@BrandName\".\n"
        "- One level only: where the brief nests items (Bots \u203A XR bot, Wordmark), give the parent as one collection and list its parts on a Check line.\n"
        "- Include EVERY day that has anything on it: preconference, setup and workshop days too. Never trust the headline dates alone.\n")
        + replyFormat(QStringLiteral("collection"));
}

QString video()
{
    return QStringLiteral(
        "Set up a Korvelo video project from the brief, document or agenda I'm sharing with you.\n"
        "\n"
        "I'm the videographer. I want a folder for each kind of footage I'll sort my clips into, day by day.\n"
        "\n"
        "Rules:\n"
        "- If the brief says what the edit or deliverables need (a highlights film, session recordings, social cut-downs, interviews), make a folder for each thing I'll need footage for, in that order.\n"
        "- One folder per session or talk that's to be filmed, named \"Keynote session: <title>\" or \"Breakout: <title>\" as the brief has it.\n"
        "- Add the usual coverage folders an event videographer sorts into where they fit the brief: General Textures, Venue & Exteriors, Arrivals & Registration, Crowd & Reactions, Interviews, Speakers B-roll, Branding & Signage, Drone.\n"
        "- Plain folder names: no event-name prefix, no numbers (Korvelo adds those), no times, no brand tags like \"@BrandName\".\n"
        "- One level only: where the brief nests things, give the parent as one folder and list its parts on a Check line.\n"
        "- Include EVERY day that has anything on it: setup, rehearsal and preconference days too. Never trust the headline dates alone.\n")
        + replyFormat(QStringLiteral("folder"));
}

} // namespace NewProjectPrompts
