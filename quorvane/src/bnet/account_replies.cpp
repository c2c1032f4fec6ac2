#include "bnet/account_replies.h"

#include "wire/byte_functions.h"

namespace quorvane {

std::optional<quint32> readAccountStatus(const QByteArray& frame) {
  if (frame.size() < 8) return std::nullopt;
  return static_cast<quint32>(dwordAt(frame, 4));
}

std::optional<bool> readAccountCreated(const QByteArray& frame) {
  const std::optional<quint32> status = readAccountStatus(frame);
  if (!status) return std::nullopt;
  return *status != 0;
}

}  // namespace quorvane
