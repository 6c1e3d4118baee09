// The shell's platform layer: the lossless display codec, the editor's byte search and the
// editor control's byte positions.
#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QTest>

#include <string>
#include <string_view>

#include "shell/platform/EditorSearch.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

using namespace karvolin::platform;

namespace {

// CR LF, a lone CR and a lone LF each become CR LF, as the editor's text has them.
std::string WithCrLfBreaks(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      // Takes the LF along with its CR, so the pair gives one break: CR CR LF becomes two breaks,
      // not three. The length check keeps a CR in last place from reading past the end.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (bytes[i] == '\n') {
      out += "\r\n";
    } else {
      out += bytes[i];
    }
  }
  return out;
}

// Comparing hex text makes a failed QCOMPARE show the exact bytes. The explicit size keeps
// embedded NULs: the three bytes of a, NUL, b give "61 00 62".
QByteArray Hex(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' ');
}

// Random bytes without NUL, drawn so that every kind of sequence turns up often: ASCII, line
// breaks, valid GBK pairs, lone lead bytes, 0x80, 0xFF, bad trails, four-byte sequences.
std::string RandomText(QRandomGenerator& random, int length) {
  std::string out;
  // The length is a lower limit: every pass adds one, two or four bytes, so a request for 1 byte
  // can return 4.
  while (static_cast<int>(out.size()) < length) {
    const auto pick = random.bounded(10);
    // Both ends are included; bounded() leaves out its upper limit, hence the + 1. No call passes
    // a low end under 1, which is what keeps NUL out.
    auto byteIn = [&random](unsigned low, unsigned high) {
      return static_cast<char>(low + random.bounded(high - low + 1));
    };
    // Picks 5 to 9 all land in the default, so half the draws are a lead byte with a trail from
    // 0x40 up. That range still includes 0x7F, which is no valid trail.
    switch (pick) {
      case 0:
        out += byteIn(1, 0xFF);
        break;
      case 1:
        out += byteIn(0x80, 0xFF);
        break;
      case 2:
        out += (random.bounded(2) != 0) ? '\r' : '\n';
        break;
      case 3:
        out += byteIn(0x81, 0xFE);
        out += byteIn(0x30, 0x39);
        out += byteIn(0x81, 0xFE);
        out += byteIn(0x30, 0x39);
        break;
      case 4:
        out += byteIn(0x81, 0xFE);
        out += byteIn(1, 0x3F);
        break;
      default:
        out += byteIn(0x81, 0xFE);
        out += byteIn(0x40, 0xFE);
        break;
    }
  }
  return out;
}

}  // namespace

// The codec, search and replace tests run from static tables, and their _data functions pass only
// a row index, so the byte strings with NULs and stray bytes never go through QtTest's own data
// columns. The editor tests without a table build their own GbkEdit, so they share no text,
// selection or undo history; only the clipboard is common to the process.
class PlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void CodecCases_data();
  void CodecCases();
  void CodecRoundTripOfRandomBytes();
  void EditorRoundTripOfRandomBytes();
  void FindText_data();
  void FindText();
  void ReplaceAll_data();
  void ReplaceAll();
  void EditorBytePositions();
  void EditorSelectionInsideCharacter();
  void EditorFindAndReplaceSelection();
  void EditorReplaceBytes_data();
  void EditorReplaceBytes();
  void EditorUndoAndClearUndo();
  void EditorClipboardKeepsRawBytes();
};

// One conversion there and back. back differs from bytes only where the input has a lone CR or LF,
// because the display keeps a single \n for each kind of break and can only return CR LF.
struct CodecRow {
  const char* name;
  std::string_view bytes;
  std::u32string_view display;
  std::string_view back;  // what comes out again
};

// A byte that belongs to no character shows as U+F700 plus its value, so D6 becomes U+F7D6 and
// returns as D6. Bytes below 0x80 after it are read afresh: 81 7F shows as U+F781 and U+007F. The
// NUL row needs explicit lengths, since a string_view made from the bare literal would end at the
// NUL.
const CodecRow CodecRows[] = {
    {"empty", "", U"", ""},
    {"ascii", "abc", U"abc", "abc"},
    {"two-byte 中文", "\xD6\xD0\xCE\xC4", U"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
    {"ideographic space", "\xA1\xA1", U"\u3000", "\xA1\xA1"},
    // 億 holds a "|" as its trail byte; it must stay one character.
    {"trail byte 7C", "\x83\x7C", U"\u5104", "\x83\x7C"},
    {"lone lead at end", "a\xD6", U"a\uF7D6", "a\xD6"},
    {"byte 80", "\x80", U"\uF780", "\x80"},
    {"byte FF", "\xFF", U"\uF7FF", "\xFF"},
    {"bad trail 7F", "\x81\x7F", U"\uF781\u007F", "\x81\x7F"},
    {"lead before CR LF", "\xD6\r\n", U"\uF7D6\n", "\xD6\r\n"},
    {"four-byte U+0080", "\x81\x30\x81\x30", U"\u0080", "\x81\x30\x81\x30"},
    {"four-byte U+20000", "\x95\x32\x82\x36", U"\U00020000", "\x95\x32\x82\x36"},
    // U+00A0 would come back from the editor as a space: its bytes show one by one.
    {"four-byte no-break space", "\x81\x30\x84\x32",
     U"\uF781"
     U"0"
     U"\uF784"
     U"2",
     "\x81\x30\x84\x32"},
    {"unassigned four-byte", "\x85\x30\x81\x30",
     U"\uF785"
     U"0"
     U"\uF781"
     U"0",
     "\x85\x30\x81\x30"},
    {"NUL", std::string_view("a\0b", 3), U"a\uF700b", std::string_view("a\0b", 3)},
    {"CR LF", "a\r\nb", U"a\nb", "a\r\nb"},
    {"lone CR", "a\rb", U"a\nb", "a\r\nb"},
    {"lone LF", "a\nb", U"a\nb", "a\r\nb"},
    {"LF CR is two breaks", "a\n\rb", U"a\n\nb", "a\r\n\r\nb"},
    {"tab and controls", "\t\x01\x1F", U"\t\u0001\u001F", "\t\x01\x1F"},
};

void PlatformTest::CodecCases_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(CodecRows)); ++i) {
    QTest::newRow(CodecRows[i].name) << i;
  }
}

void PlatformTest::CodecCases() {
  QFETCH(int, row);
  const CodecRow& r = CodecRows[row];
  const QString display = DisplayFromGbk(r.bytes);
  // fromUcs4 turns U+20000 into a surrogate pair, so the comparison is made in the UTF-16 units
  // that a QString holds.
  QCOMPARE(display, QString::fromUcs4(r.display.data(), static_cast<qsizetype>(r.display.size())));
  const std::string back = GbkFromDisplay(display);
  QCOMPARE(Hex(back), Hex(r.back));
  // GbkLength has to agree with the real conversion, breaks included: "a\nb" has 3 display units
  // but counts 4 bytes.
  QCOMPARE(GbkLength(display), r.back.size());
}

void PlatformTest::CodecRoundTripOfRandomBytes() {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated.
  QRandomGenerator random(20240510);
  for (int round = 0; round < 2000; ++round) {
    const std::string bytes = RandomText(random, static_cast<int>(random.bounded(1, 400)));
    // Breaks are the one permitted change, so the result is compared with the input after its
    // breaks have been made CR LF, not with the input itself.
    const std::string expected = WithCrLfBreaks(bytes);
    const QString display = DisplayFromGbk(bytes);
    const std::string back = GbkFromDisplay(display);
    if (back != expected) QFAIL(qPrintable("round trip lost bytes: " + Hex(bytes)));
    QCOMPARE(GbkLength(display), expected.size());
  }
}

void PlatformTest::EditorRoundTripOfRandomBytes() {
  QRandomGenerator random(78510);
  // One editor serves all rounds, so SetText must also replace the previous round's text
  // completely; anything left over would fail the comparison.
  GbkEdit editor;
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = RandomText(random, static_cast<int>(random.bounded(1, 2000)));
    editor.SetText(bytes);
    const std::string back = editor.Text();
    if (back != WithCrLfBreaks(bytes)) QFAIL(qPrintable("editor lost bytes: " + Hex(bytes)));
  }
}

// start and length give the byte range to search, and a match must lie wholly inside it. expected
// counts from the beginning of text, not from start, and is -1 for no match. Empty options mean
// that case is ignored and parts of words match too.
struct FindRow {
  const char* name;
  std::string_view text;
  std::string_view find;
  std::ptrdiff_t start;
  std::ptrdiff_t length;
  SearchOptions options;
  std::ptrdiff_t expected;
};

// In "abcabc" the range 2, 3 ends at byte 5, but the second "bc" covers bytes 4 and 5 and would
// end at 6, hence -1. Whole-word rows treat digits as part of a word and Chinese characters as
// not, and they look at the byte before start although it is outside the range. Literals such as
// "\xD6\xD0" "cat" are split because a hex escape takes in every hex digit that follows, here the
// c and the a.
const FindRow FindRows[] = {
    {"first match", "abcabc", "bc", 0, 6, SearchOption::MatchCase, 1},
    {"from start", "abcabc", "bc", 2, 4, SearchOption::MatchCase, 4},
    {"match must fit the range", "abcabc", "bc", 0, 5, SearchOption::MatchCase, 1},
    {"range too short", "abcabc", "bc", 2, 3, SearchOption::MatchCase, -1},
    {"match case", "ABC abc", "abc", 0, 7, SearchOption::MatchCase, 4},
    {"no case folds a-z", "ABC abc", "abc", 0, 7, {}, 0},
    {"no case leaves two-byte alone", "\xA3\xC1", "\xA3\xE1", 0, 2, {}, -1},  // Ａ vs ａ
    // 億 (83 7C) holds "|" as trail byte: never a match for "|".
    {"not inside a character", "\x83\x7C|", "|", 0, 3, SearchOption::MatchCase, 2},
    {"two-byte find", "a\xD6\xD0\xCE\xC4", "\xCE\xC4", 0, 5, SearchOption::MatchCase,
     3},  // 中文: 文
    {"whole word", "cat catalog cat", "cat", 1, 14,
     SearchOption::WholeWord | SearchOption::MatchCase, 12},
    {"whole word before digit", "cat1 cat", "cat", 0, 8, SearchOption::WholeWord, 5},
    {"whole word next to Chinese",
     "\xD6\xD0"
     "cat",
     "cat", 0, 5, SearchOption::WholeWord, 2},
    {"whole word judges byte before start", "xcat", "cat", 1, 3, SearchOption::WholeWord, -1},
    {"empty find", "abc", "", 0, 3, SearchOption::MatchCase, -1},
    {"start beyond end", "abc", "a", 4, 3, SearchOption::MatchCase, -1},
};

void PlatformTest::FindText_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(FindRows)); ++i) {
    QTest::newRow(FindRows[i].name) << i;
  }
}

void PlatformTest::FindText() {
  QFETCH(int, row);
  const FindRow& r = FindRows[row];
  QCOMPARE(FindTextIn(r.text, r.find, r.start, r.length, r.options), r.expected);
}

// lastEnd is the byte position just behind the last replacement, measured in the new text, and 0
// when nothing was replaced. For "xxx" with x replaced by "yx" it is 6, although the last match
// ended at 3 in the old text.
struct ReplaceAllRow {
  const char* name;
  std::string_view text;
  std::string_view find;
  std::string_view with;
  SearchOptions options;
  std::string_view expected;
  int count;
  std::ptrdiff_t lastEnd;
};

// Inserted text is not searched again: x replaced by "yx" stops after three replacements instead
// of finding its own x for ever.
const ReplaceAllRow ReplaceAllRows[] = {
    {"replace text holds find text", "xxx", "x", "yx", {}, "yxyxyx", 3, 6},
    {"empty replace deletes neighbours", "xxxx", "x", "", {}, "", 4, 0},
    {"not found", "abc", "z", "y", {}, "abc", 0, 0},
    {"case folded", "aAb", "a", "c", {}, "ccb", 2, 2},
    {"match case", "aAb", "a", "c", SearchOption::MatchCase, "cAb", 1, 1},
    {"two-byte", "\xD6\xD0\xCE\xC4\xD6\xD0", "\xD6\xD0", "ab", SearchOption::MatchCase,
     "ab\xCE\xC4"
     "ab",
     2, 6},
    // The inserted "ab" ends in a letter, but the next "b" follows the space after it.
    {"whole word after insertion", "b b", "b", "ab", SearchOption::WholeWord, "ab ab", 2, 5},
    // After a deletion the next search judges the character before the deleted match.
    {"whole word after deletion", "x a a", "a", "", SearchOption::WholeWord, "x  ", 2, 3},
};

void PlatformTest::ReplaceAll_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ReplaceAllRows)); ++i) {
    QTest::newRow(ReplaceAllRows[i].name) << i;
  }
}

void PlatformTest::ReplaceAll() {
  QFETCH(int, row);
  const ReplaceAllRow& r = ReplaceAllRows[row];
  const ReplaceAllResult result = ReplaceAllIn(r.text, r.find, r.with, r.options);
  // The text is compared first, so a wrong result shows its bytes before the count or the end
  // position can fail.
  QCOMPARE(Hex(result.text), Hex(r.expected));
  QCOMPARE(result.count, r.count);
  QCOMPARE(result.lastEnd, r.lastEnd);
}

void PlatformTest::EditorBytePositions() {
  GbkEdit editor;
  // 中a\r\n文b: 中 is bytes 0-1, a is 2, the break 3-4, 文 5-6, b 7.
  editor.SetText(
      "\xD6\xD0"
      "a\r\n\xCE\xC4"
      "b");
  // Positions are bytes of the GBK text, not shown characters: 2 + 1 + 2 + 2 + 1 = 8 for what
  // appears as four characters and one line break.
  QCOMPARE(editor.TextLength(), 8);
  editor.SetSelectionStart(5);
  editor.SetSelectionLength(3);
  QCOMPARE(editor.SelectionStart(), 5);
  QCOMPARE(editor.SelectionLength(), 3);
  QCOMPARE(Hex(editor.SelectedText()), Hex("\xCE\xC4"
                                           "b"));
  // Setting the start drops the selection, so the start must always be set before the length; the
  // other way round the length would be lost.
  editor.SetSelectionStart(2);
  QCOMPARE(editor.SelectionLength(), 0);
  // Three bytes from byte 2 take in the a and both bytes of the break, although the break shows as
  // one.
  editor.SetSelectionLength(3);
  QCOMPARE(Hex(editor.SelectedText()), Hex("a\r\n"));
  // The first line comes without its line break.
  QCOMPARE(Hex(editor.FirstLine()), Hex("\xD6\xD0"
                                        "a"));
}

void PlatformTest::EditorSelectionInsideCharacter() {
  GbkEdit editor;
  editor.SetText("\xD6\xD0\xCE\xC4");  // 中文
  editor.SetSelectionStart(1);         // inside 中: its start
  QCOMPARE(editor.SelectionStart(), 0);
  editor.SetSelectionStart(2);
  // The start moves back to a character's first byte and the end moves forward to its last: 2 + 1
  // = 3 lies inside 文, so the selection ends at 4.
  editor.SetSelectionLength(1);  // half of 文: the whole character
  QCOMPARE(Hex(editor.SelectedText()), Hex("\xCE\xC4"));
}

void PlatformTest::EditorFindAndReplaceSelection() {
  GbkEdit editor;
  editor.SetText("\xD6\xD0\xCE\xC4\xD6\xD0");  // 中文中
  // Starting at byte 2 passes over the first 中, so the search finds the one at 4 and not the one
  // at 0.
  const std::ptrdiff_t pos =
      editor.FindText("\xD6\xD0", 2, editor.TextLength(), SearchOption::MatchCase);
  QCOMPARE(pos, 4);
  editor.SetSelectionStart(pos);
  editor.SetSelectionLength(2);
  editor.ReplaceSelection("xyz");
  QCOMPARE(Hex(editor.Text()), Hex("\xD6\xD0\xCE\xC4xyz"));
  // The caret ends behind the inserted text: 4 + 3 = 7, counted with the new length and not with
  // the two bytes replaced.
  QCOMPARE(editor.SelectionStart(), 7);
}

// pos and len name raw bytes and may cut through a shown character; len 0 makes it a plain
// insertion at pos.
struct ReplaceBytesRow {
  const char* name;
  std::string_view text;
  std::ptrdiff_t pos;
  std::ptrdiff_t len;
  std::string_view with;
  std::string_view expected;
};

const ReplaceBytesRow ReplaceBytesRows[] = {
    // 中文 (D6 D0 CE C4): 文 becomes x.
    {"whole character", "\xD6\xD0\xCE\xC4", 2, 2, "x", "\xD6\xD0x"},
    // A stray 80 shows alone, then 中 (D6 D0) and x; the byte walk pairs 80 D6 and finds
    // D0 78 at byte 2, inside the shown 中: D6 must stay.
    {"range inside a shown character", "\x80\xD6\xD0\x78", 2, 2, "y", "\x80\xD6y"},
    {"deletion inside a shown character", "\x80\xD6\xD0\x78", 2, 2, "", "\x80\xD6"},
    // U+0080 as the four bytes 81 30 81 30: the walk can stop after its first two.
    {"inside a four-byte character", "\x81\x30\x81\x30", 2, 2, "z", "\x81\x30z"},
    {"insertion at the end", "ab\xD6\xD0", 4, 0, "!", "ab\xD6\xD0!"},
    {"two-byte replacement", "abc", 1, 1, "\xD7\xD6",
     "a\xD7\xD6"
     "c"},  // 字
};

void PlatformTest::EditorReplaceBytes_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ReplaceBytesRows)); ++i) {
    QTest::newRow(ReplaceBytesRows[i].name) << i;
  }
}

void PlatformTest::EditorReplaceBytes() {
  QFETCH(int, row);
  const ReplaceBytesRow& r = ReplaceBytesRows[row];
  GbkEdit editor;
  editor.SetText(r.text);
  // Unlike a selection, this must not widen to whole characters. In 80 D6 D0 78, replacing two
  // bytes at 2 through a widened selection would start at byte 1 and take D6 away with them.
  editor.ReplaceBytes(r.pos, r.len, r.with);
  QCOMPARE(Hex(editor.Text()), Hex(r.expected));
  QCOMPARE(editor.SelectionLength(), 0);
  // A single Undo has to bring back the old text, so the replacement must count as one step even
  // where it had to rewrite more than the given range.
  editor.Undo();
  QCOMPARE(Hex(editor.Text()), Hex(r.text));
}

void PlatformTest::EditorUndoAndClearUndo() {
  GbkEdit editor;
  editor.SetText("abc");
  editor.SetSelectionStart(3);
  editor.ReplaceSelection("d");
  // Undo takes back the insertion only: the text given to SetText stays and the editor does not
  // become empty.
  editor.Undo();
  QCOMPARE(Hex(editor.Text()), Hex("abc"));
  // Sets the caret again instead of relying on where Undo left it; the next insertion must land
  // behind the c.
  editor.SetSelectionStart(3);
  editor.ReplaceSelection("e");
  editor.ClearUndoHistory();
  // With the history cleared there is nothing to go back to, so the e inserted before the clearing
  // stays.
  editor.Undo();
  QCOMPARE(Hex(editor.Text()), Hex("abce"));
}

void PlatformTest::EditorClipboardKeepsRawBytes() {
  GbkEdit editor;
  // FF belongs to no GBK character, so this shows whether the stray byte survives the way through
  // the clipboard as well as ordinary text does.
  editor.SetText("a\xFF\xD6\xD0");  // a, a stray FF, 中
  editor.SelectAll();
  editor.Cut();
  QCOMPARE(editor.TextLength(), 0);
  editor.Paste();
  // The second paste must land behind the first, so the caret has to follow pasted text and
  // pasting must leave nothing selected.
  editor.Paste();
  QCOMPARE(Hex(editor.Text()), Hex("a\xFF\xD6\xD0"
                                   "a\xFF\xD6\xD0"));
  editor.SetSelectionStart(0);
  editor.SetSelectionLength(1);
  editor.Copy();
  // Other programs read the clipboard as plain text, so Copy must provide that form too, and for
  // the selected byte only.
  QCOMPARE(QApplication::clipboard()->text(), QString("a"));
}

// QTEST_MAIN creates the application object before the tests run; the clipboard is not available
// without it.
QTEST_MAIN(PlatformTest)
#include "PlatformTest.moc"
