// SPDX-License-Identifier: LGPL-3.0-or-later
#include <quorvane/event_tap.h>

#include <QMetaMethod>

#include <type_traits>

namespace quorvane {

template <typename... Args>
void EventTap::tap(Quorvane* component, void (Quorvane::*signal)(Args...)) {
  const QByteArray name = QMetaMethod::fromSignal(signal).name();
  connect(component, signal, this, [this, name](Args... args) {
    m_callback(name, QVariantList{QVariant::fromValue(std::decay_t<Args>(args))...});
  });
}

EventTap::EventTap(Quorvane* component, Callback callback, bool includeDebugger)
    : QObject(component), m_callback(std::move(callback)) {
  tap(component, &Quorvane::BNLSAuthEvent);
  tap(component, &Quorvane::BNLSConnected);
  tap(component, &Quorvane::BNLSConnecting);
  tap(component, &Quorvane::BNLSDisconnected);
  tap(component, &Quorvane::BNLSError);
  tap(component, &Quorvane::BNLSDataError);
  tap(component, &Quorvane::BnetConnected);
  tap(component, &Quorvane::BnetConnecting);
  tap(component, &Quorvane::BnetDisconnected);
  tap(component, &Quorvane::BnetError);
  tap(component, &Quorvane::RealmConnected);
  tap(component, &Quorvane::RealmConnecting);
  tap(component, &Quorvane::RealmDisconnected);
  tap(component, &Quorvane::RealmError);
  if (includeDebugger) tap(component, &Quorvane::Debugger);
  tap(component, &Quorvane::PasswordChange);
  tap(component, &Quorvane::LogonEvent);
  tap(component, &Quorvane::VersionCheck);
  tap(component, &Quorvane::KeyReturn);
  tap(component, &Quorvane::AdBanner);
  tap(component, &Quorvane::ChannelList);
  tap(component, &Quorvane::UserInChannel);
  tap(component, &Quorvane::UserJoins);
  tap(component, &Quorvane::UserLeaves);
  tap(component, &Quorvane::WhisperFromUser);
  tap(component, &Quorvane::UserTalk);
  tap(component, &Quorvane::JoinedChannel);
  tap(component, &Quorvane::FlagsUpdate);
  tap(component, &Quorvane::WhisperToUser);
  tap(component, &Quorvane::ServerInfo);
  tap(component, &Quorvane::ServerError);
  tap(component, &Quorvane::UserEmote);
  tap(component, &Quorvane::SomethingUnknown);
  tap(component, &Quorvane::SimulatedEvent);
  tap(component, &Quorvane::LoggedOnAs);
  tap(component, &Quorvane::LogonFailed);
  tap(component, &Quorvane::SendQueueChanged);
  tap(component, &Quorvane::QueuedLineSent);
  tap(component, &Quorvane::InvalidFrame);
  tap(component, &Quorvane::SendQueueFull);
  tap(component, &Quorvane::ChatLeft);
  tap(component, &Quorvane::ChatDropped);
  tap(component, &Quorvane::FriendsList);
  tap(component, &Quorvane::FriendListed);
  tap(component, &Quorvane::FriendUpdate);
  tap(component, &Quorvane::FriendAdded);
  tap(component, &Quorvane::FriendRemoved);
  tap(component, &Quorvane::FriendMoved);
  tap(component, &Quorvane::ClanInfo);
  tap(component, &Quorvane::ClanMemberList);
  tap(component, &Quorvane::ClanMember);
  tap(component, &Quorvane::ClanMemberUpdate);
  tap(component, &Quorvane::ClanMemberRemoved);
  tap(component, &Quorvane::ClanRankChanged);
  tap(component, &Quorvane::ClanMOTD);
  tap(component, &Quorvane::ClanInvitation);
  tap(component, &Quorvane::ClanResult);
  tap(component, &Quorvane::ClanMemberInfo);
}

QByteArray escapeBytes(const QByteArray& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.append(c);
    } else {
      out.append("\\x");
      out.append(digits[b >> 4]);
      out.append(digits[b & 0x0F]);
    }
  }
  return out;
}

QByteArray formatEvent(const QByteArray& name, const QVariantList& args) {
  QByteArray line = name;
  for (const QVariant& arg : args) {
    line.append('\t');
    switch (arg.metaType().id()) {
      case QMetaType::Bool: line.append(arg.toBool() ? "True" : "False"); break;
      case QMetaType::QByteArray: line.append(escapeBytes(arg.toByteArray())); break;
      case QMetaType::QByteArrayList: {
        QByteArrayList items;
        for (const QByteArray& item : arg.value<QByteArrayList>()) items.append(escapeBytes(item));
        line.append(items.join(','));
        break;
      }
      default: line.append(QByteArray::number(arg.toLongLong())); break;
    }
  }
  return line;
}

}  // namespace quorvane
