#include "shell/WindowParts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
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

namespace {

// Qt offers Esc to a window's shortcut before an open drop-down list (a combo box's or a
// completer's) sees it, so the window would close with the list. While such a list is open it
// keeps the key, and closes itself as it does anywhere else.
class PopupKeepsEscape final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        QApplication::activePopupWidget() != nullptr) {
      event->accept();
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void CloseOnEscape(QWidget& window, const std::function<void()>& close) {
  static PopupKeepsEscape* const Filter = [] {
    auto* filter = new PopupKeepsEscape(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    return filter;
  }();
  (void)Filter;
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
