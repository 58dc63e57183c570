#include "Korvelo/MetadataWindows/DataMiningChoices.h"

namespace DataMiningChoices {

const QList<Choice> &all()
{
    static const QList<Choice> choices = [] {
        const QList<std::pair<const char *, const char *>> terms = {
            {"Unspecified", "DMI-UNSPECIFIED"},
            {"Allowed", "DMI-ALLOWED"},
            {"No AI / machine-learning training", "DMI-PROHIBITED-AIMLTRAINING"},
            {"No generative AI training", "DMI-PROHIBITED-GENAIMLTRAINING"},
            {"Prohibited except search engine indexing", "DMI-PROHIBITED-EXCEPTSEARCHENGINEINDEXING"},
            {"Prohibited", "DMI-PROHIBITED"},
        };
        QList<Choice> made;
        for (const auto &[label, term] : terms)
            made.append({QString::fromUtf8(label), vocabulary + QString::fromUtf8(term)});
        return made;
    }();
    return choices;
}

} // namespace DataMiningChoices
