// SPDX-License-Identifier: GPL-3.0-or-later
// The client's two heavy window updates. Chat lines into the chat view, which
// trims itself near 15000 characters, beside the same runs inserted into a
// bare text document; and a 2,000-user channel rebuilt into the user list,
// beside adding the same names as plain entries. Also what making a line's
// server text safe to show costs (a name and a message), beside writing it.

#include "client/bot_data.h"
#include "client/chat_view.h"
#include "client/colours.h"
#include "client/image_list.h"
#include "tools/display_text.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

using namespace dravel;

namespace {

// A timestamp and a talk line of a typical length.
const ChatLine kStampRuns{{colours::White, QStringLiteral("[21:14:03] ")}};
const ChatLine kTalkRuns{
    {colours::Teal, QStringLiteral("SomeUser")},
    {colours::White, QStringLiteral(": a line of ordinary chat, about sixty characters long\r\n")}};

void BaselineInsertIntoBareDocument(benchmark::State& state) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  QTextCharFormat format;
  int lines = 0;
  for (auto _ : state) {
    for (const ChatLine* line : {&kStampRuns, &kTalkRuns})
      for (const ChatRun& run : *line) {
        format.setForeground(QColor(Qt::white));
        cursor.insertText(run.text, format);
      }
    if (++lines == 200) {  // about the view's steady size, without a trim
      state.PauseTiming();
      doc.clear();
      cursor = QTextCursor(&doc);
      lines = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void AddChatWithTrim(benchmark::State& state) {
  QTextEdit view;
  view.resize(400, 300);
  view.show();
  for (int i = 0; i < 300; ++i) {  // past the trim: the view holds its steady size
    chat_view::appendRuns(view, kStampRuns);
    chat_view::addChat(view, kTalkRuns);
  }
  for (auto _ : state) {
    chat_view::appendRuns(view, kStampRuns);
    chat_view::addChat(view, kTalkRuns);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["chars"] = chat_view::plainLength(view);
}

// The name and the message of a talk line made safe to show: plain text, and
// a right-to-left line with a line break, which is isolated and rewritten.
void ShowTalkLineText(benchmark::State& state, const QString& name, const QString& text) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(shownText(name));
    benchmark::DoNotOptimize(shownText(text));
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int kUsers = 2000;

BotData bigChannel() {
  BotData bot;
  for (int i = 0; i < kUsers; ++i) {
    const qint32 flags = i % 50 == 0 ? 0x02 : (i % 7 == 0 ? 0x10 : 0);
    bot.AddUser(
        {QStringLiteral("User%1").arg(i), qint16(1 + i % 15), flags, i % 400, QStringLiteral("Starcraft"), "STAR"});
  }
  return bot;
}

void BaselineAddPlainEntries(benchmark::State& state) {
  QStringList names;
  for (const ChannelUser& user : bigChannel().users()) names << user.name;
  QListWidget list;
  list.resize(185, 300);
  list.show();
  for (auto _ : state) {
    list.clear();
    list.addItems(names);
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
}

void FillUserList2000(benchmark::State& state) {
  const BotData bot = bigChannel();
  const ImageList images;
  QListWidget list;
  list.setIconSize(ImageList::kSize);
  list.resize(185, 300);
  list.show();
  for (auto _ : state) bot.FillUserList(list, images);
  state.SetItemsProcessed(state.iterations() * kUsers);
}

}  // namespace

BENCHMARK(BaselineInsertIntoBareDocument);
BENCHMARK(AddChatWithTrim);
BENCHMARK_CAPTURE(ShowTalkLineText, plain, QStringLiteral("SomeUser"),
                  QStringLiteral("a line of ordinary chat, about sixty characters long"));
BENCHMARK_CAPTURE(ShowTalkLineText, right_to_left, QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
                  QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, a line of chat\r\nof sixty"));
BENCHMARK(BaselineAddPlainEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(FillUserList2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
