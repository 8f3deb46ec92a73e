#include "makeresolver.h"

std::unique_ptr<CaresResolver> makeResolver(const QString &servers, int timeoutMs, int tries)
{
    CaresResolver::Options options;
    QString error;
    if (!parseDnsServers(servers, &options.servers, &error))
        qFatal("%s", qPrintable(error));
    options.timeoutMs = timeoutMs;
    options.tries = tries;
    auto resolver = CaresResolver::create(options, &error);
    if (!resolver)
        qFatal("%s", qPrintable(error));
    return resolver;
}
