#include "shell/WindowParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QShortcut>
#include <QWidget>

#include "shell/Shell.h"

namespace karvolin {

void DressWindow(QWidget& window, const char* name, const QString& title, Qt::WindowFlags flags) {
  window.setObjectName(name);
  window.setWindowTitle(title);
  window.setWindowIcon(AppIcon());
  if (flags != Qt::WindowFlags()) window.setWindowFlags(flags);
}

void CloseOnEscape(QWidget& window, const std::function<void()>& close) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  QObject::connect(escape, &QShortcut::activated, &window, close);
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QWidget* button : buttons) row->addWidget(button);
  return row;
}

QCheckBox* MainContentBox(QWidget* parent) {
  auto* box = Named(new QCheckBox(QStringLiteral("只提取正文"), parent), "mainContentBox");
  box->setToolTip(QStringLiteral(
      "只保留网页的正文或论坛帖子的全部楼层，去掉导航、侧栏、推荐链接、评论框和页脚；"
      "找不到正文的网页照常转换全文。"));
  return box;
}

}  // namespace karvolin
