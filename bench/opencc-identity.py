#!/usr/bin/python3
"""Checks that karvolin-cli's script conversion gives OpenCC's own characters.

For every text and page of the corpus and each configuration (t2s, tw2sp, hk2s, s2t, s2twp,
s2hk), karvolin-cli converts the file with --convert=CONFIG and with every formatting flag off,
and the `opencc -c CONFIG` command converts karvolin-cli's output of the same file without
--convert (the same UTF-8 text): the two must be the same bytes. Pages go through the HTML
conversion in both runs. The conversion reads a page before its markup is taken out, so a phrase
that markup splits converts in its parts; for a page the reference is therefore also made the
same way: the page in UTF-8 (iconv from the charset karvolin-cli's log names), converted by the
opencc command, then given to karvolin-cli without --convert. A page must equal one of the two.

A text with characters outside GBK (CJK Extension A and B, rare names) is checked to come back
whole through the GB18030 round trip, and texts with bytes that form no character, a NUL, an
empty text and a text of ASCII only are checked to come out as OpenCC gives them.

  bench/opencc-identity.py [--cli PATH] [--shared DIR] [--check]

--check exits 1 on any difference (deterministic, no timing); 77 without the corpus or without
the opencc command.
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from bench_args import corpus_check_arguments  # noqa: E402

CONFIGS = ["t2s", "tw2sp", "hk2s", "s2t", "s2twp", "s2hk"]
PLAIN = ["--no-smart-paragraphs", "--no-indent", "--no-delete-line-spaces", "--no-delete-useless",
         "--no-delete-all-spaces", "--no-blank-line", "--no-delete-links",
         "--output-encoding=utf-8", "--line-ends=lf"]


def run_cli(cli, path, extra):
    done = subprocess.run([cli, *PLAIN, *extra, "--", str(path)], capture_output=True, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"karvolin-cli {extra} {path}: rc {done.returncode}: "
                           f"{done.stderr.decode(errors='replace')}")
    return done.stdout


def opencc(config, data):
    return subprocess.run(["opencc", "-c", config], input=data, capture_output=True,
                          check=True).stdout


def page_reference(cli, path, config, work):
    """The page converted by the opencc command before karvolin-cli takes its markup out."""
    log = subprocess.run([cli, "--log", "--", str(path)], capture_output=True,
                         check=False).stderr.decode(errors="replace")
    charset = "GB18030"
    for line in log.splitlines():
        if line.startswith("编码："):
            charset = line[len("编码："):].split("（")[0].strip()
    decoded = subprocess.run(["iconv", "-f", charset, "-t", "UTF-8", str(path)],
                             capture_output=True, check=False)
    if decoded.returncode != 0:
        return None
    converted = Path(work) / ("page-" + config + path.suffix)
    converted.write_bytes(opencc(config, decoded.stdout))
    return run_cli(cli, converted, ["--input-encoding=utf-8"])


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    args = corpus_check_arguments()
    corpus = Path(args.shared) / "corpus"
    if not corpus.is_dir():
        print("corpus not found beside the project: skipped")
        return 77
    if shutil.which("opencc") is None:
        print("the opencc command is missing (Debian package opencc): skipped")
        return 77

    files = sorted(p for folder in ("text", "big5", "gbk-html", "utf8-html", "extract/original")
                   for p in (corpus / folder).glob("*") if p.is_file())
    failures = 0
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        # Texts made here: outside GBK, bytes that form no character, a NUL, empty, ASCII only.
        made = Path(work)
        (made / "outside-gbk.txt").write_bytes(
            "𠀀𠀁𪚥䶵 頭髮 𡃁仔 乾隆 发展\n后来 𥻗 着\n".encode("gb18030"))
        (made / "invalid.txt").write_bytes(
            "頭髮".encode("gb18030") + b"\x81" + "發展\n".encode("gb18030") + b"\xff\x80" +
            "乾淨\n".encode("gb18030"))
        (made / "nul.txt").write_bytes("頭髮\n".encode("gb18030") + b"\x00" + "發展".encode("gb18030"))
        (made / "empty.txt").write_bytes(b"")
        (made / "ascii.txt").write_bytes(b"SQL PN U <a href=\"x\">'quoted'</a>\n" * 50)
        extra = sorted(made.glob("*.txt"))
        outside = "𠀀𠀁𪚥䶵𡃁𥻗"
        for path in files + extra:
            base = run_cli(args.cli, path, [])
            for config in CONFIGS:
                got = run_cli(args.cli, path, [f"--convert={config}"])
                want = opencc(config, base)
                compared += 1
                if got != want and path.suffix not in (".txt", ""):
                    page = page_reference(args.cli, path, config, work)
                    if page is not None:
                        want = page
                if got != want:
                    at = first_difference(got, want)
                    print(f"DIFFERENT {config} {path.name} at byte {at}: "
                          f"{got[max(0, at - 30):at + 30].decode(errors='replace')!r} vs "
                          f"{want[max(0, at - 30):at + 30].decode(errors='replace')!r}")
                    failures += 1
                if path.name == "outside-gbk.txt":
                    text = got.decode("utf-8")
                    if any(c not in text for c in outside):
                        print(f"LOST outside GBK with {config}: {text!r}")
                        failures += 1
    print(f"{compared} conversions compared with the opencc command "
          f"({len(files)} corpus files and {len(extra)} made texts, {len(CONFIGS)} configurations); "
          f"{failures} different")
    return 1 if args.check and failures else 0


if __name__ == "__main__":
    sys.exit(main())
