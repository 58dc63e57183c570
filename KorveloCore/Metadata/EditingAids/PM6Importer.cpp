/*
 * Copies another program's preferences into this program's settings and reports what was taken.
 * The preferences are loaded first, and a load error ends the import before anything is written.
 * One Import object then goes through the groups in turn, mostly by way of a shared writer that
 * knows the overwrite choice, and gathers a phrase for each group reported. An empty phrase list
 * therefore means that the preferences could not be loaded.
 */
#include "KorveloCore/Metadata/EditingAids/PM6Importer.h"

#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"
#include "KorveloCore/Metadata/EditingAids/PM6SettingsWriter.h"
#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Photos/SequenceNumber.h"
#include "Platform/Settings/Defaults.h"

namespace PM6Importer {

namespace {

// One star gives " (Rating 1 star)", three give " (Rating 3 stars)", and a template without a
// rating adds nothing.
QString ratingSuffix(const MetadataTemplate &imported)
{
    if (!imported.rating)
        return {};
    const qint64 stars = *imported.rating;
    return QStringLiteral(" (Rating %1 star%2)").arg(stars).arg(stars == 1 ? QString() : QStringLiteral("s"));
}

// One import: the other program's settings, written here step by step.
class Import
{
public:
    Import(const PM6Settings &source, bool overwrite)
        : m_source(source)
        , m_writer(Defaults::standard(), overwrite)
        , m_overwrite(overwrite)
    {
    }

    QStringList run()
    {
        colorClasses();
        thumbnailLabels();
        metadataTemplate();
        numberKeys();
        autoAdvance();
        m_writer.put(QStringLiteral("wrapAround"), m_source.boolValue(QStringLiteral("PreviewPerformWrap")));
        sequenceNumber();
        if (m_writer.put(QStringLiteral("infoText"), m_source.text(QStringLiteral("InfoVariableString"))))
            m_phrases.append(QStringLiteral("Info panel text"));
        codeDelimiter();
        m_writer.printTexts(m_source);
        m_writer.slideShowText(m_source);
        m_phrases.append(QStringLiteral("print and slide show text"));
        m_writer.ingestDestination(m_source.text(QStringLiteral("IngestPrimaryDestPath")));
        // Set after the steps above, so an import that is cut short leaves the key unset and is
        // tried again at the next launch.
        Defaults::standard().setValue(importedKey, true);
        return m_phrases;
    }

private:
    void colorClasses()
    {
        const std::optional<QStringList> names = m_source.colorClassNames();
        // Without a full set of names, or when they are not written, the synchronisation setting
        // is left alone too.
        if (!names || !m_writer.put(QStringLiteral("colorClassNames"), std::optional<QVariant>(*names)))
            return;
        m_phrases.append(QStringLiteral("colour classes (") + names->join(QStringLiteral(", ")) + QLatin1Char(')'));
        const QString syncKey = QStringLiteral("syncColorClassLabel");
        const std::optional<bool> sync = m_source.boolValue(QStringLiteral("SynchColorClassAndLabel"));
        // A synchronisation set here and kept stays the one in force.
        const bool kept = !m_writer.put(syncKey, sync) && !m_overwrite && Defaults::standard().contains(syncKey);
        const bool syncInForce = kept ? Defaults::standard().boolValue(syncKey).value_or(true) : sync.value_or(true);
        // Storing the settings is not enough; the colour classes in use are replaced here as well.
        ColorClasses::setCurrent(ColorClasses(*names, syncInForce));
    }

    void thumbnailLabels()
    {
        const QStringList labels = m_source.thumbnailLabels();
        if (!labels.isEmpty() && m_writer.put(QStringLiteral("thumbnailLabels"), std::optional<QVariant>(labels)))
            m_phrases.append(QStringLiteral("thumbnail label lines"));
    }

    void metadataTemplate()
    {
        const std::optional<MetadataTemplate> imported = m_source.metadataTemplate();
        if (!imported || imported->isEmpty())
            return;
        // Steps aside for a template already set here, unless overwriting. An empty imported
        // template has returned above, so it cannot clear the current one.
        if (!m_overwrite && !MetadataTemplate::global().isEmpty())
            return;
        MetadataTemplate::setGlobal(*imported);
        m_phrases.append(QStringLiteral("Metadata Template") + ratingSuffix(*imported));
    }

    void numberKeys()
    {
        const std::optional<bool> colourClasses = m_source.boolValue(QStringLiteral("SingleKeyShortcutsAreColorClassCentric"));
        // The dereference below relies on put returning false when there is no value.
        if (m_writer.put(QStringLiteral("singleKeyColorClass"), colourClasses))
            m_phrases.append(*colourClasses ? QStringLiteral("number keys set colour classes")
                                            : QStringLiteral("number keys set ratings"));
    }

    void autoAdvance()
    {
        m_writer.put(QStringLiteral("advanceWhen.tag"), m_source.boolValue(QStringLiteral("PreviewAdvanceWhenTagged")));
        m_writer.put(QStringLiteral("advanceWhen.colorClass"),
                     m_source.boolValue(QStringLiteral("PreviewAdvanceWhenClassed")));
        m_writer.put(QStringLiteral("advanceWhen.rating"), m_source.boolValue(QStringLiteral("PreviewAdvanceWhenRated")));
        // Added on each run, so the list is not empty once the preferences were loaded, which
        // resultText depends on.
        m_phrases.append(QStringLiteral("auto-advance settings"));
    }

    // Never replaces a number already running here: an import must not rewind it.
    void sequenceNumber()
    {
        const std::optional<QString> text = m_source.text(QStringLiteral("SequenceString"));
        const QString key = QString::fromLatin1(SequenceNumber::key);
        // `m_overwrite` is not consulted, and an empty stored number counts as unset. Text that
        // does not parse as a sequence number is passed over.
        if (!text || !SequenceNumber::parse(*text) || !Defaults::standard().stringValue(key).value_or(QString()).isEmpty())
            return;
        Defaults::standard().setValue(key, *text);
        m_phrases.append(QStringLiteral("{seqn} (") + *text + QLatin1Char(')'));
    }

    void codeDelimiter()
    {
        const std::optional<QString> delimiter = m_source.codeDelimiter();
        CodeReplacements &codes = CodeReplacements::shared();
        // The delimiter lives in the settings that CodeReplacements holds, so the overwrite rule
        // is applied here by hand instead of through the writer.
        if (!delimiter || (!m_overwrite && codes.settings().contains(CodeReplacements::delimiterKey)))
            return;
        codes.setDelimiter(*delimiter);
        // Shows the character in use: for = the phrase ends in (=code=).
        m_phrases.append(QStringLiteral("code replacement character (") + *delimiter + QStringLiteral("code")
                         + *delimiter + QLatin1Char(')'));
    }

    const PM6Settings &m_source;
    PM6SettingsWriter m_writer;
    const bool m_overwrite;
    QStringList m_phrases;
};

} // namespace

bool imported()
{
    return Defaults::standard().boolValue(importedKey).value_or(false);
}

QStringList run(bool overwrite)
{
    PM6Settings source;
    try {
        // On a load error `importedKey` stays unset, so a later launch tries again.
        source = PM6Settings::load(PM6Settings::defaultPath());
    } catch (const PM6Settings::LoadError &) {
        return {};
    }
    return Import(source, overwrite).run();
}

// Two phrases "a" and "b" give "Imported: a; b."
QString resultText(const QStringList &phrases)
{
    if (phrases.isEmpty())
        return QStringLiteral("Photo Mechanic 6's settings weren't found.");
    return QStringLiteral("Imported: ") + phrases.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace PM6Importer
