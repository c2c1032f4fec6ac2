// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <tuple>
#include <vector>

namespace keeper {

// Values that user scripts keep between runs, by script (its file name, as
// "seen.js") and key. A value is JSON text. Each call returns false with the
// reason in *error (one line) when the store failed; nothing was changed then.
class ScriptValues {
public:
  struct Stored {
    QString Script;
    QString Key;
    QString Value;
    friend bool operator==(const Stored&, const Stored&) = default;
  };

  virtual ~ScriptValues() = default;

  // *found is false, and *value empty, when the script has no such key.
  virtual bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) = 0;
  virtual bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) = 0;
  virtual bool RemoveValue(const QString& script, const QString& key, QString* error) = 0;
  // How many keys the script keeps, and their keys' and values' UTF-8 bytes together.
  virtual bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) = 0;
  // Every value of every script, by script and key (to copy a database).
  virtual bool AllValues(std::vector<Stored>* values, QString* error) {
    values->clear();
    if (error) *error = QStringLiteral("these values cannot be listed");
    return false;
  }
};

// Values kept in memory for as long as the object lives: for a host without a database.
class MemoryScriptValues final : public ScriptValues {
public:
  bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString*) override {
    const auto it = values_.constFind({script, key});
    *found = it != values_.constEnd();
    *value = *found ? *it : QString();
    return true;
  }
  bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) override {
    RemoveValue(script, key, error);
    values_.insert({script, key}, value);
    Usage& usage = usage_[script];
    usage.keys += 1;
    usage.bytes += key.toUtf8().size() + value.toUtf8().size();
    return true;
  }
  bool RemoveValue(const QString& script, const QString& key, QString*) override {
    const auto it = values_.constFind({script, key});
    if (it == values_.constEnd()) return true;
    Usage& usage = usage_[script];
    usage.keys -= 1;
    usage.bytes -= key.toUtf8().size() + it->toUtf8().size();
    values_.erase(it);
    return true;
  }
  bool AllValues(std::vector<Stored>* values, QString*) override {
    values->clear();
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
      values->push_back({it.key().first, it.key().second, it.value()});
    }
    std::sort(values->begin(), values->end(),
              [](const Stored& a, const Stored& b) { return std::tie(a.Script, a.Key) < std::tie(b.Script, b.Key); });
    return true;
  }
  bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString*) override {
    const Usage usage = usage_.value(script);
    *keys = usage.keys;
    *bytes = usage.bytes;
    return true;
  }

private:
  struct Usage {
    qint64 keys = 0;
    qint64 bytes = 0;
  };
  QHash<std::pair<QString, QString>, QString> values_;
  QHash<QString, Usage> usage_;
};

}  // namespace keeper
