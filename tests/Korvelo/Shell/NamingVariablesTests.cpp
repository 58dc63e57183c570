#include "Korvelo/Shell/NamingVariables.h"

#include "KorveloCore/Ingest/Settings/NameExpansion.h"

#include <gtest/gtest.h>

// File names reach the same variables as captions: camera facts, IPTC values keyed by
// their variable names, the sequence texts, and a token's own fallback.
TEST(NamingVariables, FileNamesExpandTheEnginesVariables)
{
    const std::shared_ptr<const NameExpansion> before = NameExpansion::current();
    NamingVariables::install();
    NameExpansion::Facts facts;
    facts.path = QStringLiteral("/card/DCIM/IMG_0001.CR3");
    facts.model = QStringLiteral("EOS R5");
    facts.iptc = {{QStringLiteral("headline"), QStringLiteral("Ceremony")}};
    facts.ingestSeq = QStringLiteral("0042");

    const std::shared_ptr<const NameExpansion> expansion = NameExpansion::current();
    EXPECT_EQ(expansion->variable(QStringLiteral("model"), facts), QStringLiteral("EOS R5"));
    EXPECT_EQ(expansion->variable(QStringLiteral("headline"), facts), QStringLiteral("Ceremony"));
    EXPECT_EQ(expansion->variable(QStringLiteral("ingestseq"), facts), QStringLiteral("0042"));
    EXPECT_EQ(expansion->variable(QStringLiteral("lens|none"), facts), QStringLiteral("none"));
    EXPECT_EQ(expansion->variable(QStringLiteral("nosuchvariable"), facts), std::nullopt);
    NameExpansion::install(*before);
}
