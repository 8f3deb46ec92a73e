#include "canaries.h"

const QStringList &canaryNames()
{
    static const QStringList table{
        // .com: VeriSign, the registry, under its own name (https://www.verisign.com/; IANA's root zone database,
        // https://www.iana.org/domains/root/db/com.html, names VeriSign Global Registry Services).
        QStringLiteral("verisign.com"),
        // .net: the name servers of .com and .net, a.gtld-servers.net to m.gtld-servers.net, run by VeriSign
        // (https://www.iana.org/domains/root/db/net.html).
        QStringLiteral("gtld-servers.net"),
        // .org (and the other domains of its service): Public Interest Registry (https://pir.org/).
        QStringLiteral("pir.org"),
        // .info (Identity Digital's service, with hundreds of other domains): the registry's name servers,
        // a0.info.afilias-nst.info and others (https://www.iana.org/domains/root/db/info.html).
        QStringLiteral("afilias-nst.info"),
        // .biz: the registry's own name, whose host serves its RDAP (https://rdap.nic.biz/ in IANA's file,
        // https://data.iana.org/rdap/dns.json).
        QStringLiteral("nic.biz"),
        // .tv: likewise (https://rdap.nic.tv/ in IANA's file).
        QStringLiteral("nic.tv"),
        // .cc: VeriSign runs it (https://www.iana.org/domains/root/db/cc.html) without a .cc name of its own that it
        // documents; the Arduino project's long-standing home page (https://www.arduino.cc/).
        QStringLiteral("arduino.cc"),
        // .co.uk, .me.uk, .org.uk (the .uk service): Nominet, the registry, under its own name, whose host serves its
        // RDAP (https://rdap.nominet.uk/uk/ in IANA's file).
        QStringLiteral("nominet.uk"),
        // .de: DENIC, the registry (https://www.denic.de/; its RDAP example is "https://rdap.denic.de/domain/denic.de",
        // https://www.denic.de/en/rdap-master).
        QStringLiteral("denic.de"),
        // .ch and .li: SWITCH, the registry, at its own names for either (https://www.nic.ch/, https://www.nic.li/).
        QStringLiteral("nic.ch"),
        QStringLiteral("nic.li"),
    };
    return table;
}

QString canaryName(const RdapBootstrap &bootstrap, const QUrl &baseUrl)
{
    if (!bootstrap.isReplacement()) {
        for (const QString &name : canaryNames()) {
            if (bootstrap.baseUrl(name) == baseUrl)
                return name;
        }
    }
    const QString suffix = bootstrap.firstSuffix(baseUrl);
    return suffix.isEmpty() ? QString() : QStringLiteral("nic.") + suffix;
}
