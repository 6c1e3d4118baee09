#!/usr/bin/python3
"""Scores chapter headings on novels built from the corpus, and counts them in its novels.

The corpus's 西游记 (one paragraph per line) is cut into chapters of 15 to 70 paragraphs, its own
headings taken out. Each variant gives every chapter a heading in one of 30 styles (第…章/回/节/
卷/集/部/篇 in Chinese, Arabic and full-width digits, with or without a space, a mark or a title;
"Chapter N" with digits, words or Roman numerals; numbered lines "001", "12、", "一、",
"（一）"; 正文 and 【】 around them; volumes before chapters), with a 序章/楔子 before the first
and 番外/后记/尾声 after the last, and puts decoy body lines among the paragraphs: lines that
start like a heading ("第一次…", "第三章的内容…", "40多岁的…", "3:2", short lists of "一、"
items). The text is then written one paragraph per line, or hard-wrapped at 20 to 40
characters (with --repair-paragraphs), with or without indents and blank lines, with CR LF, LF or
CR line ends. karvolin-cli --list-chapters lists what it finds; a heading found counts when its
title is one of the chapter's; precision and recall over all variants, and the worst variant.

With --chapters the text itself is checked: every true heading stands on a line of its own,
unindented, after a blank line.

  bench/chapters.py [--cli PATH] [--shared DIR] [--check-floor P,R]

--check-floor exits 1 when precision or recall falls below the floors, when a heading is not
laid out as a heading, or when the corpus novels' counts change (deterministic, no timing).
"""
import argparse
import importlib.util
import random
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("repair", HERE / "paragraph-repair.py")
repair = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(repair)

CN_DIGITS = "零一二三四五六七八九"


def cn(n):
    """Chinese numerals as novels write them: 十二, 二十, 一百零五, 一百二十."""
    if n < 10:
        return CN_DIGITS[n]
    if n < 20:
        return "十" + (CN_DIGITS[n % 10] if n % 10 else "")
    if n < 100:
        return CN_DIGITS[n // 10] + "十" + (CN_DIGITS[n % 10] if n % 10 else "")
    rest = n % 100
    head = CN_DIGITS[n // 100] + "百"
    if rest == 0:
        return head
    if rest < 10:
        return head + "零" + CN_DIGITS[rest]
    return head + CN_DIGITS[rest // 10] + "十" + (CN_DIGITS[rest % 10] if rest % 10 else "")


def roman(n):
    out = ""
    for value, letters in ((100, "C"), (90, "XC"), (50, "L"), (40, "XL"), (10, "X"), (9, "IX"),
                           (5, "V"), (4, "IV"), (1, "I")):
        while n >= value:
            out += letters
            n -= value
    return out


WORDS = ["One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven",
         "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen",
         "Nineteen", "Twenty"]


def fullwidth(n):
    return "".join(chr(0xFF10 + int(d)) for d in str(n))


# Each style: (name, heading of chapter n with title t and second title u).
STYLES = [
    ("第N章 标题", lambda n, t, u: f"第{cn(n)}章 {t}"),
    ("第N章　标题", lambda n, t, u: f"第{cn(n)}章\u3000{t}"),
    ("第N章标题", lambda n, t, u: f"第{cn(n)}章{t}"),
    ("第1章 标题", lambda n, t, u: f"第{n}章 {t}"),
    ("第001章 标题", lambda n, t, u: f"第{n:03}章 {t}"),
    ("第N回 上联 下联", lambda n, t, u: f"第{cn(n)}回 {t} {u}"),
    ("第N节 标题", lambda n, t, u: f"第{cn(n)}节 {t}"),
    ("第1节：标题", lambda n, t, u: f"第{n}节：{t}"),
    ("第N卷 标题", lambda n, t, u: f"第{cn(n)}卷 {t}"),
    ("第1集 标题", lambda n, t, u: f"第{n}集 {t}"),
    ("第N部 标题", lambda n, t, u: f"第{cn(n)}部 {t}"),
    ("第N篇 标题", lambda n, t, u: f"第{cn(n)}篇 {t}"),
    ("第N章：标题", lambda n, t, u: f"第{cn(n)}章：{t}"),
    ("第N章·标题", lambda n, t, u: f"第{cn(n)}章·{t}"),
    ("第N章", lambda n, t, u: f"第{cn(n)}章"),
    ("第１章 标题", lambda n, t, u: f"第{fullwidth(n)}章 {t}"),
    ("Chapter 1 标题", lambda n, t, u: f"Chapter {n} {t}"),
    ("CHAPTER IV", lambda n, t, u: f"CHAPTER {roman(n)}"),
    ("Chapter One: 标题", lambda n, t, u: f"Chapter {WORDS[(n - 1) % 20]}: {t}"),
    ("001 标题", lambda n, t, u: f"{n:03} {t}"),
    ("001", lambda n, t, u: f"{n:03}"),
    ("1、标题", lambda n, t, u: f"{n}、{t}"),
    ("一、标题", lambda n, t, u: f"{cn(n)}、{t}"),
    ("（一）标题", lambda n, t, u: f"（{cn(n)}）{t}"),
    ("【第N章】标题", lambda n, t, u: f"【第{cn(n)}章】{t}"),
    ("正文 第N章 标题", lambda n, t, u: f"正文 第{cn(n)}章 {t}"),
    ("第 1 章 标题", lambda n, t, u: f"第 {n} 章 {t}"),
    ("第N卷 … 第N章 标题", lambda n, t, u: (f"第{cn((n - 1) // 8 + 1)}卷 {u} " if n % 8 == 1 else "")
     + f"第{cn(n)}章 {t}"),
    ("第N章 标题（上）", lambda n, t, u: f"第{cn(n)}章 {t}（{'上' if n % 2 else '下'}）"),
    ("第N章 标题！", lambda n, t, u: f"第{n}章 {t}！"),
]
OPENINGS = ["序章 {t}", "楔子", "引子：{t}", "序", "前言"]
CLOSINGS = ["番外一 {t}", "后记", "尾声 {t}", "番外：{t}", "终章 {t}"]

# Body lines that start like a heading, each a paragraph of its own.
DECOYS = [
    "第一次见到他的时候，我才十岁。", "第三章的内容我还没有看完，就被叫去吃饭了。",
    "第二天早上，他早早起了床", "40多岁的男人推门走了进来", "比分是3:2，主队获胜", "3:2",
    "1998年的夏天", "一、二、三，大家一起跳！", "后来他才知道这件事", "序幕已经拉开",
    "番外的故事以后再说吧", "前言不搭后语", "Chapter and verse, he said.", "第五回合他终于倒下了",
    "第十回中写到的那个人", "第4章我看了三遍", "001号房间", "12 个人走了进来", "10：30 出发",
    "第一名是他", "尾声渐近，人们散去", "第八节课是体育", "第二部手机是他送的", "三、",
    "2 比 1", "第三集的结尾",
]
LISTS = [["一、准备材料", "二、开始制作", "三、装盘上桌"], ["1. 洗米", "2. 下锅", "3. 盛出"],
         ["（一）报名", "（二）初赛", "（三）决赛"]]


def titles_from(paras, rng):
    """Short titles cut from the text's own words."""
    text = "".join(ch for ch in "".join(paras) if "\u4e00" <= ch <= "\u9fff")
    while True:
        at = rng.randrange(len(text) - 20)
        yield text[at:at + rng.randint(2, 9)]


def novel(paras, style, seed, chapters=40):
    """Lines of a novel (one paragraph each, headings included) and its true headings."""
    rng = random.Random(seed)
    titles = titles_from(paras, rng)
    make = STYLES[style][1]
    lines, headings = [], []
    at = 0

    def body(count):
        nonlocal at
        out = paras[at:at + count]
        at += count
        # About one decoy in every other chapter, and now and then a short list.
        if rng.random() < 0.6:
            out.insert(rng.randrange(1, len(out)), rng.choice(DECOYS))
        if rng.random() < 0.15:
            spot = rng.randrange(1, len(out))
            out[spot:spot] = rng.choice(LISTS)
        return out

    opening = rng.choice(OPENINGS).format(t=next(titles))
    lines.append(opening)
    headings.append(opening)
    lines += body(rng.randint(5, 12))
    for n in range(1, chapters + 1):
        heading = make(n, next(titles), next(titles))
        lines.append(heading)
        headings.append(heading)
        lines += body(rng.randint(15, 70))
    closing = rng.choice(CLOSINGS).format(t=next(titles))
    lines.append(closing)
    headings.append(closing)
    lines += body(rng.randint(5, 12))
    return lines, headings


def layout(lines, headings, width, indent, blank, ends):
    """The novel as a file: one paragraph per line (width 0) or wrapped; headings never indented."""
    heads = set(headings)
    out = []
    for line in lines:
        if line in heads:
            out.append(line)
        elif width:
            out.extend(repair.wrap(line, width, indent, False))
        else:
            out.append(indent + line)
        if blank:
            out.append("")
    return ends.join(out) + ends


def listed(cli, data, options, work):
    page = Path(work) / "novel.txt"
    page.write_bytes(data)
    out = subprocess.run([cli, *options, "--list-chapters", "--output-encoding=utf-8",
                          "--line-ends=lf", str(page)], capture_output=True, check=True)
    return [line.split("\t", 2)[2] for line in out.stdout.decode("utf-8").splitlines()]


def laid_out(cli, data, options, work, headings):
    """How many true headings the text shows as headings: a line of their own, unindented, after
    a blank line (or first)."""
    page = Path(work) / "novel.txt"
    page.write_bytes(data)
    out = subprocess.run([cli, *options, "--chapters", "--output-encoding=utf-8",
                          "--line-ends=lf", str(page)], capture_output=True, check=True)
    lines = out.stdout.decode("utf-8").split("\n")
    wanted = set(headings)
    good = 0
    for k, line in enumerate(lines):
        if line in wanted and (k == 0 or lines[k - 1] == ""):
            good += 1
    return good


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=str(HERE.parent / "build/src/cli/karvolin-cli"))
    parser.add_argument("--shared", type=Path, default=HERE.parent.parent / "shared")
    parser.add_argument("--check-floor", help="precision,recall")
    args = parser.parse_args()
    corpus = args.shared / "corpus"
    if not corpus.is_dir():
        print(f"chapters: no corpus at {corpus}", file=sys.stderr)
        return 77
    failures = []
    paras = [p for p in repair.paragraphs_of(corpus / "text/tennessine-corpus__xiyouji.txt",
                                             "utf-8", 100000)
             if not p.startswith("第") or len(p) > 40]
    layouts = [(0, "", False, "\r\n"), (0, "\u3000\u3000", False, "\n"), (0, "", True, "\r"),
               (40, "\u3000\u3000", False, "\r\n"), (56, "", True, "\n"), (70, "    ", False, "\r\n"),
               (80, "", False, "\r"), (64, "\u3000\u3000", True, "\r\n")]
    found = right = truth = 0
    laid = laid_truth = 0
    worst = (1.0, "")
    with tempfile.TemporaryDirectory() as work:
        for style, (name, _) in enumerate(STYLES):
            lines, headings = novel(paras, style, seed=style)
            row = []
            for k, (width, indent, blank, ends) in enumerate(layouts):
                # Each style in four of the layouts, so every layout meets every kind of style.
                if (style + k) % 2:
                    continue
                data = layout(lines, headings, width, indent, blank, ends).encode("gb18030")
                options = ["--repair-paragraphs"] if width else []
                got = listed(args.cli, data, options, work)
                want = list(headings)
                hits = 0
                for title in got:
                    if title in want:
                        want.remove(title)
                        hits += 1
                found += len(got)
                right += hits
                truth += len(headings)
                p = hits / len(got) if got else 0.0
                r = hits / len(headings)
                worst = min(worst, (min(p, r), f"{name} width {width}"))
                row.append(f"w{width}{'i' if indent else ''}{'b' if blank else ''} P {p:.2f} R {r:.2f}")
                if k < 2:
                    laid += laid_out(args.cli, data, options, work, headings)
                    laid_truth += len(headings)
            print(f"{name:20} " + "  ".join(row))
    precision = right / found if found else 0.0
    recall = right / truth if truth else 0.0
    print(f"headings: {truth} true, {found} found, {right} right: precision {precision:.4f}, "
          f"recall {recall:.4f}; worst variant {worst[1]} at {worst[0]:.3f}")
    print(f"laid out as headings: {laid} of {laid_truth}")
    if laid != laid_truth:
        failures.append(f"{laid_truth - laid} headings not laid out as headings")

    # The corpus's novels: 西游记 100 回; 三国演义 120 and 红楼梦 120 (each file as it stands).
    expected = {"tennessine-corpus__xiyouji.txt": 100,
                "Liangwe-word-frequency-count__sanguoyanyi.txt": 121,
                "Liangwe-word-frequency-count__hongloumeng.txt": 120,
                "Xiaoxuan-Zhang-Markov_chain__hongloumeng.txt": 120}
    with tempfile.TemporaryDirectory() as work:
        for file, want in expected.items():
            out = subprocess.run([args.cli, "--list-chapters", "--output-encoding=utf-8",
                                  str(corpus / "text" / file)], capture_output=True, check=True)
            titles = [line.split("\t", 2)[2] for line in out.stdout.decode("utf-8").splitlines()]
            repeated = len(titles) - len(set(titles))
            print(f"{file}: {len(titles)} headings ({len(set(titles))} distinct)")
            if len(titles) != want:
                failures.append(f"{file}: {len(titles)} headings, not {want}")
            if repeated and file != "Liangwe-word-frequency-count__sanguoyanyi.txt":
                failures.append(f"{file}: {repeated} headings repeated")
    if args.check_floor:
        floor_p, floor_r = (float(x) for x in args.check_floor.split(","))
        if precision < floor_p or recall < floor_r:
            failures.append(f"precision {precision:.4f} / recall {recall:.4f} below "
                            f"{floor_p} / {floor_r}")
    for failure in failures:
        print("chapters:", failure, file=sys.stderr)
    return 1 if failures and args.check_floor else 0


if __name__ == "__main__":
    sys.exit(main())
