#!/usr/bin/python3
"""Measures how well --convert=auto tells Traditional from Simplified Chinese.

Documents: the Debian Reference in both scripts (Debian packages debian-reference-zh-tw and
debian-reference-zh-cn, the same manual translated twice), each HTML chapter whole and each of
its halves (cut at the line break nearest the middle); the corpus's Big5 files (Traditional);
and the corpus's other pages and texts (Simplified). karvolin-cli --convert=auto --log tells for
each whether it converted it; a document is right when it converted a Traditional one and left a
Simplified one.

  bench/script-detection.py [--cli PATH] [--shared DIR] [--check]

--check exits 1 when fewer than 99 % of the documents are right or any Simplified document is
converted (deterministic, no timing); 77 when the manual or the corpus is missing.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from bench_args import corpus_check_arguments  # noqa: E402

MANUAL = Path("/usr/share/debian-reference")
CONVERTED = "繁体中文 → 简体"
LEFT = "未发现繁体中文"


def converted(cli, path):
    done = subprocess.run([cli, "--convert=auto", "--log", "--", str(path)], capture_output=True,
                          check=False)
    log = done.stderr.decode(errors="replace")
    if CONVERTED in log:
        return True
    if LEFT in log:
        return False
    raise RuntimeError(f"{path}: no detection in the log (rc {done.returncode}): {log[-300:]}")


def halves(data):
    middle = data.find(b"\n", len(data) // 2)
    if middle < 0:
        return [data]
    return [data[:middle + 1], data[middle + 1:]]


def main():
    args = corpus_check_arguments()
    corpus = Path(args.shared) / "corpus"
    chapters = {script: sorted(MANUAL.glob(f"*.zh-{script}.html")) for script in ("tw", "cn")}
    if not corpus.is_dir() or not chapters["tw"] or not chapters["cn"]:
        print("the corpus or the Debian Reference (debian-reference-zh-cn, -zh-tw) is missing: "
              "skipped")
        return 77

    documents = []  # (label, path, traditional)
    with tempfile.TemporaryDirectory() as work:
        for script, paths in chapters.items():
            for path in paths:
                documents.append((path.name, path, script == "tw"))
                for k, half in enumerate(halves(path.read_bytes())):
                    made = Path(work) / f"{path.stem}.half{k + 1}.html"
                    made.write_bytes(half)
                    documents.append((made.name, made, script == "tw"))
        for path in sorted((corpus / "big5").glob("*")):
            documents.append((path.name, path, True))
        for folder in ("text", "gbk-html", "utf8-html", "extract/original"):
            for path in sorted((corpus / folder).glob("*")):
                documents.append((path.name, path, False))

        right = 0
        simplified_converted = 0
        counts = {True: [0, 0], False: [0, 0]}  # documents, right
        for label, path, traditional in documents:
            found = converted(args.cli, path)
            counts[traditional][0] += 1
            if found == traditional:
                right += 1
                counts[traditional][1] += 1
            else:
                print(f"WRONG {label}: {'Traditional' if traditional else 'Simplified'}, "
                      f"{'converted' if found else 'left'}")
                if not traditional:
                    simplified_converted += 1

    total = len(documents)
    share = right / total
    print(f"Traditional: {counts[True][1]}/{counts[True][0]} converted; "
          f"Simplified: {counts[False][1]}/{counts[False][0]} left")
    print(f"{right}/{total} documents right ({100 * share:.2f} %); "
          f"{simplified_converted} Simplified documents converted")
    if args.check and (share < 0.99 or simplified_converted > 0):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
