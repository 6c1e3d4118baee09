#include "shell/AboutDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/Shell.h"

namespace karvolin {
namespace {

QLabel* SunkenLine(const QString& text, int top, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setGeometry(21, top, 250, 17);
  return label;
}

// The notice: the memo wraps its lines, so each paragraph is one line here.
const char kNotice[] =
    "Karvolin（Tessaril）把保存下来的简体中文网页和文本文件整理成干净、排好版的纯文本。\n"
    "\n"
    "使用方法：\n"
    "1. 把网页或文本文件拖到屏幕右上角的小窗口上；\n"
    "2. 双击小窗口，打开处理窗口；\n"
    "3. 选择“快速处理”，结果出现在编辑窗口里；\n"
    "4. 用“保存文件”保存结果。\n"
    "\n"
    "“定制处理”可以选择保存方式、文件命名规则和各项处理内容；"
    "“处理设置”显示智能分段所用的行尾字符和分段的最小字数。\n"
    "\n"
    "批量处理时，已存在的同名文件会先改名为 .old 备份，不会丢失。\n"
    "\n"
    "本程序不保存任何设置，每次启动都使用默认值。\n"
    "\n"
    "本程序按“原样”提供，不附带任何担保。使用本程序处理的文章，其版权归原作者所有。\n";

}  // namespace

AboutDialog::AboutDialog(Shell& /*App*/) : QWidget(nullptr) {
  setObjectName("aboutDialog");
  setWindowTitle(QStringLiteral("关于"));
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  setFixedSize(297, 316);
  move(401, 221);

  emblem = new QLabel(this);
  emblem->setObjectName("emblem");
  emblem->setGeometry(32, 8, 33, 33);
  emblem->setPixmap(AppIcon().pixmap(32, 32));

  nameLabel = new QLabel(QStringLiteral("Karvolin - Tessaril"), this);
  nameLabel->setObjectName("nameLabel");
  nameLabel->setGeometry(96, 8, 148, 16);
  nameLabel->setAlignment(Qt::AlignCenter);

  versionLabel = new QLabel(this);
  versionLabel->setObjectName("versionLabel");
  versionLabel->setGeometry(112, 32, 97, 13);

  distributionLabel = SunkenLine(QStringLiteral("本软件为免费软件，可以自由复制和传播。"), 56,
                                 "distributionLabel", this);
  authorLabel = SunkenLine(QStringLiteral("作者：Karvolin 开发组"), 72, "authorLabel", this);
  contactLabel =
      SunkenLine(QStringLiteral("联系：请在项目的问题跟踪页留言。"), 88, "contactLabel", this);

  noticeView = new QPlainTextEdit(this);
  noticeView->setObjectName("noticeView");
  noticeView->setGeometry(8, 120, 281, 161);
  noticeView->setReadOnly(true);
  noticeView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  noticeView->setPlainText(QString::fromUtf8(kNotice));

  okButton = new QPushButton(QStringLiteral("确定"), this);
  okButton->setObjectName("okButton");
  okButton->setGeometry(112, 288, 65, 25);
  connect(okButton, &QPushButton::clicked, this, &AboutDialog::CloseWindow);

  Initialize();
}

void AboutDialog::Initialize() {
  versionLabel->setText(QStringLiteral("版本：") + QString::fromUtf16(AppVersion));
}

void AboutDialog::CloseWindow() {
  hide();
}

}  // namespace karvolin
