// SPDX-License-Identifier: GPL-3.0-or-later
// The user list's delegate lays entries out exactly as the standard one does,
// though it measures each name only once.

#include "client/image_list.h"
#include "client/user_list_delegate.h"
#include "client_fixture.h"

#include <QCoreApplication>
#include <QListWidget>

using namespace dravel;

namespace {

struct TwoLists {
  ImageList images;
  QListWidget standard, remembering;
  TwoLists() {
    remembering.setItemDelegate(new UserListDelegate(&remembering));
    for (QListWidget* list : {&standard, &remembering}) {
      list->setIconSize(ImageList::kSize);
      list->resize(120, 300);
      list->show();
    }
  }
  void add(const QString& name, int image) {
    for (QListWidget* list : {&standard, &remembering})
      list->addItem(image ? new QListWidgetItem(images.icon(image), name) : new QListWidgetItem(name));
  }
  void expectSameLayout(const char* when) {
    QCoreApplication::processEvents();  // the lists lay their entries out
    ASSERT_EQ(standard.count(), remembering.count()) << when;
    for (int row = 0; row < standard.count(); ++row)
      EXPECT_EQ(standard.visualItemRect(standard.item(row)), remembering.visualItemRect(remembering.item(row)))
          << when << ", row " << row << " " << standard.item(row)->text().toStdString();
  }
};

TEST(UserListDelegate, LaysEntriesOutAsTheStandardDelegate) {
  TwoLists lists;
  lists.add("Bob", 4);
  lists.add("bob", 4);                // the same letters another size
  lists.add("WWWWWWWWWWWWWWWW", 12);  // wider than the list
  lists.add("Char*Account", 7);
  lists.add("plain", 0);  // no image
  lists.add("i", 15);
  lists.expectSameLayout("first layout");

  for (QListWidget* list : {&lists.standard, &lists.remembering}) {
    list->item(0)->setText("Bobby The Longest Name");
    list->item(4)->setIcon(lists.images.icon(9));
  }
  lists.expectSameLayout("text and image changed");

  for (QListWidget* list : {&lists.standard, &lists.remembering}) list->setFont(QFont("Tahoma", 16));
  lists.expectSameLayout("larger font");

  for (QListWidget* list : {&lists.standard, &lists.remembering}) list->setIconSize(QSize(14, 7));
  lists.expectSameLayout("smaller images");
}

}  // namespace
