#!/usr/bin/python3
"""E-books made by karvolin-cli, checked by epubcheck: 0 errors and 0 warnings on each.

The books: the 2.7 MB 红楼梦 (120 chapters, timed: the goal is at most 1 s), a text whose title,
author and body hold markup characters, control bytes and bytes that form no character, an empty
input, a 10 MB text made of the corpus's novels, one book per page of a batch run with
--main-content, a Big5 page left in Traditional Chinese, a book converted into Traditional, and
a merge of every extraction page as chapters.

  bench/epub-books.py --cli build/src/cli/karvolin-cli --shared ../shared [--check]

Exit 77 (skipped) without the corpus; with --check, exit 1 when a book is not valid or not made.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

EPUBCHECK_JAR = "/usr/share/java/epubcheck.jar"


def run_cli(cli, args, cwd):
    env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
    result = subprocess.run([cli] + args, cwd=cwd, env=env, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError(f"karvolin-cli {' '.join(args)}: status {result.returncode}: "
                           f"{result.stderr.decode(errors='replace')}")
    return result


def epubcheck(book):
    """epubcheck's verdict line on one book, and whether it is clean."""
    # The jar is run by java itself: the program's wrapper needs binfmt support that a container
    # may lack.
    result = subprocess.run(["java", "-jar", EPUBCHECK_JAR, book], capture_output=True, text=True)
    output = result.stdout + result.stderr
    verdict = re.search(r"Messages: (\d+) fatals? / (\d+) errors? / (\d+) warnings?", output)
    clean = (result.returncode == 0 and verdict is not None and
             verdict.group(1) == verdict.group(2) == verdict.group(3) == "0")
    if verdict is None and "No errors or warnings detected" in output and result.returncode == 0:
        clean = True
    return clean, output


def make_books(cli, shared, folder):
    corpus = os.path.join(os.path.abspath(shared), "corpus")
    text = os.path.join(corpus, "text")
    books = []
    timings = {}

    novel = os.path.join(text, "Xiaoxuan-Zhang-Markov_chain__hongloumeng.txt")
    start = time.perf_counter()
    run_cli(cli, ["--output-format=epub", "--delete-ad-lines", "-o", "hongloumeng.epub", novel],
            folder)
    timings["hongloumeng"] = time.perf_counter() - start
    books.append("hongloumeng.epub")

    tricky = os.path.join(folder, "tricky.txt")
    with open(tricky, "wb") as out:
        out.write("第一章 <开始> & \"引号\" 'single'\r\n".encode("gb18030"))
        out.write("正文 a < b && c > d，</p><script>x</script>。\r\n".encode("gb18030"))
        out.write(b"\x01\x02\x1b\x81\x7f \x84\x31\xa4\x39 end\r\n")
        out.write("第二章 ]]> <![CDATA[\r\n最后一段。\r\n".encode("gb18030"))
    run_cli(cli, ["--output-format=epub", "--title=<书> & \"名\" 'x'", "--author=A&B <c>",
                  "-o", "tricky.epub", tricky], folder)
    books.append("tricky.epub")

    empty = os.path.join(folder, "empty.txt")
    open(empty, "wb").close()
    run_cli(cli, ["--output-format=epub", "-o", "empty.epub", empty], folder)
    books.append("empty.epub")

    big = os.path.join(folder, "big.txt")
    with open(big, "wb") as out:
        written = 0
        while written < 10 * 1024 * 1024:
            for name in sorted(os.listdir(text)):
                with open(os.path.join(text, name), "rb") as source:
                    data = source.read()
                out.write(data)
                written += len(data)
    start = time.perf_counter()
    run_cli(cli, ["--output-format=epub", "-o", "big.epub", big], folder)
    timings["10 MB text"] = time.perf_counter() - start
    books.append("big.epub")

    pages = os.path.join(folder, "pages")
    os.makedirs(os.path.join(pages, "sub"))
    gbk = sorted(os.listdir(os.path.join(corpus, "gbk-html")))[:2]
    utf8 = sorted(os.listdir(os.path.join(corpus, "utf8-html")))[:1]
    for index, (kind, name) in enumerate([("gbk-html", n) for n in gbk] +
                                         [("utf8-html", n) for n in utf8]):
        target = os.path.join(pages, "sub" if index == 2 else "", f"p{index}.html")
        # Copies in a temporary folder: a folder run does not follow links out of its tree.
        shutil.copyfile(os.path.join(corpus, kind, name), target)
    result = run_cli(cli, ["-r", "--output-dir=paged", "--name-from=file", "--main-content",
                           "--output-format=epub", "pages"], folder)
    paged = result.stdout.decode().split()
    if paged != ["paged/p0.epub", "paged/p1.epub", "paged/sub/p2.epub"]:
        raise RuntimeError(f"the batch saved {paged}")
    books += paged

    big5 = os.path.join(corpus, "big5")
    page = sorted(n for n in os.listdir(big5) if n.endswith(".html"))[0]
    run_cli(cli, ["--output-format=epub", "-o", "big5.epub", os.path.join(big5, page)], folder)
    books.append("big5.epub")
    run_cli(cli, ["--output-format=epub", "--convert=s2twp", "-o", "s2twp.epub",
                  os.path.join(text, "tennessine-corpus__xiyouji.txt")], folder)
    books.append("s2twp.epub")

    original = os.path.join(corpus, "extract", "original")
    if os.path.isdir(original):
        inputs = [os.path.join(original, n) for n in sorted(os.listdir(original))]
        run_cli(cli, ["--output-format=epub", "--main-content", "-o", "extract.epub"] + inputs,
                folder)
        books.append("extract.epub")
    return books, timings


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--shared", required=True)
    parser.add_argument("--check", action="store_true",
                        help="run epubcheck on every book; exit 1 on any finding")
    options = parser.parse_args()
    if not os.path.isdir(os.path.join(options.shared, "corpus", "text")):
        print("corpus not found beside the project")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        books, timings = make_books(os.path.abspath(options.cli), options.shared, folder)
        for name, seconds in timings.items():
            print(f"{name}: book made in {seconds:.3f} s")
        for book in books:
            print(f"{book}: {os.path.getsize(os.path.join(folder, book))} bytes")
        if not options.check:
            return 0
        failed = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
            verdicts = pool.map(lambda book: epubcheck(os.path.join(folder, book)), books)
            for book, (clean, output) in zip(books, verdicts):
                print(f"{book}: {'valid, 0 errors, 0 warnings' if clean else 'NOT VALID'}")
                if not clean:
                    failed += 1
                    print(output)
        print(f"{len(books) - failed} of {len(books)} books valid")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
