#include "ownregistries.h"

const QList<OwnRegistry> &ownRegistries()
{
    static const QList<OwnRegistry> table{
        // DENIC runs RDAP for .de "im Versuchsbetrieb" (no service levels promised), https only:
        // https://www.denic.de/en/rdap-master ("https://rdap.denic.de/domain/denic.de").
        {QStringLiteral("de"), QUrl(QStringLiteral("https://rdap.denic.de/"))},
        // SWITCH runs RDAP for .ch and .li (domain objects only, no holder data for anonymous users); each domain has
        // its own host: https://www.nic.ch/whois/rdap/ ("GET /domain/dnsrpz.ch", Host: rdap.nic.ch) and
        // https://www.nic.li/whois/rdap/ ("https://rdap.nic.li/domain/xyzdomainname.li").
        {QStringLiteral("ch"), QUrl(QStringLiteral("https://rdap.nic.ch/"))},
        {QStringLiteral("li"), QUrl(QStringLiteral("https://rdap.nic.li/"))},
        // DNS Belgium documents WHOIS and its Domain Availability Service (das.dns.be, TCP port 4343) for .be, and RDAP
        // only for .brussels and .vlaanderen: https://docs.dnsbelgium.be/be/general/whoisanddas.html.
        {QStringLiteral("be"), {}},
        // nic.at describes only its WHOIS query for .at (whois.nic.at), no RDAP service:
        // https://nic.at/en/how-at-works/faqs/domain-holder.
        {QStringLiteral("at"), {}},
        // NIC AG describes registration by e-mail template and a domain checker, no RDAP service:
        // http://www.nic.ag/instructions.htm.
        {QStringLiteral("ag"), {}},
        // No RDAP service found for .ws: the registry (Website.ws, for SamoaNIC) names only whois.website.ws.
        {QStringLiteral("ws"), {}},
    };
    return table;
}
