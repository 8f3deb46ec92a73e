#pragma once

#include "registryanswer.h"

#include <QByteArray>

#include <optional>

// Reads the body of a 200 answer: a domain object (RFC 9083, 5.3) becomes a Registered answer with what the registry
// shows of the name itself: its status values, the events "registration", "expiration" and "last changed", the name
// ("fn") of the entity in the role "registrar" and the name servers' "ldhName". Nothing else of the body is kept: no
// registrant, no other contact, no remark. Every text is bounded in length and number, so that a body of any content
// costs little memory once read.
//
// std::nullopt when the body is no domain object: not JSON, not an object, or an object of another class.
std::optional<RegistryAnswer> readDomainObject(const QByteArray &body);
