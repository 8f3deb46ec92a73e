#include "resolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

QString AddressToText(QByteArrayView bytes)
{
    if (bytes.size() == 4) {
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    }
    if (bytes.size() == 16) {
        char text[INET6_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET6, bytes.data(), text, sizeof text))
            return QString::fromLatin1(text);
    }
    return {};
}
