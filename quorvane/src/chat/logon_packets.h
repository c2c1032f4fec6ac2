#pragma once

class Quorvane;

namespace quorvane {

struct Session;

// Packet 0x50, logon information: sent as soon as the Battle.net connection is up.
void sendLogonInformation(Session& s);
// Packet 0x51, version and CD-key check, from the values BNLS returned.
void sendVersionAndKeyCheck(Session& s);

}  // namespace quorvane
