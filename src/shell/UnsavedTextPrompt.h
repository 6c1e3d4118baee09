// The question before a text that was edited, or filled by a run or by opening a file, and not
// saved since, would be replaced or thrown away.
#pragma once

class QWidget;

namespace karvolin {

namespace platform {
class Dialogs;
}

enum class UnsavedAnswer { Save, Discard, Cancel };

// Asks "当前文本尚未保存，是否保存？" with 保存 / 不保存 / 取消; closing the box counts as 取消.
[[nodiscard]] UnsavedAnswer AskAboutUnsavedText(platform::Dialogs& dialogs, QWidget* parent);

}  // namespace karvolin
