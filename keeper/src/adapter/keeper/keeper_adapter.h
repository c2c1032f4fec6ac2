// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/keeper.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Quorvane;

namespace keeper {

// One keeper wired to one component: the component's chat events (not the
// simulated ones; users with their product, ping and the description of
// their statstring, which names their level, for the rules) and the bot's own name and channel go to the keeper; its
// removals leave through SendRemoval (ahead of waiting chat when the send queue
// is on), its chat lines through SendChat (never a server command; a mail's
// whisper is told back when it left or could not), the few commands it makes
// itself through Send; its notices go to the host as
// KeeperNotice; its clan requests become the component's clan calls, and their
// answers go back to it by cookie. The host passes its owner's input lines through OwnerLine, and
// calls Refresh when the store tells it of a change (one watch for all its
// keepers, ThreadedStoreAccess::WatchChanges). The keeper claims the voice of
// its channel on the component's server and renews it on a heartbeat.
//
// The keeper and the component belong to the host; the adapter only uses them.
// The component may go first (nothing more is sent then); the keeper must
// outlive the adapter.
class KeeperAdapter : public QObject {
  Q_OBJECT
public:
  KeeperAdapter(Keeper& keeper, Quorvane& component, QObject* parent = nullptr);
  ~KeeperAdapter() override;

  Keeper& keeper() { return m_keeper; }

  // A line the owner typed. True when it was a keeper command: the host must
  // not send it to the server (the keeper's answer comes as a KeeperNotice).
  bool OwnerLine(const QByteArray& line);

  // Looks for changes in the store now: the host calls it when told of one.
  void Refresh();

signals:
  // One thing the keeper did or declined, or an answer to the owner.
  void KeeperNotice(const keeper::Notice& notice);
  // The keeper's trigger or greeting changed by a command (keeper().Config()).
  void ConfigChanged(const keeper::KeeperConfig& config);

private:
  // Sends the actions, then tells the host.
  void apply(const Output& out);
  // Makes a clan request through the component; the keeper's answer where it could not.
  Output clanRequest(const Action& action);
  void disconnected();

  Keeper& m_keeper;
  QPointer<Quorvane> m_component;
  QTimer m_heartbeat;
  QHash<qint32, qint64> m_clanCookies;  // the component's cookie -> the keeper's ticket
};

}  // namespace keeper
