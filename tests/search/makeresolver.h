#pragma once

#include "caresresolver.h"

#include <QString>

#include <memory>

// A c-ares resolver that asks servers (a list as DOMFALKE_DNS_SERVER takes it) with the given time-out per try and
// number of tries. Ends the test program when the list or the channel is refused.
std::unique_ptr<CaresResolver> makeResolver(const QString &servers, int timeoutMs, int tries);
