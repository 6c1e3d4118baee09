/*
 * Shows the program's emblem, version, credits and a short guide in a small window of fixed size.
 * The constructor builds the controls at fixed positions and calls FormCreate last, which fills in
 * the version. The button hides the window, so the same object can be shown again.
 */
#include "TFormAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Shell.h"

namespace karvolin {
namespace {

// Callers step Top by 16 while the label is 17 high, so neighbouring frames overlap by one pixel:
// the line at 56 covers rows 56 to 72, and the next starts at 72.
QLabel* SunkenLine(const QString& Text, int Top, const char* Name, QWidget* Parent) {
  auto* label = new QLabel(Text, Parent);
  label->setObjectName(Name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setGeometry(21, Top, 250, 17);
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

TFormAbout::TFormAbout(Shell& /*App*/) : QWidget(nullptr) {
  setObjectName("FormAbout");
  setWindowTitle(QStringLiteral("关于"));
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  setFixedSize(297, 316);
  move(401, 221);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(32, 8, 33, 33);
  Image1->setPixmap(AppIcon().pixmap(32, 32));

  StaticText1 = new QLabel(QStringLiteral("Karvolin - Tessaril"), this);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setGeometry(96, 8, 148, 16);
  StaticText1->setAlignment(Qt::AlignCenter);

  LabelVER = new QLabel(this);
  LabelVER->setObjectName("LabelVER");
  LabelVER->setGeometry(112, 32, 97, 13);

  StaticText3 =
      SunkenLine(QStringLiteral("本软件为免费软件，可以自由复制和传播。"), 56, "StaticText3", this);
  StaticText4 = SunkenLine(QStringLiteral("作者：Karvolin 开发组"), 72, "StaticText4", this);
  StaticText5 =
      SunkenLine(QStringLiteral("联系：请在项目的问题跟踪页留言。"), 88, "StaticText5", this);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(8, 120, 281, 161);
  Memo1->setReadOnly(true);
  // With the bar permanently shown, the width left for wrapping does not depend on the length of
  // the text.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The notice is a char array, so its bytes are decoded explicitly as UTF-8.
  Memo1->setPlainText(QString::fromUtf8(kNotice));

  Button1 = new QPushButton(QStringLiteral("确定"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(112, 288, 65, 25);
  connect(Button1, &QPushButton::clicked, this, &TFormAbout::Button1Click);

  FormCreate();
}

// Needs LabelVER to exist. fromUtf16 gets no length and reads up to the terminating zero of
// AppVersion.
void TFormAbout::FormCreate() {
  LabelVER->setText(QStringLiteral("版本：") + QString::fromUtf16(AppVersion));
}

void TFormAbout::Button1Click() {
  hide();
}

}  // namespace karvolin
