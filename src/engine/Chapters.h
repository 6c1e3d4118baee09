// Chapter headings of long texts: "第一回 灵根育孕源流出", "第12章：归来", "序章", "番外一",
// "Chapter 3", or numbered lines such as "001" or "一、" where they recur like headings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace karvolin {

// One chapter heading of a text.
struct ChapterHeading {
  std::size_t line = 0;    // 0-based line of the text it was found in
  std::size_t offset = 0;  // byte offset of that line's start
  std::string title;       // the line without the spaces around it (GBK/GB18030)
};

// Finds the chapter headings of Text (GBK/GB18030, lines ended by CR LF), in order. A heading is
// a short line of its own that does not end in a sentence or clause mark:
// - 第 + a number in Chinese or Arabic digits + 章/回/节/卷/集/部/篇, with or without a space or
//   title after it ("第一卷 第三章 …" counts once);
// - 序章, 楔子, 引子, 序, 序言, 前言, 引言, 后记, 尾声, 终章, 番外, with a number or a title;
// - "Chapter N" (digits, Roman numerals or English number words);
// - numbered lines ("001", "12 标题", "一、标题", "（一）标题"), only where a run of them
//   counts up at intervals like chapters', not like a list's.
// A body line that merely starts like one is no heading: a sentence, a line the wrap cut, or a
// number out of its run's sequence. Linear.
[[nodiscard]] std::vector<ChapterHeading> FindChapterHeadings(std::string_view text);

}  // namespace karvolin
