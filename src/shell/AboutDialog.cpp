/*
 * Builds the About window once, in its constructor: first the widgets, then the layouts that place
 * them, and last Initialize, which fills in the version. The window has no parent and stands on
 * its own. The button and the Escape key both lead to CloseWindow, which only hides it, so the
 * same object can be shown again.
 */
#include "shell/AboutDialog.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/Shell.h"
#include "shell/UiFont.h"
#include "shell/WindowParts.h"

namespace karvolin {
namespace {

// Makes one framed line of text. The parent owns the label, and the name set here is the one
// findChild can look it up by.
QLabel* SunkenLine(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

// The notice: the memo wraps its lines, so each paragraph is one line here.
const char Notice[] =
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
    "处理选项、处理设置、编辑区字体和窗口位置保存在 ~/.config/karvolin/karvolin.conf，"
    "下次启动时沿用；“处理设置”窗口中的“恢复默认设置”恢复默认值。\n"
    "\n"
    "本程序按“原样”提供，不附带任何担保。使用本程序处理的文章，其版权归原作者所有。\n";

}  // namespace

AboutDialog::AboutDialog(Shell& /*App*/) : QWidget(nullptr) {
  DressWindow(*this, "aboutDialog", QStringLiteral("关于"),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  emblem = new QLabel(this);
  emblem->setObjectName("emblem");
  // Twice the height of a text line, so the picture grows with the font.
  const int emblemSize = fontMetrics().height() * 2;
  emblem->setPixmap(AppIcon().pixmap(emblemSize, emblemSize));

  nameLabel = new QLabel(QStringLiteral("Karvolin - Tessaril"), this);
  nameLabel->setObjectName("nameLabel");
  nameLabel->setAlignment(Qt::AlignCenter);

  versionLabel = new QLabel(this);
  versionLabel->setObjectName("versionLabel");
  versionLabel->setAlignment(Qt::AlignCenter);

  distributionLabel = SunkenLine(QStringLiteral("本软件为免费软件，可以自由复制和传播。"),
                                 "distributionLabel", this);
  authorLabel = SunkenLine(QStringLiteral("作者：Karvolin 开发组"), "authorLabel", this);
  contactLabel =
      SunkenLine(QStringLiteral("联系：请在项目的问题跟踪页留言。"), "contactLabel", this);

  noticeView = new QPlainTextEdit(this);
  noticeView->setObjectName("noticeView");
  noticeView->setReadOnly(true);
  noticeView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The notice is a narrow string with Chinese text in it, so its bytes are decoded explicitly as
  // UTF-8.
  noticeView->setPlainText(QString::fromUtf8(Notice));
  noticeView->setMinimumSize(TextBlockSize(*noticeView, 22, 9));

  okButton = new QPushButton(QStringLiteral("确定"), this);
  okButton->setObjectName("okButton");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &AboutDialog::CloseWindow);

  auto* names = new QVBoxLayout;
  names->addWidget(nameLabel);
  names->addWidget(versionLabel);
  auto* head = new QHBoxLayout;
  head->addWidget(emblem);
  head->addLayout(names, 1);
  auto* button = new QHBoxLayout;
  // Equal stretches on both sides keep the button in the middle at any width.
  button->addStretch();
  button->addWidget(okButton);
  button->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(distributionLabel);
  layout->addWidget(authorLabel);
  layout->addWidget(contactLabel);
  // The only row with a stretch factor: extra height goes to the notice, while the lines above
  // keep theirs.
  layout->addWidget(noticeView, 1);
  layout->addLayout(button);

  CloseOnEscape(*this, [this] { CloseWindow(); });
  resize(sizeHint());

  Initialize();
}

// Needs versionLabel, so the constructor calls it only after the widgets exist.
void AboutDialog::Initialize() {
  versionLabel->setText(QStringLiteral("版本：") + QString::fromUtf16(AppVersion));
}

// Hides without deleting, so the public widget pointers stay valid.
void AboutDialog::CloseWindow() {
  hide();
}

}  // namespace karvolin
