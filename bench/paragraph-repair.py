#!/usr/bin/python3
"""Scores paragraph repair on texts built from the corpus's one-paragraph-per-line novels.

The corpus's 西游记 and the Jane Eyre chapter hold one paragraph per line: that is the truth.
Each variant hard-wraps them at a display width (a Chinese character counts 2 columns, ASCII 1),
with or without first-line indents and blank lines, with CR LF, LF or CR line ends, and with or
without the rule that a closing mark never starts a line. karvolin-cli converts each variant, and
the paragraph ends it gives are compared with the true ones (positions counted in characters
other than white space): precision, recall and F1.

  bench/paragraph-repair.py [--cli PATH] [--shared DIR] [--check-floor F1]
                            [--options "--repair-paragraphs"] [--paragraphs N]

--check-floor exits 1 when a variant's F1 is below the floor, or a text that is one paragraph
per line already is changed (for the test command; deterministic, no timing).
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCES = [
    ("西游记", "text/tennessine-corpus__xiyouji.txt", "utf-8"),
    ("Jane Eyre", "text/alanshi-charset_mnbvc__tests_fixtures_10.txt", "gb18030"),
]
# A line never starts with these; the character before is carried down with them.
NO_START = set("，。！？；：、”’）》」』…")


def columns(ch):
    return 1 if ord(ch) < 0x80 else 2


def paragraphs_of(path, encoding, limit):
    text = path.read_bytes().decode(encoding)
    paras = [line.strip(" \t\u3000\r") for line in text.replace("\r\n", "\n").split("\n")]
    return [p for p in paras if p][:limit]


def wrap(paragraph, width, indent, kinsoku):
    lines, line, used = [], indent, sum(columns(c) for c in indent)
    for ch in paragraph:
        w = columns(ch)
        if used + w > width:
            if kinsoku and ch in NO_START and len(line) > 1:
                carried = line[-1]
                lines.append(line[:-1])
                line, used = carried, columns(carried)
            else:
                lines.append(line)
                line, used = "", 0
        line += ch
        used += w
    lines.append(line)
    return lines


MARKERS = ["Page {}", "- {} -", "第 {} 页", "{}"]
# Lines of the kinds novel sites inject, each written several ways.
ADS = ["本章未完，请点击下一页继续阅读", "天才一秒记住本站地址：www.biquge.com", "ｗｗｗ．ｘｓ８．ｃｃ",
       "www . shuquge . com", "请记住本书首发域名：biquge。com", "最新章节请到 xbiquge 点 la 阅读",
       "手机用户请浏览 m.biquge.info 阅读，更优质的阅读体验。", "看最新章节请加入书签",
       "一秒记住【笔趣阁 www.biquge.la】，精彩小说无弹窗免费阅读！", "本站地址：ｍ．ｂｉｑｕｇｅ．ｃｏ"]


def build(paras, width, indent, blank, ends, kinsoku, pages=None, ads=False):
    """pages: (marker style, running head or None) to break the lines into pages of 40 to 60."""
    out = []
    for p in paras:
        out.extend(wrap(p, width, indent, kinsoku))
        if blank:
            out.append("")
    if pages:
        style, head = pages
        rng = random.Random(width * 7 + len(indent))
        paged, page, left = [], 1, rng.randint(40, 60)
        for line in out:
            paged.append(line)
            left -= 1
            if left == 0:
                paged += ["", MARKERS[style].format(page), ""] + ([head] if head else [])
                page += 1
                left = rng.randint(40, 60)
        out = paged
    if ads:
        # An ad line every 20 to 60 lines, between any two lines.
        rng = random.Random(width)
        placed, left = [], rng.randint(20, 60)
        for line in out:
            placed.append(line)
            left -= 1
            if left == 0:
                placed.append(rng.choice(ADS))
                left = rng.randint(20, 60)
        out = placed
    return ends.join(out) + ends


def ends_of(paras):
    """Paragraph ends as positions in the text without white space."""
    ends, pos = set(), 0
    for p in paras:
        pos += sum(1 for c in p if not c.isspace())
        ends.add(pos)
    return ends


def run(cli, data, options, work):
    page = Path(work) / "variant.txt"
    page.write_bytes(data)
    out = subprocess.run([cli, *options, "--no-delete-useless", "--output-encoding=utf-8",
                          "--line-ends=lf", str(page)], capture_output=True, check=True)
    text = out.stdout.decode("utf-8")
    return [line.strip(" \t\u3000") for line in text.split("\n") if line.strip(" \t\u3000")]


def score(truth, got):
    t, g = ends_of(truth), ends_of(got)
    same = "".join("".join(truth).split()) == "".join("".join(got).split())
    hit = len(t & g)
    p = hit / len(g) if g else 0.0
    r = hit / len(t) if t else 0.0
    f = 2 * p * r / (p + r) if p + r else 0.0
    return p, r, f, same


def main():
    here = Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=str(here.parent / "build/src/cli/karvolin-cli"))
    parser.add_argument("--shared", type=Path, default=here.parent.parent / "shared")
    parser.add_argument("--options", default="--repair-paragraphs")
    parser.add_argument("--paragraphs", type=int, default=3000)
    parser.add_argument("--check-floor", type=float)
    args = parser.parse_args()
    corpus = args.shared / "corpus"
    if not corpus.is_dir():
        print(f"paragraph-repair: no corpus at {corpus}", file=sys.stderr)
        return 77
    options = args.options.split()
    variants = []
    for width in (40, 50, 61, 70, 80):
        for indent in ("", "\u3000\u3000", "    "):
            for blank in (False, True):
                variants.append((width, indent, blank, "\r\n", width % 2 == 1))
    variants += [(70, "    ", False, "\n", True), (70, "", False, "\r", False),
                 (76, "\u3000\u3000", True, "\r", True), (44, "", False, "\n", True)]
    variants = [v + (None,) for v in variants]
    # Pages of 40 to 60 lines with a page number of each style, some with a running head.
    for style in range(len(MARKERS)):
        variants.append((60, "\u3000\u3000", False, "\r\n", False, (style, None)))
        variants.append((70, "", False, "\n", True, (style, "西游记　吴承恩著")))
    failures = []
    worst = 1.0
    ads_in = ads_left = body_lost = body_total = 0
    with tempfile.TemporaryDirectory() as work:
        for name, rel, encoding in SOURCES:
            paras = paragraphs_of(corpus / rel, encoding, args.paragraphs)
            # One paragraph per line already: unchanged.
            plain = "\r\n".join(paras) + "\r\n"
            got = run(args.cli, plain.encode(encoding), options, work)
            unchanged = got == paras
            print(f"{name}: {len(paras)} paragraphs; one per line {'unchanged' if unchanged else 'CHANGED'}")
            if not unchanged:
                failures.append(f"{name}: a text of one paragraph per line was changed")
            for width, indent, blank, ends, kinsoku, pages in variants:
                data = build(paras, width, indent, blank, ends, kinsoku, pages).encode(encoding)
                got = run(args.cli, data, options, work)
                if pages:
                    # What is left of the pages' lines shows as lines of its own or inside one.
                    left = sum(1 for line in got if line.startswith(("Page", "-", "第")) and line.endswith(("页", "-")) or line.isdigit()
                               or (pages[1] and pages[1] in line))
                    if left:
                        failures.append(f"{name} pages {pages}: {left} page lines left")
                p, r, f, same = score(paras, [line for line in got if not (pages and pages[1] and pages[1] in line)])
                label = (f"{name} width {width} indent {len(indent)}{'i' if indent.startswith(chr(0x3000)) else 'a'}"
                         f" {'blank' if blank else 'no blank'} {repr(ends)}{' kinsoku' if kinsoku else ''}"
                         f"{' pages ' + MARKERS[pages[0]] + (' + head' if pages[1] else '') if pages else ''}")
                print(f"  {label:52} P {p:.3f} R {r:.3f} F1 {f:.3f}{'' if same else '  (text differs)'}")
                worst = min(worst, f)
                if args.check_floor is not None and f < args.check_floor:
                    failures.append(f"{label}: F1 {f:.3f} below {args.check_floor}")
            # Ad lines injected: all go, no line of the story with them; the paragraphs join.
            for width in (44, 60, 72):
                data = build(paras, width, "\u3000\u3000", False, "\r\n", False, ads=True)
                got = run(args.cli, data.encode(encoding), options + ["--delete-ad-lines"], work)
                injected = sum(1 for line in data.split("\r\n") if line in ADS)
                left = sum(1 for line in got if any(ad in line for ad in ADS))
                truth = "".join("".join(paras).split())
                kept = "".join("".join(line for line in got if not any(ad in line for ad in ADS)).split())
                lost = max(0, len(truth) - len(kept)) if truth.startswith(kept[:50]) else len(truth)
                ads_in += injected
                ads_left += left
                body_lost += lost
                body_total += len(truth)
                p, r, f, same = score(paras, [line for line in got if not any(ad in line for ad in ADS)])
                print(f"  {name} width {width} with ad lines: {injected} injected, {left} left, "
                      f"body characters lost {lost}; P {p:.3f} R {r:.3f} F1 {f:.3f}")
                worst = min(worst, f)
    recall = 1 - ads_left / ads_in if ads_in else 1.0
    print(f"ad lines: recall {recall:.3f}, body lost {body_lost / body_total:.5f}")
    if args.check_floor is not None and (recall < 0.95 or body_lost > body_total / 1000):
        failures.append(f"ad lines: recall {recall:.3f}, body lost {body_lost}")
    print(f"lowest F1 {worst:.3f}")
    for failure in failures:
        print("paragraph-repair:", failure, file=sys.stderr)
    return 1 if failures and args.check_floor is not None else 0


if __name__ == "__main__":
    sys.exit(main())
