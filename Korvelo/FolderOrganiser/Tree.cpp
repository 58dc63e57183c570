#include "Korvelo/FolderOrganiser/Tree.h"

#include <QMap>

#include <algorithm>
#include <functional>

namespace FO::Tree {

namespace {

using NodeKind = Node::Kind;
using StepKind = Step::Kind;

const QString soloName = QStringLiteral("Alex");
const QString secondShooter = QStringLiteral("Sam");
const QString firstWedding = QStringLiteral("2027-06-14 Emma & Liam");
const QString secondWedding = QStringLiteral("2027-07-03 Ava & Noah");
const QString topPlace = QStringLiteral("top");

QList<Node> operator+(QList<Node> nodes, const std::optional<Node> &node)
{
    if (node)
        nodes.append(*node);
    return nodes;
}

// The folders the user added inside the folder `key`, after its own.
QList<Node> addedFolders(const Setup &setup, const QString &key)
{
    QList<Node> nodes;
    const QStringList names = setup.inside.value(key);
    for (qsizetype i = 0; i < names.size(); ++i) {
        nodes.append(Node::folder(names[i], NodeKind::fin, i == 0 ? QStringLiteral("your own folder") : QString(),
                                  QStringLiteral("add:%1:%2").arg(key).arg(i)));
    }
    return nodes;
}

QList<Node> topFolders(const Setup &setup)
{
    QList<Node> nodes;
    for (const Setup::Extra &extra : setup.extras) {
        QString say = extra.what;
        if (!extra.backup && setup.backupMode != Setup::BackupMode::none)
            say += QStringLiteral(" \u00B7 not on the backup");
        Node folder = Node::folder(extra.name, NodeKind::fin, say, extra.key());
        folder.extraID = extra.id;
        folder.notOnBackup = !extra.backup;
        for (const QString &kid : extra.kids)
            folder.kids.append(Node::folder(kid, NodeKind::fin));
        folder.kids += addedFolders(setup, extra.key());
        nodes.append(folder);
    }
    return nodes;
}

// The Selects folder with its sort levels nested one inside the next.
Node selectsNode(const Setup &setup, const QString &say, const std::function<QString(const QString &)> &sortName)
{
    Node selects = Node::folder(setup.word(QStringLiteral("selects")), NodeKind::fin, say, QStringLiteral("selects"));
    const QStringList sort = setup.selectsSort();
    std::optional<Node> chain;
    for (auto level = sort.crbegin(); level != sort.crend(); ++level) {
        Node sorted = Node::folder(sortName(*level), NodeKind::fin);
        if (chain)
            sorted.kids.append(*chain);
        chain = sorted;
    }
    if (chain)
        chain->say = QStringLiteral("picks sorted by where they came from");
    selects.kids = QList<Node>() + chain + addedFolders(setup, QStringLiteral("selects"));
    return selects;
}

class Standard
{
public:
    explicit Standard(const Setup &setup)
        : s(setup)
        , place(setup.selectsPlace())
        , firstPerson(setup.team ? Step::examplePeople().first() : soloName)
    {
    }

    QList<Node> top() const
    {
        Node raws = Node::folder(s.word(QStringLiteral("raws")), NodeKind::raw, QStringLiteral("every photo from your cards"),
                                 QStringLiteral("raws"));
        raws.kids = (s.kind == Setup::Kind::wedding ? weddings() : days()) + addedFolders(s, QStringLiteral("raws"));
        return QList<Node>{raws} + selectsHere(topPlace) + finals() + topFolders(s);
    }

private:
    const Setup &s;
    const QString place;
    const QString firstPerson;

    QString word(const char *key) const { return s.word(QString::fromLatin1(key)); }

    std::optional<Node> selectsHere(const QString &key) const
    {
        if (!s.selects || place != key)
            return std::nullopt;
        return selectsNode(s, QStringLiteral("Copy to Selects puts your picks here, for Lightroom"),
                           [this](const QString &level) { return sortName(level); });
    }

    QString sortName(const QString &level) const
    {
        if (level == QLatin1String("day"))
            return word("day") + QStringLiteral(" 1 - 10th");
        if (level == QLatin1String("person"))
            return firstPerson;
        if (level == QLatin1String("batch"))
            return s.kind == Setup::Kind::simple ? QStringLiteral("01 Headshots") : QStringLiteral("01 Keynote");
        if (level == QLatin1String("camera"))
            return cameraName(firstPerson);
        if (level == QLatin1String("wedding"))
            return firstWedding;
        return cardName(1, soloName);
    }

    bool dayLevel() const { return s.perDay && s.dayCount() > 1; }

    QString cardName(int number, const QString &person) const
    {
        return word("card") + QStringLiteral(" %1").arg(number) + (s.names ? QStringLiteral(" - ") + person : QString());
    }

    QString cameraName(const QString &person) const
    {
        return (s.names ? person + QLatin1Char(' ') : QString()) + word("camera") + QStringLiteral(" A (Z8 1123)");
    }

    QList<Node> weddings() const
    {
        Node wedding = Node::folder(firstWedding, NodeKind::each, QStringLiteral("one per wedding, date first"),
                                    QStringLiteral("wedding"));
        wedding.kids = (dayLevel() ? weddingDays() : cards()) + selectsHere(QStringLiteral("wedding"))
                       + addedFolders(s, QStringLiteral("wedding"));
        return {wedding, wedding.faintExample(secondWedding)};
    }

    QList<Node> weddingDays() const
    {
        Node day = Node::folder(word("day") + QStringLiteral(" 1 - 14th"), NodeKind::each,
                                QStringLiteral("one per day, with its date"), QStringLiteral("day"));
        day.kids = cards() + addedFolders(s, QStringLiteral("day"));
        return {day, day.faintExample(word("day") + QStringLiteral(" 2 - 15th"))};
    }

    QList<Node> cards() const
    {
        Node card = Node::folder(cardName(1, soloName), NodeKind::raw, QStringLiteral("one per card, as it comes in"),
                                 QStringLiteral("card"));
        card.kids = QList<Node>() + selectsHere(QStringLiteral("card")) + addedFolders(s, QStringLiteral("card"));
        return {card, card.faintExample(cardName(2, s.team ? secondShooter : soloName))};
    }

    QList<Node> days() const
    {
        if (!dayLevel())
            return people();
        const auto dayName = [this](int j) { return s.exampleDayName(j); };
        Node first = Node::folder(dayName(1), NodeKind::each, QStringLiteral("one per day, with its date"),
                                  QStringLiteral("day"));
        first.kids = people() + selectsHere(QStringLiteral("day")) + addedFolders(s, QStringLiteral("day"));
        QList<Node> nodes = {first};
        for (int j = 2; j <= std::min(s.dayCount(), 3); ++j)
            nodes.append(first.faintExample(dayName(j)));
        if (s.dayCount() >= 4)
            nodes.append(first.faintExample(QStringLiteral("\u2026to %1 %2").arg(word("day")).arg(s.dayCount())));
        return nodes;
    }

    QList<Node> people() const
    {
        if (!s.team || !s.perPerson)
            return batches(firstPerson);
        Node first = Node::folder(firstPerson, NodeKind::each, QStringLiteral("one per photographer"),
                                  QStringLiteral("person"));
        first.kids = batches(firstPerson) + selectsHere(QStringLiteral("person")) + addedFolders(s, QStringLiteral("person"));
        return {first, first.faintExample(Step::examplePeople().at(1))};
    }

    QList<Node> batches(const QString &person) const
    {
        const QStringList names = s.kind == Setup::Kind::simple
                                      ? QStringList{QStringLiteral("01 Headshots"), QStringLiteral("02 Team photo"),
                                                    QStringLiteral("03 Portraits")}
                                      : QStringList{QStringLiteral("01 Keynote"), QStringLiteral("02 Break-out"),
                                                    QStringLiteral("03 Registration")};
        Node first = Node::folder(names[0], NodeKind::each, QStringLiteral("you name these when the cards come in"),
                                  QStringLiteral("batch"));
        first.you = true;
        first.kids = QList<Node>{photos(person)} + selectsHere(QStringLiteral("batch"))
                     + addedFolders(s, QStringLiteral("batch"));
        return {first, first.faintExample(names[1]), first.faintExample(names[2])};
    }

    Node photos(const QString &person) const
    {
        const bool picked = s.cards == Setup::Cards::pick;
        if (!s.perCamera) {
            return Node::folder(picked ? QStringLiteral("Chosen photos") : QStringLiteral("Photos"), NodeKind::raw,
                                QStringLiteral("every photo from this batch"));
        }
        Node camera = Node::folder(cameraName(person), NodeKind::raw,
                                   picked ? QStringLiteral("the photos you chose from this camera's cards")
                                          : QStringLiteral("every photo from this camera, never renamed"),
                                   QStringLiteral("camera"));
        camera.kids = addedFolders(s, QStringLiteral("camera"));
        return camera;
    }

    std::optional<Node> finals() const
    {
        if (!s.finals)
            return std::nullopt;
        Node folder = Node::folder(word("finals"), NodeKind::fin,
                                   QStringLiteral("finished, exported photos (usually JPEGs; some export TIFF or HEIF)"),
                                   QStringLiteral("finals"));
        if (s.kind == Setup::Kind::event) {
            if (!s.removed.contains(QStringLiteral("live"))) {
                Node live = Node::folder(word("live"), NodeKind::fin, QStringLiteral("photos sent to the client during the event"),
                                         QStringLiteral("live"));
                live.kids = addedFolders(s, QStringLiteral("live"));
                folder.kids.append(live);
            }
            if (!s.removed.contains(QStringLiteral("eventFinals"))) {
                Node delivered = Node::folder(word("eventFinals"), NodeKind::fin,
                                              QStringLiteral("one per delivery, from your brief if you added one"),
                                              QStringLiteral("eventFinals"));
                delivered.kids = QList<Node>{Node::folder(QStringLiteral("01_SpringSummit_Highlights"), NodeKind::fin)}
                                 + addedFolders(s, QStringLiteral("eventFinals"));
                folder.kids.append(delivered);
            }
        } else if (s.kind == Setup::Kind::wedding) {
            folder.kids.append(Node::folder(firstWedding, NodeKind::fin, QStringLiteral("one per wedding")));
        }
        folder.kids += addedFolders(s, QStringLiteral("finals"));
        return folder;
    }
};

class Custom
{
public:
    explicit Custom(const Setup &setup)
        : s(setup)
        , place(setup.selectsPlace())
    {
    }

    QList<Node> top() const
    {
        QList<Node> nodes;
        if (s.parent) {
            const bool empty = s.steps.isEmpty() && !s.inside.contains(QStringLiteral("raws"));
            Node raws = Node::folder(s.word(QStringLiteral("raws")), NodeKind::raw,
                                     empty ? QStringLiteral("e.g. RAWS: click it to name it how you want")
                                           : QStringLiteral("every photo from your cards"),
                                     QStringLiteral("raws"));
            raws.kids = levels(0) + addedFolders(s, QStringLiteral("raws"));
            nodes.append(raws);
        } else {
            nodes = levels(0);
        }
        if (place == topPlace)
            nodes = nodes + selects();
        if (s.finals) {
            Node finals = Node::folder(s.word(QStringLiteral("finals")), NodeKind::fin,
                                       QStringLiteral("finished, exported photos"), QStringLiteral("finals"));
            finals.kids = addedFolders(s, QStringLiteral("finals"));
            nodes.append(finals);
        }
        return nodes + topFolders(s);
    }

private:
    const Setup &s;
    const QString place;

    std::optional<Node> selects() const
    {
        if (!s.selects)
            return std::nullopt;
        return selectsNode(s, QStringLiteral("Copy to Selects puts your picks here"), [this](const QString &level) {
            const std::optional<Step> step = s.step(level);
            return step ? step->example(false) : level;
        });
    }

    QList<Node> levels(qsizetype i) const
    {
        if (i >= s.steps.size())
            return {};
        const Step &step = s.steps[i];
        return step.isSplit() ? QList<Node>{split(step)} + levels(i + 1) : level(i);
    }

    Node split(const Step &step) const
    {
        static const QMap<StepKind, QString> says = {
            {StepKind::locked, QStringLiteral("locked photos go here")},
            {StepKind::rated, QStringLiteral("photos with stars from the camera go here")},
            {StepKind::jpeg, QStringLiteral("JPEGs go here")},
        };
        Node folder = Node::folder(step.word(), NodeKind::raw, says.value(step.kind), step.key());
        if (step.kind == StepKind::rated && step.perStar) {
            const Node five = Node::folder(QStringLiteral("5 stars"), NodeKind::raw);
            folder.kids = {five, five.faintExample(QStringLiteral("4 stars"))};
        }
        folder.kids += addedFolders(s, step.key());
        return folder;
    }

    QList<Node> level(qsizetype i) const
    {
        const Step &step = s.steps[i];
        const bool explained = i == 0 || !s.steps[i - 1].isSplit();
        Node first = Node::folder(step.example(false), NodeKind::each, explained ? Step::detail().value(step.kind) : QString(),
                                  step.key());
        first.you = step.kind == StepKind::batch;
        const bool lastLevel = std::all_of(s.steps.cbegin() + i + 1, s.steps.cend(),
                                           [](const Step &after) { return after.isSplit(); });
        if (lastLevel) {
            Node photos = Node::folder(QStringLiteral("your photos"), NodeKind::raw);
            photos.faint = true;
            first.kids.append(photos);
        }
        first.kids += levels(i + 1);
        if (place == step.key())
            first.kids = first.kids + selects();
        first.kids += addedFolders(s, step.key());
        return {first, first.faintExample(step.example(true))};
    }
};

} // namespace

std::optional<QString> &projectName()
{
    static std::optional<QString> name;
    return name;
}

QString projectFolderName(const Setup &setup)
{
    if (!projectName().value_or(QString()).isEmpty())
        return *projectName();
    if (setup.custom)
        return QStringLiteral("MyJob_14-Jun-2027");
    switch (setup.kind) {
    case Setup::Kind::event:
        break;
    case Setup::Kind::wedding:
        return QStringLiteral("Weddings 2027");
    case Setup::Kind::simple:
        return QStringLiteral("AcmeHeadshots_10-Jun-2027");
    }
    return QStringLiteral("SpringSummit_10-Jun-2027");
}

QList<Node> build(const Setup &setup)
{
    return setup.custom ? buildCustom(setup) : Standard(setup).top();
}

QList<Node> buildCustom(const Setup &setup)
{
    return Custom(setup).top();
}

} // namespace FO::Tree
