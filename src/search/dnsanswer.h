#pragma once

#include "resolver.h"

// Reads the reply to one question (the record type asked) from the reply itself rather than from the status c-ares
// derives: c-ares passes a response code it does not know as success, and reports NXDOMAIN even when the answer shows
// the name as an alias of a name that does not exist. Any bytes are accepted: a reply too short, malformed or with a
// response code other than NOERROR and NXDOMAIN is NoAnswer; only NXDOMAIN without answer records is NoSuchName.
LookupResult readDnsAnswer(QueryType type, const unsigned char *reply, int length);
