/*
 * Tests a locale-aware collator. Direct comparison and precomputed keys must agree, case must be
 * ignored, blanks must sort before digits and digits before letters, and digits must compare one
 * by one rather than as numbers. It also sorts a report list column through the collator and
 * checks the resulting order.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "monitor/list_compare.h"
#include "qt/qt_collator.h"

namespace konnexa {
namespace {

// Maps any comparison result to -1, 0 or 1, so keys and direct comparison need to agree only in
// sign: 17 becomes 1 and -3 becomes -1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The system's locale, German, and "C", which stands in for an unset locale.
std::vector<QLocale> Locales() {
    return {QLocale(), QLocale(QLocale::German, QLocale::Germany), QLocale::c()};
}

TEST(QtCollator, BlankBeforeDigitsAndLettersCaseIgnored) {
    // In each chain every text sorts before the next.
    const std::vector<std::vector<std::string>> chains = {
        {" 80", "443"},
        {":   80", ":  443", ": 8080", ": http", ":65535", ":https"},
        {"  *:    *", "  0.  0.  0.  0:    0", "  9.  1.  1.  1:   80", " 10.  0.  0.138:   80"},
        {"TCP", "tcp      7", "TCP     12", "UDP"},
    };
    for (const QLocale& locale : Locales()) {
        const QtCollator collator(locale);
        SCOPED_TRACE(locale.name().toStdString());
        // Even when built from "C", the collator is expected to hold a real language, so the rules
        // below hold with no locale set.
        EXPECT_NE(collator.Locale().language(), QLocale::C);
        EXPECT_EQ(collator.Compare("HERGESTELLT", "hergestellt"), 0);
        EXPECT_EQ(collator.Compare("ABHÖREN", "abhören"), 0);
        // The first characters decide: '8' is greater than '4', so "80" sorts after "443", where a
        // numeric comparison would put it first.
        EXPECT_GT(collator.Compare("80", "443"), 0) << "digits compare one by one";
        const auto keys = collator.MakeKeys(std::vector<std::string>{"TCP", "tcp"});
        EXPECT_EQ(keys->Compare(0, 1), 0);
        for (const auto& chain : chains) {
            const auto chainKeys = collator.MakeKeys(chain);
            // Checks each neighbouring pair; the key indexes are positions in the chain as passed
            // to MakeKeys.
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                EXPECT_LT(collator.Compare(chain[i], chain[i + 1]), 0)
                    << '"' << chain[i] << "\" before \"" << chain[i + 1] << '"';
                EXPECT_LT(chainKeys->Compare(i, i + 1), 0) << "keys of " << chain[i];
            }
        }
    }
}

TEST(QtCollator, KeysAgreeWithTheComparison) {
    const QtCollator collator(QLocale(QLocale::German, QLocale::Germany));
    // The texts include the empty text, an umlaut, a sharp s and a lone high byte, all of which
    // the keys must order the same way as the comparison.
    const std::vector<std::string> texts = {"UDP",     "tcp",   "  *:    *", ":   80",
                                            ":  443",  "TCP",   "",          "Straße",
                                            "strasse", "Ärger", "Zebra",     "\xFF"};
    const auto keys = collator.MakeKeys(texts);
    // Every ordered pair, including each text with itself, must give the same sign both ways.
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = 0; b < texts.size(); ++b) {
            EXPECT_EQ(Sign(keys->Compare(a, b)), Sign(collator.Compare(texts[a], texts[b])))
                << a << " vs " << b;
        }
    }
    // German puts umlauts beside their base letters.
    EXPECT_LT(collator.Compare("Ärger", "Zebra"), 0);
}

TEST(QtCollator, SortsTheConnectionListLikeTheFixedCollation) {
    ReportList list({{"Protokoll", 0, false}, {"Lokale Adresse", 0, false}, {"Port", 0, true}});
    for (const char* port : {"http", "443", "65535", "80", "https", "8080"}) {
        list.SetSubItem(list.Append(), 1, port);
    }
    const QtCollator collator;
    // The expected order is that of the ports padded on the left to equal width, as in the second
    // chain above: "   80", "  443", " 8080", " http", "65535", "https".
    SortReportList(list, 1, false, collator);
    std::vector<std::string> ports;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        ports.emplace_back(list.Text(i, 2));
    }
    EXPECT_EQ(ports, (std::vector<std::string>{"80", "443", "8080", "http", "65535", "https"}));
}

}  // namespace
}  // namespace konnexa
