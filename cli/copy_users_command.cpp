// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_users_command.h"

#include "exit_codes.h"

#include "keeper/copy_users.h"
#include "keeper/users_store_address.h"

#include <cstdio>

namespace cli {

int copyUsers(const CopyUsersRequest& request) {
  const QString from = QString::fromLocal8Bit(request.from);
  const QString to = QString::fromLocal8Bit(request.to);
  const auto fail = [](const QString& why) {
    std::fprintf(stderr, "quorvane-cli: %s; nothing more was copied\n", why.toLocal8Bit().constData());
    return kExitUsage;
  };
  QString error;
  auto source = keeper::OpenUsersStore(from, keeper::SqliteUsersStore::OpenMode::ExistingOnly, &error);
  if (!source) return fail(error);
  auto target = keeper::OpenUsersStore(to, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!target) return fail(error);
  keeper::CopiedUsers copied;
  if (!keeper::CopyUsers(*source, *target, &copied, &error)) {
    return fail(
        QStringLiteral("cannot copy %1 to %2: %3").arg(keeper::ShownAddress(from), keeper::ShownAddress(to), error));
  }
  std::printf(
      "copied %lld entries, %lld bans, %lld mails, %lld script values, %lld rules and %lld history rows from %s to "
      "%s\n",
      static_cast<long long>(copied.Entries), static_cast<long long>(copied.Bans), static_cast<long long>(copied.Mails),
      static_cast<long long>(copied.Values), static_cast<long long>(copied.Rules),
      static_cast<long long>(copied.History), keeper::ShownAddress(from).toLocal8Bit().constData(),
      keeper::ShownAddress(to).toLocal8Bit().constData());
  return kExitOk;
}

}  // namespace cli
