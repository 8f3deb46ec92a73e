#include "idnrepertoire.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// How a registry's repertoire is given: as its own list of letters, or as "every Latin letter IDNA2008 allows"
// where the registry restricts by script and publishes no list of its own for Latin.
enum class Kind
{
    Listed,
    LatinScript,
};

struct Row
{
    QStringView tld;
    Kind kind;
    QStringView letters; // Listed only: the letters beyond a-z, any order
};

// Latin-1 lower-case letters without ß (U+00E0..U+00FF less U+00F7), the core of several ccTLD lists below.
#define LATIN1_LOWER u"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿ"

// A registry whose list could not be found, or that documents fewer letters than it may accept, is read narrowly:
// a letter we refuse costs a name the user could have had; a letter the registry refuses would make a name that
// cannot exist look free.
constexpr Row kTable[] = {
    // No IDNs: "IDNs: Not supported" (GoDaddy help, "About .ag Domains",
    // https://www.godaddy.com/help/about-ag-domains-5812; the registry backend, Identity Digital, lists none
    // either). NIC AG's own rules were not found; read as none.
    {u".ag", Kind::Listed, u""},
    // nic.at, "IDNs bei nic.at" (https://www.nic.at/service/technische_informationen/idn/): 34 characters, the
    // lower-case letters of ISO 8859-1 and œ, š, ž; ß is not among them (also so noted in IANA's German Reference
    // LGR, https://www.iana.org/domains/lgrs/reference/2024-10-25/german-rsp-full-variant-language).
    {u".at", Kind::Listed, LATIN1_LOWER u"œšž"},
    // DNS Belgium, "Domain names" (https://docs.dnsbelgium.be/be/general/domainnames.html) and "Valid domain name"
    // (https://dnsbelgium.be/en/domain-name/valid-domain-name): accented letters of Dutch, French and German and
    // more; 33 characters since 11 June 2013 with ä, ö, ü and ß. The table itself did not survive in the copy
    // read: Latin-1 lower case with ß (32) and œ for French make the 33.
    {u".be", Kind::Listed, LATIN1_LOWER u"ßœ"},
    // GoDaddy Registry (formerly Neustar/NeuLevel), ".BIZ IDN FAQs" (https://www.neustar.biz/resources/faqs/
    // idn-domain-names, http://www.neulevel.biz/idns/idns_faqs.html): German IDNs such as müller.biz, 15 languages
    // in all; the per-language tables were not found. Read as ä, ö, ü, which every German table has; ß, which
    // IDNA mapped to "ss" when .biz began with German, is left out.
    {u".biz", Kind::Listed, u"äöü"},
    // Verisign operates .cc: as .com below.
    {u".cc", Kind::LatinScript, u""},
    // SWITCH, "IDN - Internationalized Domain Names" (https://www.nic.ch/reg/cm/wcm-page/faqs/idn.jsp?lid=en):
    // letters of the Latin-1 Supplement since 1 March 2004, œ since 1 December 2005 (SWITCH press release,
    // https://presseportal.ch/fr/pm/100004516/100500733). The list is not in the copy read; ß is read as absent.
    {u".ch", Kind::Listed, LATIN1_LOWER u"œ"},
    // Nominet offers no internationalised names under .uk: a-z, 0-9 and "-" only. Nominet's own rules were not
    // in the search; registrars' summaries of them say so (Marcaria, "What are the syntax rules for .UK domain
    // names?", http://blog.marcaria.com/domains/what-are-the-syntax-rules-for-uk-domain-names/).
    {u".co.uk", Kind::Listed, u""},
    // Verisign, "Internationalized Domain Name Registration Rules"
    // (https://www.verisign.com/resources/internationalized-domain-names/idn-registration-rules/): every IDN
    // carries a language tag; only the listed tags (none of them Latin-script Western European) have a list of
    // their own, the rest are held to IDNA2008 and to a single script. For our Latin names that is the Latin
    // script as IDNA2008 allows it, derived from Unicode properties by IsIdnaLatinLetter rather than copied from
    // a list; the Unicode version is that of Verisign's published Latin table, 6.0.0
    // (https://www.iana.org/domains/idn-tables/tables/aeg_latn_2.5.txt). 587 letters.
    {u".com", Kind::LatinScript, u""},
    // DENIC, "IDN-Zeichenliste" (https://www.denic.de/wissen/idn-domains/): 93 characters, ß among them since 2010.
    {u".de", Kind::Listed,
     u"áàăâåäãąāæćĉčċçďđéèĕêěëėęēĝğġģĥħíìĭîïĩįīıĵķĸĺľļłńňñņŋóòŏôöőõøōœŕřŗśŝšşťţŧúùŭûůüűũųūŵýŷÿźžżðþß"},
    // Identity Digital (formerly Afilias): German table "Version 1 20040316", as the IANA repository holds it for
    // Afilias-run domains (https://www.iana.org/domains/idn-tables/tables/audi_de_1.txt): ä, ö, ü. The .info
    // tables of other languages were not read; read as the German one.
    {u".info", Kind::Listed, u"äöü"},
    // SWITCH also runs .li: as .ch.
    {u".li", Kind::Listed, LATIN1_LOWER u"œ"},
    // Nominet: as .co.uk.
    {u".me.uk", Kind::Listed, u""},
    // Verisign: as .com.
    {u".net", Kind::LatinScript, u""},
    // Public Interest Registry, ".ORG IDNs" (https://de.pir.org/products/org-domain/org-idns/): German among twelve
    // languages; its German table is the Second Level Reference LGR for German (IANA,
    // https://www.iana.org/domains/idn-tables/tables/org_de_5.xml), whose notes find almost all references agree
    // on 30 code points: a-z with ä, ö, ü, ß. Its full repertoire and the other Latin-script tables (Danish,
    // Hungarian, Icelandic, Latvian, Lithuanian, Polish, Spanish, Swedish) were not read; read as those four.
    {u".org", Kind::Listed, u"äöüß"},
    // Nominet: as .co.uk.
    {u".org.uk", Kind::Listed, u""},
    // Verisign: as .com.
    {u".tv", Kind::LatinScript, u""},
    // Website.ws publishes no list: asked, it answered that emoji and internationalised names are allowed
    // (quoted in "What Unicode is allowed in domain names under ccTLDs?",
    // https://webmasters.stackexchange.com/questions/111483), and registrars report no script or language
    // restriction (http://sellout.ws/). Read as the Latin script, as for Verisign's domains.
    {u".ws", Kind::LatinScript, u""},
};

#undef LATIN1_LOWER

// A lower-case (or caseless) letter of the Latin script that IDNA2008 lets stand as it is: unchanged by case
// folding and by compatibility normalisation, assigned by Unicode 6.0. Marks and modifier letters are left out.
bool isIdnaLatinLetter(char32_t codePoint)
{
    if (codePoint < 0x80 || codePoint > 0xFFFF)
        return false;
    if (QChar::script(codePoint) != QChar::Script_Latin)
        return false;
    const QChar::Category category = QChar::category(codePoint);
    if (category != QChar::Letter_Lowercase && category != QChar::Letter_Other)
        return false;
    const QChar::UnicodeVersion version = QChar::unicodeVersion(codePoint);
    if (version == QChar::Unicode_Unassigned || version > QChar::Unicode_6_0)
        return false;
    if (QChar::toCaseFolded(codePoint) != codePoint)
        return false;
    const QString single{QChar(char16_t(codePoint))};
    return single.normalized(QString::NormalizationForm_KC) == single;
}

QString sortedLetters(QString letters)
{
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

// Every repertoire as a sorted string of BMP letters (all of them lie in the BMP), built once.
class Repertoires final
{
public:
    Repertoires()
    {
        QString latin;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (isIdnaLatinLetter(c))
                latin.append(QChar(char16_t(c)));
        }
        QString any;
        for (const Row &row : kTable) {
            const QString letters = row.kind == Kind::LatinScript ? latin : sortedLetters(row.letters.toString());
            m_byTld.insert(row.tld.toString(), letters);
            m_domains.append(row.tld.toString());
            any += letters;
        }
        m_any = sortedLetters(any);
    }

    const QStringList &domains() const { return m_domains; }
    QString letters(const QString &tld) const
    {
        const auto found = m_byTld.constFind(tld);
        return found != m_byTld.cend() ? *found : m_byTld.value(tld.toLower());
    }
    const QString &any() const { return m_any; }

    static bool containsLetter(const QString &sortedLetters, char32_t codePoint)
    {
        if (codePoint < 0x80 || codePoint > 0xFFFF)
            return false;
        return std::binary_search(sortedLetters.cbegin(), sortedLetters.cend(), QChar(char16_t(codePoint)));
    }

private:
    QHash<QString, QString> m_byTld;
    QStringList m_domains;
    QString m_any;
};

const Repertoires &repertoireTable()
{
    static const Repertoires table;
    return table;
}

} // namespace

QStringList repertoireDomains()
{
    return repertoireTable().domains();
}

bool registryAcceptsCharacter(const QString &tld, char32_t codePoint)
{
    return Repertoires::containsLetter(repertoireTable().letters(tld), codePoint);
}

QString acceptedLetters(const QString &tld)
{
    return repertoireTable().letters(tld);
}

QString anyRegistryLetters()
{
    return repertoireTable().any();
}

bool anyRegistryAcceptsCharacter(char32_t codePoint)
{
    return Repertoires::containsLetter(repertoireTable().any(), codePoint);
}

bool registryAcceptsName(const QString &tld, QStringView name)
{
    QString letters; // looked up only when the name holds a non-ASCII character
    bool looked = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (unit < 0x80)
            continue;
        if (!looked) {
            letters = repertoireTable().letters(tld);
            looked = true;
        }
        char32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, name.at(i + 1).unicode());
            ++i;
        }
        if (!Repertoires::containsLetter(letters, codePoint))
            return false;
    }
    return true;
}
