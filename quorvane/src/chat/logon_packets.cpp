#include "chat/logon_packets.h"

#include "chat/session.h"
#include "wire/product_codes.h"

namespace quorvane {

void sendLogonInformation(Session& s) {
  PacketBuffer& p = s.buffer;
  p.InsertDWORD(0);                        // protocol
  p.InsertNonNTString("68XI");             // platform
  p.InsertNonNTString(s.settings.Product);
  p.InsertDWORD(getverbyte(s.settings.Product));
  p.InsertDWORD(0);                        // product language
  p.InsertDWORD(0);                        // local address
  p.InsertDWORD(0x480);                    // time-zone bias
  p.InsertDWORD(0x1033);                   // locale identifier
  p.InsertDWORD(0x1033);                   // language identifier
  p.InsertNTString("USA");
  p.InsertNTString("United States");
  p.SendPacket(*s.wsBnet, 0x50);
}

void sendVersionAndKeyCheck(Session& s) {
  const bool twoKeys = s.settings.Product == product::LordOfDestruction;
  PacketBuffer& p = s.buffer;
  p.InsertDWORD(s.logon.clientToken);
  p.InsertDWORD(s.logon.exeVersion);
  p.InsertDWORD(s.logon.exeChecksum);
  p.InsertDWORD(twoKeys ? 2 : 1);
  p.InsertDWORD(0);
  p.InsertNonNTString(s.logon.keyBlock1);
  if (twoKeys) p.InsertNonNTString(s.logon.keyBlock2);
  p.InsertNTString(s.logon.exeInfo);
  p.InsertNTString("Bot based on Tobrin's OCX");
  p.SendPacket(*s.wsBnet, 0x51);
}

}  // namespace quorvane
