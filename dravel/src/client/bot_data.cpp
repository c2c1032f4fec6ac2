// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/bot_data.h"

#include "client/chat_view.h"
#include "client/image_list.h"
#include "client/user_list_entry.h"

#include <QListWidget>
#include <QTextEdit>

namespace dravel {

namespace {
bool listedAtTop(qint32 flags) { return (flags & 0x03) != 0; }
}  // namespace

QString BotData::keyOf(const QString& name) {
  QString key = name;
  key.remove(u'*');
  return key.toCaseFolded();
}

void BotData::AddUser(const ChannelUser& Userdata) {
  const QString key = keyOf(Userdata.name);
  if (sequenceOf.contains(key)) return;
  sequenceOf.insert(key, nextSequence);
  order.emplace(nextSequence++, Listed{Userdata, listedAtTop(Userdata.flags)});
}

void BotData::RemoveUser(const QString& name) {
  const auto found = sequenceOf.constFind(keyOf(name));
  if (found == sequenceOf.cend()) return;
  order.erase(*found);
  sequenceOf.erase(found);
}

void BotData::ChangeFlags(qint32 Flags, const QString& username, qint16 icon) {
  const auto found = sequenceOf.find(keyOf(username));
  if (found == sequenceOf.end()) return;
  auto node = order.extract(*found);
  node.mapped().user.flags = Flags;
  node.mapped().user.icon = icon;
  if (Flags & 0x02) {
    node.key() = nextSequence;
    node.mapped().atTop = true;
    *found = nextSequence++;
  }
  order.insert(std::move(node));
}

qint32 BotData::UserCount() const { return qint32(order.size()); }

void BotData::ClearUserList() {
  order.clear();
  sequenceOf.clear();
}

ChannelUser BotData::getuserd(const QString& username) const {
  const auto found = sequenceOf.constFind(username.toCaseFolded());
  if (found == sequenceOf.cend()) return {};
  return order.at(*found).user;
}

QList<ChannelUser> BotData::users() const {
  QList<ChannelUser> all;
  all.reserve(qsizetype(order.size()));
  for (const auto& [sequence, listed] : order) all.append(listed.user);
  return all;
}

void BotData::FillUserList(QListWidget& lstusers, const ImageList& ImgLst) const {
  lstusers.clear();
  for (const auto& [sequence, listed] : order) {
    QListWidgetItem* item = userListEntry(ImgLst, listed.user);
    if (listed.atTop)
      lstusers.insertItem(0, item);
    else
      lstusers.addItem(item);
  }
  lstusers.update();
}

void BotData::addbuffer(const ChatLine& saElements) {
  if (chat.size() >= kHistoryLimit) chat.remove(0, 2);
  chat.append(saElements);
}

bool BotData::isTimestampEntry(const ChatLine& entry) {
  if (entry.size() != 1 || entry.first().colour != colours::White) return false;
  const QString& t = entry.first().text;
  if (t == u"[] ") return true;
  if (t.size() != 11 || t[0] != u'[' || t[3] != u':' || t[6] != u':' || t[9] != u']' || t[10] != u' ') return false;
  for (int i : {1, 2, 4, 5, 7, 8})
    if (!t[i].isDigit()) return false;
  return true;
}

void BotData::FillChat(QTextEdit& RTBc, bool timestamps) const {
  chat_view::clear(RTBc);
  const chat_view::EditBlock oneChange(RTBc);  // laid out once, not once per entry
  for (const ChatLine& entry : chat) {
    if (entry.isEmpty() || entry.size() > 4) continue;
    if (!timestamps && isTimestampEntry(entry)) continue;
    chat_view::addChat(RTBc, entry);
  }
}

}  // namespace dravel
