// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/shared_store_view.h"

namespace keeper {

template <typename Change>
bool SharedStoreView::Own(Change&& change) {
  // Without a counting store, loaded_ is never moved.
  if (!counted_) return change();
  const qint64 before = counted_->Generation();
  const bool ok = change();
  const qint64 after = counted_->Generation();
  // One step more is this change alone; more than one, someone else's too.
  if (loaded_ == before && after == before + 1) loaded_ = after;
  return ok;
}

bool SharedStoreView::Load(UsersSnapshot* snapshot, QString* error) {
  if (!counted_) return store_.Load(snapshot, error);
  QString lost;
  // The loss seen now is kept so that ChangedElsewhere reports only a different one. It is empty
  // when the file holds or the store is not SQLite.
  lossLoaded_ = !sqlite_ || sqlite_->FileHolds(&lost) ? QString() : lost;
  // Read before the data: a change that lands during the load is seen again.
  const qint64 generation = counted_->Generation();
  // The shared copy is used only when nothing is lost and it was read at the current generation.
  if (last_ && lossLoaded_.isEmpty() && last_->generation == generation) {
    *snapshot = last_->data;
    loaded_ = generation;
    return true;
  }
  if (!store_.Load(snapshot, error)) return false;
  const qint64 upTo = counted_->LoadedGeneration();
  // A negative answer from LoadedGeneration falls back to the generation read before the load.
  loaded_ = upTo >= 0 ? upTo : generation;
  // Other views loading at this generation then copy this snapshot instead of reading the store.
  if (last_) *last_ = {loaded_, *snapshot};
  return true;
}

bool SharedStoreView::ChangedElsewhere() {
  if (!counted_) return store_.ChangedElsewhere();
  QString lost;
  // A lost file is news only when it differs from the loss this keeper's last Load saw.
  if (sqlite_ && !sqlite_->FileHolds(&lost)) return lost != lossLoaded_;
  return counted_->Generation() != loaded_;
}

bool SharedStoreView::PutEntry(const Entry& entry, QString* error) {
  return Own([&] { return store_.PutEntry(entry, error); });
}

bool SharedStoreView::RemoveEntry(const QByteArray& name, const QByteArray& by, bool* removed, QString* error) {
  return Own([&] { return store_.RemoveEntry(name, by, removed, error); });
}

bool SharedStoreView::PutBan(const Ban& ban, QString* error) {
  return Own([&] { return store_.PutBan(ban, error); });
}

bool SharedStoreView::RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray& by, bool* removed,
                                QString* error) {
  return Own([&] { return store_.RemoveBan(channel, name, by, removed, error); });
}

bool SharedStoreView::AddMail(Mail* mail, QString* error) {
  return Own([&] { return store_.AddMail(mail, error); });
}

bool SharedStoreView::ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) {
  return Own([&] { return store_.ClaimMail(id, until, now, claimed, error); });
}

bool SharedStoreView::ReleaseMail(qint64 id, QString* error) {
  return Own([&] { return store_.ReleaseMail(id, error); });
}

bool SharedStoreView::TakeMail(qint64 id, bool* taken, QString* error) {
  return Own([&] { return store_.TakeMail(id, taken, error); });
}

bool SharedStoreView::PutRule(Rule* rule, QString* error) {
  return Own([&] { return store_.PutRule(rule, error); });
}

bool SharedStoreView::RemoveRule(qint64 id, const QByteArray& by, bool* removed, QString* error) {
  return Own([&] { return store_.RemoveRule(id, by, removed, error); });
}

}  // namespace keeper
