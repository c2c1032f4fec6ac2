#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

// The status DWORD that the account replies (0x3A, 0x2A, 0x52, 0x53, 0x54)
// carry first. Nothing when the reply is too short to hold it.
std::optional<quint32> readAccountStatus(const QByteArray& frame);

// 0x2A: the account was created (status 1) or not (status 0).
std::optional<bool> readAccountCreated(const QByteArray& frame);

}  // namespace quorvane
