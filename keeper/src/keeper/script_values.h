#pragma once

#include <QHash>
#include <QString>

namespace keeper {

// Values that user scripts keep between runs, by script (its file name, as
// "seen.js") and key. A value is JSON text. Each call returns false with the
// reason in *error (one line) when the store failed; nothing was changed then.
class ScriptValues {
public:
  virtual ~ScriptValues() = default;

  // *found is false, and *value empty, when the script has no such key.
  virtual bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) = 0;
  virtual bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) = 0;
  virtual bool RemoveValue(const QString& script, const QString& key, QString* error) = 0;
  // How many keys the script keeps, and their keys' and values' UTF-8 bytes together.
  virtual bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) = 0;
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
  bool PutValue(const QString& script, const QString& key, const QString& value, QString*) override {
    values_.insert({script, key}, value);
    return true;
  }
  bool RemoveValue(const QString& script, const QString& key, QString*) override {
    values_.remove({script, key});
    return true;
  }
  bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString*) override {
    *keys = 0;
    *bytes = 0;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
      if (it.key().first != script) continue;
      *keys += 1;
      *bytes += it.key().second.toUtf8().size() + it->toUtf8().size();
    }
    return true;
  }

private:
  QHash<std::pair<QString, QString>, QString> values_;
};

}  // namespace keeper
