// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/event_presenter.h"

#include "client/chat_view.h"
#include "client/mainfrm.h"
#include "settings/text_decoding.h"

#include <keeper/name_rules.h>

#include <quorvane/quorvane.h>

namespace dravel {

EventPresenter::EventPresenter(Mainfrm& window) : w(window) {}

void EventPresenter::attach(Quorvane& c, int i) {
  // The window is the context: nothing reaches a handler once it is gone.
  QObject::connect(&c, &Quorvane::BNLSConnecting, &w, [this, i] { BNLSConnecting(i); });
  QObject::connect(&c, &Quorvane::BNLSConnected, &w, [this, i] { BNLSConnected(i); });
  QObject::connect(&c, &Quorvane::BNLSDisconnected, &w, [this, i] { BNLSDisconnected(i); });
  QObject::connect(&c, &Quorvane::BNLSError, &w,
                   [this, i](qint16 number, const QByteArray& text) { BNLSError(i, number, text); });
  QObject::connect(&c, &Quorvane::BNLSAuthEvent, &w, [this, i](bool success) { BNLSAuthEvent(i, success); });
  QObject::connect(&c, &Quorvane::BnetConnecting, &w, [this, i] { BnetConnecting(i); });
  QObject::connect(&c, &Quorvane::BnetConnected, &w, [this, i] { BnetConnected(i); });
  QObject::connect(&c, &Quorvane::BnetDisconnected, &w, [this, i] { BnetDisconnected(i); });
  QObject::connect(&c, &Quorvane::BnetError, &w,
                   [this, i](qint16 number, const QByteArray& text) { BnetError(i, number, text); });
  QObject::connect(&c, &Quorvane::PasswordChange, &w, [this, i](bool success) { PasswordChange(i, success); });
  QObject::connect(&c, &Quorvane::LogonEvent, &w, [this, i](qint32 code) { LogonEvent(i, code); });
  QObject::connect(&c, &Quorvane::VersionCheck, &w, [this, i](qint32 code) { VersionCheck(i, code); });
  QObject::connect(&c, &Quorvane::LoggedOnAs, &w,
                   [this, i](const QByteArray& name, const QByteArray& account, const QByteArray& statstring) {
                     LoggedOnAs(i, name, account, statstring);
                   });
  QObject::connect(&c, &Quorvane::LogonFailed, &w, [this, i](const QByteArray& reason, const QByteArray& description) {
    LogonFailed(i, reason, description);
  });
  QObject::connect(&c, &Quorvane::JoinedChannel, &w,
                   [this, i](const QByteArray& name, qint32 flags, bool) { JoinedChannel(i, name, flags); });
  QObject::connect(&c, &Quorvane::UserInChannel, &w,
                   [this, i](const QByteArray& name, qint32 flags, const QByteArray& text, qint32 ping,
                             const QByteArray& product, bool) { UserInChannel(i, name, flags, text, ping, product); });
  QObject::connect(&c, &Quorvane::UserJoins, &w,
                   [this, i](const QByteArray& name, qint32 flags, const QByteArray& text, qint32 ping,
                             const QByteArray& product, bool) { UserJoins(i, name, flags, text, ping, product); });
  QObject::connect(&c, &Quorvane::UserLeaves, &w,
                   [this, i](const QByteArray& name, qint32, bool) { UserLeaves(i, name); });
  QObject::connect(&c, &Quorvane::FlagsUpdate, &w,
                   [this, i](const QByteArray& name, qint32 flags, const QByteArray& text, qint32, bool) {
                     FlagsUpdate(i, name, flags, text);
                   });
  QObject::connect(
      &c, &Quorvane::UserTalk, &w,
      [this, i](const QByteArray& name, qint32, const QByteArray& text, qint32, bool) { UserTalk(i, name, text); });
  QObject::connect(
      &c, &Quorvane::UserEmote, &w,
      [this, i](const QByteArray& name, qint32, const QByteArray& text, bool) { UserEmote(i, name, text); });
  QObject::connect(
      &c, &Quorvane::WhisperFromUser, &w,
      [this, i](const QByteArray& name, qint32, const QByteArray& text, bool) { WhisperFromUser(i, name, text); });
  QObject::connect(&c, &Quorvane::WhisperToUser, &w,
                   [this, i](const QByteArray& name, qint32, const QByteArray& text, qint32, bool) {
                     WhisperToUser(i, name, text);
                   });
  QObject::connect(&c, &Quorvane::ServerInfo, &w, [this, i](const QByteArray& text, bool) { ServerInfo(i, text); });
  QObject::connect(&c, &Quorvane::ServerError, &w, [this, i](const QByteArray& text, bool) { ServerError(i, text); });
  QObject::connect(&c, &Quorvane::SomethingUnknown, &w,
                   [this, i](const QByteArray& text, bool) { SomethingUnknown(i, text); });
  QObject::connect(&c, &Quorvane::KeyReturn, &w, [this, i](const QByteArray& name, const QByteArray& value) {
    w.KeyReturn(i, decodeText(name), decodeText(value));
  });
  attachStayingOnline(c, i);
}

QString EventPresenter::userName(qint16 bot, const QByteArray& Username, bool onDiablo) const {
  const QString shown = decodeText(keeper::ShownName(Username, onDiablo));
  if (onDiablo || shown.startsWith(u'*')) return shown;
  // A Diablo II user named by bare account (talk and leaves carry no
  // product) is shown as the list shows them.
  const QString listed = w.Bots[bot].getuserd(shown).name;
  return listed == QLatin1Char('*') + shown ? listed : shown;
}

void EventPresenter::recordInHistory(qint16 bot, const ChatLine& line) {
  w.keepInHistory(bot, w.TimestampEntry());
  w.keepInHistory(bot, line);
}

void EventPresenter::show(qint16 bot, const ChatLine& line) {
  if (!w.isViewed(bot)) return;
  const chat_view::EditBlock oneChange(*w.RTBc);  // the time and the line laid out together
  w.AddTimestamp();
  w.AddChat(line);
}

void EventPresenter::record(qint16 bot, const ChatLine& line) {
  recordInHistory(bot, line);
  show(bot, line);
}

}  // namespace dravel
