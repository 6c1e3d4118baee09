#!/usr/bin/python3
"""Scores main-content extraction on the corpus's extract/ pages against their hand-made gold text.

Rows: karvolin-cli --main-content (text, and the author/date line read from a --keep-title run),
karvolin-cli with its defaults, and Mozilla Readability on jsdom (one node process for all pages).
The score: token 4-gram overlap (every CJK character is a token, so is every ASCII letter/digit run).

  bench/extract-score.py [--per-page] [--dump DIR] [--systems karvolin,today,readability]
  bench/extract-score.py --check-floor 0.95,0.93,0.93     (main-content row only; exit 1 below a floor)

Readability, jsdom and iconv-lite are installed with npm into
${XDG_CACHE_HOME:-$HOME/.cache}/karvolin-bench/readability (never into the project); uchardet,
node and npm come from Debian when missing. Exits 77 when the corpus is absent.
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SYSTEMS = {"karvolin": "karvolin --main-content", "today": "karvolin (today)", "readability": "Readability"}
TOKEN = re.compile(r"[\u3400-\u9fff\uf900-\ufaff]|[A-Za-z0-9]+")
# A tag, end tag, comment or doctype left in the text; the gold texts hold none.
MARKUP = re.compile(r"<[A-Za-z/!]")
# Leading run of numbers and date separators; T lets Readability's ISO times through.
DATE = re.compile(r"\d+(?:[-/.年月日:\sT]+\d+)*")
UTF8_LF = ["--output-encoding=utf-8", "--line-ends=lf"]

READABILITY_JS = r"""
const fs = require('fs');
const iconv = require('iconv-lite');
const { JSDOM } = require('jsdom');
const { Readability } = require('@mozilla/readability');
// One JSON line per page, in the order of the job list: {id, text, byline, publishedTime[, error]}.
for (const job of JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))) {
  const out = { id: job.id, text: '', byline: null, publishedTime: null };
  try {
    // uchardet names no charset (or one iconv-lite lacks) for a few pages: those are read as UTF-8.
    const charset = iconv.encodingExists(job.charset) ? job.charset : 'utf-8';
    const dom = new JSDOM(iconv.decode(fs.readFileSync(job.path), charset));
    const article = new Readability(dom.window.document).parse();
    if (article) {
      out.text = article.textContent || '';
      out.byline = article.byline;
      out.publishedTime = article.publishedTime;
    }
    dom.window.close();
  } catch (e) {
    out.error = String(e);
  }
  process.stdout.write(JSON.stringify(out) + '\n');
}
"""


def grams(text):
    tokens = TOKEN.findall(text)
    return collections.Counter(tuple(tokens[i:i + 4]) for i in range(len(tokens) - 3))


def score(output, gold):
    """(overlap, output 4-grams, gold 4-grams) of one page."""
    out, ref = grams(output), grams(gold)
    return sum((out & ref).values()), sum(out.values()), sum(ref.values())


def prf(overlap, n_out, n_gold):
    p = overlap / n_out if n_out else 0.0
    r = overlap / n_gold if n_gold else 0.0
    return p, r, (2 * p * r / (p + r) if p + r else 0.0)


def date_parts(text):
    """(year, month, ...) up to six numbers, or () when the text does not start with a date."""
    m = DATE.match((text or "").strip())
    return tuple(int(n) for n in re.findall(r"\d+", m.group()))[:6] if m else ()


def author_key(text):
    return re.sub(r"\s+", "", text or "")


def read_meta(path):
    """id -> (gold names, gold date parts); both empty when unknown (UNKNOWN, blank or garbled)."""
    meta = {}
    for line in path.read_text(encoding="utf-8").splitlines()[1:]:
        if not line.strip():
            continue
        page, author, date = (line.split("\t") + ["", ""])[:3]
        # Any one name counts, and so does the whole list (a byline naming every author).
        names = [] if author.strip() in ("", "UNKNOWN") else [author_key(n) for n in author.split()]
        names += [author_key(author)] if len(names) > 1 else []
        meta[page] = (names, date_parts(date))
    return meta


def byline(text):
    """(author, date) from the 作者：…　日期：… line among the first five lines of a --keep-title run."""
    for line in text.splitlines()[:5]:
        line = line.strip(" \t\u3000")
        if line.startswith(("作者：", "日期：")):
            parts = dict(p.split("：", 1) for p in line.split("\u3000") if "：" in p)
            return parts.get("作者", "").strip(), parts.get("日期", "").strip()
    return "", ""


def run_cli(cli, args, page):
    """Text (UTF-8, LF), exit status and first error line of one karvolin-cli process."""
    proc = subprocess.run([cli, *args, *UTF8_LF, str(page)], capture_output=True)
    error = proc.stderr.decode("utf-8", "replace").strip().splitlines()
    return proc.stdout.decode("utf-8", "replace"), proc.returncode, (error[0] if error else "")


def run_karvolin(cli, pages, main_content):
    """{id: text}, wall seconds, failures, and (when main_content) {id: (author, date)}."""
    args = ["--main-content"] if main_content else []
    texts, failures, found = {}, [], {}
    start = time.perf_counter()
    for page, path in pages.items():
        texts[page], status, error = run_cli(cli, args, path)
        if status != 0:
            failures.append((page, status, error))
    wall = time.perf_counter() - start
    if main_content:  # outside the timing: a second run only to read the author/date line
        for page, path in pages.items():
            found[page] = byline(run_cli(cli, args + ["--keep-title"], path)[0])
    return texts, wall, failures, found


def install_readability(cache):
    """Installs what the Readability row needs (like compare.sh) and writes its node script."""
    missing = [pkg for tool, pkg in (("node", "nodejs"), ("npm", "npm"), ("uchardet", "uchardet"))
               if not shutil.which(tool)]
    if missing:
        print(f"extract-score: installing {' '.join(missing)}", file=sys.stderr)
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", *missing], check=True, stdout=subprocess.DEVNULL)
    modules = cache / "node_modules"
    if not all((modules / m).is_dir() for m in ("@mozilla/readability", "jsdom", "iconv-lite")):
        print(f"extract-score: installing @mozilla/readability 0.x, jsdom 24 and iconv-lite into {cache}",
              file=sys.stderr)
        cache.mkdir(parents=True, exist_ok=True)
        subprocess.run(["npm", "install", "--silent", "--no-audit", "--no-fund",
                        "@mozilla/readability@0", "jsdom@24", "iconv-lite"],
                       cwd=cache, check=True, stdout=subprocess.DEVNULL)
    (cache / "readability-extract.js").write_text(READABILITY_JS, encoding="utf-8")
    versions = {m: json.loads((modules / m / "package.json").read_text())["version"]
                for m in ("@mozilla/readability", "jsdom")}
    return f"Readability {versions['@mozilla/readability']}, jsdom {versions['jsdom']}, node " \
           + subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip()


def run_readability(cache, pages):
    """{id: text}, wall seconds (uchardet and node), failures, {id: (byline, publishedTime)}, note."""
    start = time.perf_counter()
    jobs = [{"id": page, "path": str(path),
             "charset": subprocess.run(["uchardet", str(path)], capture_output=True, text=True).stdout.strip()}
            for page, path in pages.items()]
    detect = time.perf_counter() - start
    job_file = cache / "jobs.json"
    job_file.write_text(json.dumps(jobs), encoding="utf-8")
    # jsdom reports the pages' CSS it cannot parse on stderr: kept, and shown only on failure.
    proc = subprocess.run(["node", str(cache / "readability-extract.js"), str(job_file)], capture_output=True)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        sys.stderr.write(proc.stderr.decode("utf-8", "replace")[-2000:])
    texts, failures, found = {page: "" for page in pages}, [], {page: ("", "") for page in pages}
    for line in proc.stdout.decode("utf-8").splitlines():
        result = json.loads(line)
        texts[result["id"]] = result["text"]
        found[result["id"]] = ((result["byline"] or "").strip(), (result["publishedTime"] or "").strip())
        if "error" in result:
            failures.append((result["id"], "error", result["error"]))
    if proc.returncode != 0:
        failures.append(("(node)", proc.returncode, "node exited with an error"))
    charsets = collections.Counter(job["charset"] for job in jobs)
    note = f"uchardet {detect:.2f} s, node {wall - detect:.2f} s; charsets: " \
           + ", ".join(f"{name or '(none)'} {n}" for name, n in charsets.most_common())
    return texts, wall, failures, found, note


def evaluate(texts, gold, meta, found):
    """The row's figures, and per page (P, R, F1)."""
    per_page, totals = {}, [0, 0, 0]
    for page, text in texts.items():
        counts = score(text, gold[page])
        totals = [a + b for a, b in zip(totals, counts)]
        per_page[page] = prf(*counts)
    p, r, f1 = prf(*totals)
    row = {"P": p, "R": r, "F1": f1, "meanF1": sum(x[2] for x in per_page.values()) / len(per_page),
           "lost": [page for page, x in per_page.items() if x[1] < 0.5],
           "markup": [page for page, text in texts.items() if MARKUP.search(text)]}
    if found:
        author = [(any(author_key(found[page][0]) == n for n in names), names) for page, (names, _) in meta.items()]
        date = [(date_parts(found[page][1])[:len(parts)] == parts, parts) for page, (_, parts) in meta.items()]
        for key, results, index in (("author", author, 0), ("date", date, 1)):
            known = [ok for ok, gold_value in results if gold_value]
            false = sum(1 for (ok, gold_value), page in zip(results, meta) if not gold_value and found[page][index])
            row[key] = f"{sum(known)}/{len(known)} = {sum(known) / max(len(known), 1):.2f}, {false} false"
    return row, per_page


def main():
    parser = argparse.ArgumentParser(description="Scores main-content extraction against the corpus's gold text.")
    parser.add_argument("--shared", type=Path, default=Path(__file__).resolve().parent / "../../shared",
                        help="the shared folder holding corpus/extract")
    parser.add_argument("--cli", help="karvolin-cli (default: build/, build-dev/ or build-rel/ of the source root)")
    parser.add_argument("--systems", default="karvolin,today,readability", help="rows, comma-separated")
    parser.add_argument("--per-page", action="store_true", help="P, R and F1 of every page and system")
    parser.add_argument("--dump", type=Path, help="write each system's output per page into DIR/SYSTEM/ID.txt")
    parser.add_argument("--check-floor", metavar="F1,MEANF1,PRECISION",
                        help="main-content row only; exit 1 below a floor or with a page lost or holding markup")
    args = parser.parse_args()

    systems = args.systems.split(",")
    if args.check_floor:
        systems = ["karvolin"]
        try:
            floors = dict(zip(("F1", "meanF1", "P"), map(float, args.check_floor.split(",")), strict=True))
        except ValueError:
            parser.error("--check-floor takes three numbers: F1,MEANF1,PRECISION")
    if unknown := [s for s in systems if s not in SYSTEMS]:
        parser.error(f"unknown system {', '.join(unknown)} (known: {', '.join(SYSTEMS)})")
    corpus = (args.shared / "corpus" / "extract").resolve()
    if not (corpus / "meta.tsv").is_file():
        print(f"extract-score: no corpus at {corpus} (pass --shared DIR)", file=sys.stderr)
        return 77
    pages = {p.stem: p for p in sorted((corpus / "original").glob("*.html"))}
    gold = {page: (corpus / "cleaned" / f"{page}.txt").read_text(encoding="utf-8") for page in pages}
    meta = read_meta(corpus / "meta.tsv")
    meta = {page: meta.get(page, ([], ())) for page in pages}

    cli = args.cli or next((str(ROOT / b / "src/cli/karvolin-cli") for b in ("build", "build-dev", "build-rel")
                            if (ROOT / b / "src/cli/karvolin-cli").is_file()), None)
    if any(s in ("karvolin", "today") for s in systems) and not (cli and os.access(cli, os.X_OK)):
        print(f"extract-score: no karvolin-cli at {cli or 'build*/src/cli/'} (build it, or pass --cli)",
              file=sys.stderr)
        return 2

    results, notes = {}, []
    for system in systems:
        if system == "readability":
            cache = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "karvolin-bench/readability"
            notes.append(install_readability(cache))
            texts, wall, failures, found, note = run_readability(cache, pages)
            notes.append(f"Readability: {note}")
        else:
            texts, wall, failures, found = run_karvolin(cli, pages, system == "karvolin")
        for page, status, error in failures[:3]:
            notes.append(f"{SYSTEMS[system]}: {page} failed ({status}): {error}")
        if len(failures) > 3:
            notes.append(f"{SYSTEMS[system]}: {len(failures)} of {len(pages)} pages failed")
        row, per_page = evaluate(texts, gold, meta, found)
        row["wall"] = wall
        results[system] = (row, per_page)
        if args.dump:
            (args.dump / system).mkdir(parents=True, exist_ok=True)
            for page, text in texts.items():
                (args.dump / system / f"{page}.txt").write_text(text, encoding="utf-8")

    print(f"{len(pages)} pages of {corpus}" + (f"; karvolin-cli {cli}" if {"karvolin", "today"} & set(systems) else ""))
    print("| system | precision | recall | F1 | mean F1 | lost | markup left | author acc | date acc | pages/s |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for system, (row, _) in results.items():
        # The check's output stays the same from run to run: no timing in it.
        speed = "-" if args.check_floor else f"{len(pages) / row['wall']:,.1f}"
        print(f"| {SYSTEMS[system]} | {row['P']:.3f} | {row['R']:.3f} | {row['F1']:.3f} | {row['meanF1']:.3f} |"
              f" {len(row['lost'])} | {len(row['markup'])} | {row.get('author', '-')} | {row.get('date', '-')} |"
              f" {speed} |")
    print()
    for system, (row, _) in results.items():
        for key, title in (("lost", "lost (recall < 0.5)"), ("markup", "markup left")):
            if row[key]:
                print(f"{SYSTEMS[system]}: {title}: {' '.join(row[key])}")
    if not args.check_floor:
        for system, (row, _) in results.items():
            print(f"{SYSTEMS[system]}: {row['wall']:.2f} s wall for {len(pages)} pages")
        if "readability" in results:
            for system in ("karvolin", "today"):
                if system in results:
                    ratio = results["readability"][0]["wall"] / results[system][0]["wall"]
                    print(f"{SYSTEMS[system]} gives {ratio:.1f}× the pages per second of Readability")
    for note in notes:
        print(note)
    if args.per_page:
        print()
        print("id | " + " | ".join(f"{SYSTEMS[s]} P R F1" for s in results))
        for page in pages:
            print(page + " | " + " | ".join("{:.3f} {:.3f} {:.3f}".format(*results[s][1][page]) for s in results))

    if args.check_floor:
        row = results["karvolin"][0]
        names = {"F1": "micro F1", "meanF1": "mean F1", "P": "micro precision"}
        problems = [f"{names[key]} {row[key]:.3f} is below the floor {floor:.3f}"
                    for key, floor in floors.items() if row[key] < floor]
        if row["lost"]:
            problems.append(f"{len(row['lost'])} pages lost (recall < 0.5): {' '.join(row['lost'])}")
        if row["markup"]:
            problems.append(f"{len(row['markup'])} pages hold markup: {' '.join(row['markup'])}")
        for problem in problems:
            print(f"extract-score: FAILED: {problem}", file=sys.stderr)
        if problems:
            return 1
        print("extract-score: passed: " + ", ".join(f"{names[k]} {row[k]:.3f} >= {f:.3f}" for k, f in floors.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
