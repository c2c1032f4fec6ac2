// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_scripts.h"

#include "event_printer.h"

#include "scripting/script_host.h"

#include <quorvane/event_tap.h>

#include <cstdio>

namespace cli {

namespace {

constexpr int kBot = 1;

}  // namespace

ConsoleScripts::ConsoleScripts(Quorvane& component, const QStringList& files, const QString& database,
                               keeper::Keeper* keeper) {
  if (database.isEmpty()) {
    std::fputs("quorvane-cli: scripts keep their storage in memory for this run (no --keeper database)\n", stderr);
  }
  scripting::ScriptHost::Options options;
  options.storageFile = database;
  m_host = std::make_unique<scripting::ScriptHost>(options);
  QObject::connect(m_host.get(), &scripting::ScriptHost::message, m_host.get(),
                   [this](const scripting::ScriptMessage& message) { print(message); });
  m_host->addBot(kBot, component);
  if (keeper) m_host->setKeeper(kBot, keeper);
  m_host->load(files);
}

ConsoleScripts::~ConsoleScripts() = default;

void ConsoleScripts::print(const scripting::ScriptMessage& message) {
  const QByteArray text = quorvane::escapeBytes(message.text.toUtf8());
  if (message.kind == scripting::ScriptMessage::Kind::Print) {
    printLine(stderr, quorvane::escapeBytes(message.script.toUtf8()) + ": " + text);
  } else {
    printLine(stderr, "quorvane-cli: " + text);
  }
}

}  // namespace cli
