#include "keeper/keeper.h"

#include "keeper/users_store.h"

namespace keeper {

struct Keeper::State {};

Keeper::Keeper(UsersStore& store, KeeperConfig config, Clock clock)
    : store_(store), config_(std::move(config)), clock_(std::move(clock)), state_(std::make_unique<State>()) {}
Keeper::~Keeper() = default;

bool Keeper::Load(QString* error) {
  UsersSnapshot snapshot;
  if (!store_.Load(&snapshot, error)) return false;
  list_.Assign(std::move(snapshot.Entries));
  loaded_ = true;
  return true;
}

Output Keeper::Refresh() { return {}; }
Output Keeper::LoggedOnAs(const QByteArray&) { return {}; }
Output Keeper::JoinedChannel(const QByteArray&) { return {}; }
Output Keeper::UserInChannel(const QByteArray&, qint32) { return {}; }
Output Keeper::UserJoins(const QByteArray&, qint32) { return {}; }
Output Keeper::UserLeaves(const QByteArray&) { return {}; }
Output Keeper::UserTalk(const QByteArray&, const QByteArray&) { return {}; }
Output Keeper::WhisperFromUser(const QByteArray&, const QByteArray&) { return {}; }
Output Keeper::UserEmote(const QByteArray&, const QByteArray&) { return {}; }
Output Keeper::FlagsUpdate(const QByteArray&, qint32) { return {}; }
Output Keeper::ServerInfo(const QByteArray&) { return {}; }
Output Keeper::ServerError(const QByteArray&) { return {}; }
Output Keeper::Disconnected() { return {}; }
Output Keeper::OwnerLine(const QByteArray&) { return {}; }

}  // namespace keeper
