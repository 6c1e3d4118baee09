/*
 * Shows the built-in guide, an HTML text compiled into the program, in a text browser that fills a
 * window of its own. The constructor does all the work: it loads the text, sizes the window and
 * ties Escape to closing. No file is read, so the help needs no installed data.
 */
#include "shell/HelpWindow.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include "shell/Shell.h"
#include "shell/UiFont.h"
#include "shell/WindowParts.h"

namespace karvolin {
namespace {

// Each line break is removed before display, so words that need a space between them must have it
// within a line. The text names commands, shortcuts and limits, so a change to one of those needs
// a change here too.
const char Guide[] = R"(
<h2>Karvolin 使用帮助</h2>
<p>Karvolin 把保存下来的简体中文网页（.htm、.html、.php、.cgi、.asp、view*）和文本文件
整理成干净、排好版的纯文本：去掉网页标记、脚本、表单、链接和广告，把断开的行接成段落，
每段开头缩进两个全角空格。</p>

<h3>一、收集文件</h3>
<p>程序启动后，屏幕右上角出现一个小小的拖放窗口“KVL”。把要处理的文件拖到窗口上，
窗口会显示文件个数和总大小。也可以在命令行上写出文件（karvolin 文件…），
或选“添加文件…”在对话框中一次选择多个文件；把文件拖到处理窗口上同样会加入列表。
拖入文件夹，或选“添加文件夹…”选择一个文件夹，会加入其中（含各层子文件夹）所有的网页和文本
（.htm .html .php .cgi .asp、名称以 view 开头的文件和 .txt），按名称的自然顺序排列（p9 在 p10 之前，
第2章在第10章之前）；隐藏的文件和文件夹、.old 备份文件不会加入。文件夹中没有可处理的文件时，状态栏和日志会说明。
程序已经运行时，再次启动会把文件交给正在运行的程序。右键单击“请把文件拖入”或任务栏图标，可以显示文件列表、
清除文件列表、打开设置或退出程序。拖住窗口可以移动它；最小化时它会隐藏，
双击任务栏图标或选“显示/隐藏窗口”可以让它重新出现（桌面没有任务栏图标区域时，
它不会隐藏，以免找不回来）。有任务栏图标时，点拖放窗口的关闭按钮（×）也只是把它藏到图标里；
要结束程序，请选图标菜单中的“退出”。同一个文件再次加入时不会重复列出，处理明细和处理窗口的状态栏会说明。</p>

<h3>二、处理文件</h3>
<p>双击拖放窗口打开处理窗口（只有一个文件时，会同时把它读进编辑区）。</p>
<ul>
<li><b>快速处理</b>（工具栏、“处理”菜单或右键菜单）：按定制处理中的选择处理列表中的全部文件。</li>
<li><b>定制处理</b>：选择保存方式（合并到编辑窗口、分别保存为文件、只处理编辑窗口中的文本）、
文件命名规则和各项处理内容，然后按“开始”。</li>
<li><b>处理设置</b>：查看智能分段所用的行尾字符，用上下箭头调整分段的最小字数（20 到 100）。</li>
</ul>
<p><b>繁简转换</b>：在“处理设置”中选择转换方式（繁体 → 简体、台湾或香港繁体 → 简体、
简体 → 繁体、台湾或香港繁体等；“繁体自动转简体”只转换繁体中文的文本），
之后每次处理都在读入文件后先做转换。<b>引号样式</b>可选直角引号「」『』或弯引号“”‘’，
处理结束时把文中的引号统一为这一种，外层与内层分开。处理窗口“处理”菜单中的“繁简转换”
直接转换编辑区的全部文本，或只改引号，按一次撤销（Ctrl+Z）即可恢复原文。
转换所需的 OpenCC 数据文件缺失时，程序会指出是哪个文件，文本保持不变。</p>
<p>处理时会弹出“处理明细”窗口，显示进度、每个文件删除的字节数和统计信息。
批量保存时，已存在的同名文件会先改名为 .old 备份。
在定制处理窗口中按“保存到文件夹…”选择一个文件夹，批量处理的结果就都保存在那里（来自拖入文件夹的文件按原来的子文件夹层次存放，
其他文件放在最上层，原文件夹不会被写入）；按“原文件旁”恢复为保存在原文件旁边。</p>

<h3>三、编辑与保存</h3>
<ul>
<li>“文件”菜单：读取列表文件、显示或清除当前列表、打开文件、保存文件（Ctrl+S）。
“保存为电子书（EPUB）…”把编辑区的全部文本保存为一本 EPUB 电子书，文中的章节标题成为书的目录，编辑区的文本不受影响。</li>
<li>“编辑”菜单：撤销（Ctrl+Z）、重做（Ctrl+Shift+Z 或 Ctrl+Y）、更新（清除撤销记录，先询问，Ctrl+N）、剪切、复制（有选中文字时可用）、粘贴、全选。</li>
<li>“搜索”菜单：查找（Ctrl+F）、替换（Ctrl+H）、搜索下一个（F3，重复上一次查找）。
查找从光标处开始，“区分大小写”和“全字匹配”都起作用；“替换”只替换选中的匹配文本，
然后选中下一处；“全部替换”可以一次撤销。</li>
<li>“处理”菜单中的“字体设置”可以改变编辑区的字体。</li>
</ul>
<p>关闭处理窗口（Ctrl+Q）会清空文件列表和编辑区，并重新显示拖放窗口；
编辑区的文本（编辑过的、处理得到的或打开的）尚未保存时，会先询问是否保存。
选“退出程序”结束 Karvolin。</p>
<p>处理选项、处理设置、编辑区字体和窗口位置保存在 ~/.config/karvolin/karvolin.conf，
下次启动时沿用；“处理设置”窗口中的“恢复默认设置”恢复默认值。</p>
)";

}  // namespace

// Without a parent this is a top-level window, and Qt deletes it with no other widget; whoever
// creates it must see to that.
HelpWindow::HelpWindow() : QWidget(nullptr) {
  DressWindow(*this, "helpWindow", QStringLiteral("Karvolin 使用帮助"));
  browser = new QTextBrowser(this);
  browser->setObjectName("browser");
  // The guide's source lines break inside Chinese sentences, where HTML would show a space.
  browser->setHtml(QString::fromUtf8(Guide).remove(u'\n'));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser);
  // Only the opening size, measured from the browser and not fixed in pixels; the user can still
  // resize the window.
  resize(TextBlockSize(*browser, 34, 26));
  // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
  CloseOnEscape(*this, [this] { close(); });
}

}  // namespace karvolin
