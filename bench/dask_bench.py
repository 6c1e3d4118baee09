#!/usr/bin/python3
"""Dask at scale: corpus pages through examples/dask_convert.py's set-up (a local cluster, a bag of
the tree's files, a part file per partition) with 1 and 2 worker processes, pages per second;
readability-lxml (python3-readability: each page decoded, then Document(html).summary()) in the
same set-up with 2 workers on the same pages; and the Python module's cost per call on a tiny
page against karvolin-cli's per page in a batch of 2,000 pages.

  PYTHONPATH=build/src/python bench/dask_bench.py --cli build/src/cli/karvolin-cli \\
      --shared ../shared [--pages 10000] [--runs 5] [--no-readability]

The pages are copies of the corpus's web pages, repeated, in a scratch tree of 20 folders under
the system's temporary folder. Each karvolin run is timed from the bag's making to the last part
file written (the clusters already up, their workers warmed on a 200-page tree), the median of
RUNS taken in turn with 1 and 2 workers; the readability run once. Exit 77 (skipped) without the
corpus.
"""
import argparse
import glob
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
import dask_convert  # noqa: E402  (from the examples folder)

TINY_PAGE = ("<html><head><title>短页</title></head><body><p>一段很短的文字。</p></body></html>"
             .encode("gbk"))
META_CHARSET = re.compile(rb"""<meta[^>]+charset\s*=\s*["']?([-\w]+)""", re.IGNORECASE)


def corpus_pages(shared):
    pages = []
    for kind in ("gbk-html", "utf8-html", "big5", os.path.join("extract", "original")):
        pages += sorted(glob.glob(os.path.join(shared, "corpus", kind, "*.htm*")))
    return pages


def make_tree(folder, pages, count, folders=20):
    for number in range(count):
        page = pages[number % len(pages)]
        copy = os.path.join(folder, f"d{number % folders:02d}",
                            f"{number:05d}-{os.path.basename(page)}")
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copyfile(page, copy)
    return folder


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def decode_page(data):
    """A page as str, as a reader of saved pages would decode it: UTF-8 when it is, else the
    charset its <meta> names, else GB18030."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        pass
    declared = META_CHARSET.search(data[:4096])
    if declared:
        try:
            return data.decode(declared.group(1).decode("ascii"), errors="replace")
        except LookupError:
            pass
    return data.decode("gb18030", errors="replace")


def readability_page(data, name):
    """readability-lxml on one page: its main content as HTML."""
    import readability

    if data is None:
        data = read_bytes(name)
    document = readability.Document(decode_page(data))
    return {"title": document.title(), "text": document.summary(), "charset": ""}


def readability_converter(options, base):
    """readability-lxml in place of karvolin, for convert_part: a page at a time, each result
    written as a JSON line."""
    del options
    return dask_convert.one_at_a_time(readability_page, base)


def process_time():
    return time.process_time()


def timed_run(client, tree, out, converter=dask_convert.karvolin_converter):
    """A run's wall time, and the processor time its workers spent, in seconds."""
    before = client.run(process_time)
    started = time.monotonic()
    documents, failed, _ = dask_convert.run(client, tree, out, {}, converter=converter)
    took = time.monotonic() - started
    if failed:
        raise SystemExit(f"dask_bench: {failed} of {documents} documents failed")
    after = client.run(process_time)
    return took, sum(after[worker] - before[worker] for worker in after)


def per_page_of_cli(cli, tree, out, runs):
    """karvolin-cli's median time per page of a batch of the tree, on one processor."""
    files = len(glob.glob(os.path.join(tree, "**", "*.htm*"), recursive=True))
    times = []
    for _ in range(runs):
        shutil.rmtree(out, ignore_errors=True)
        started = time.monotonic()
        subprocess.run(["taskset", "-c", "0", cli, "-r", "-j", "1", f"--output-dir={out}",
                        "--name-from=file", tree], check=True, stdout=subprocess.DEVNULL)
        times.append(time.monotonic() - started)
    return statistics.median(times) / files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/src/cli/karvolin-cli")
    parser.add_argument("--shared", default="../shared")
    parser.add_argument("--pages", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tiny-calls", type=int, default=20000)
    parser.add_argument("--no-readability", action="store_true")
    args = parser.parse_args()
    pages = corpus_pages(args.shared)
    if not pages:
        print("dask_bench: corpus not found", file=sys.stderr)
        return 77
    import karvolin

    rows = []  # (what, figure)
    scratch = tempfile.mkdtemp(prefix="karvolin-dask-bench-")
    try:
        tree = make_tree(os.path.join(scratch, "tree"), pages, args.pages)
        warm = make_tree(os.path.join(scratch, "warm"), pages, 200)
        megabytes = sum(os.path.getsize(path) for path in
                        glob.glob(os.path.join(tree, "*", "*"))) / 2**20
        out = os.path.join(scratch, "out")
        # Both clusters up at once and their runs taken in turn, so that a change in the
        # machine's load touches both alike.
        clusters = {workers: dask_convert.Cluster(workers=workers) for workers in (1, 2)}
        try:
            times = {workers: [] for workers in clusters}
            for workers, cluster in clusters.items():
                dask_convert.run(cluster.client, warm, out, {})
            for _ in range(args.runs):
                for workers, cluster in clusters.items():
                    times[workers].append(timed_run(cluster.client, tree, out))
            speeds, busy = {}, {}
            for workers, runs in times.items():
                wall = statistics.median(took for took, _ in runs)
                busy[workers] = statistics.median(cpu for _, cpu in runs)
                speeds[workers] = args.pages / wall
                rows.append((f"karvolin, {workers} worker{'s' * (workers > 1)}",
                             f"{wall:.2f} s, {speeds[workers]:,.0f} pages/s; workers busy "
                             f"{busy[workers]:.2f} s ({busy[workers] / args.pages * 1e6:.0f} µs "
                             "a page)"))
            ratios = ", ".join(f"{one / two:.2f}" for (one, _), (two, _) in zip(times[1], times[2]))
            rows.append(("2 workers / 1 worker", f"{speeds[2] / speeds[1]:.2f}x (runs: {ratios})"))
            if not args.no_readability:
                client = clusters[2].client
                dask_convert.run(client, warm, out, {}, converter=readability_converter)
                slow, slow_busy = timed_run(client, tree, out, readability_converter)
                rows.append(("readability-lxml, 2 workers",
                             f"{slow:.1f} s, {args.pages / slow:,.1f} pages/s; workers busy "
                             f"{slow_busy:.1f} s ({slow_busy / args.pages * 1e3:.1f} ms a page)"))
                rows.append(("karvolin / readability (2 workers)",
                             f"{slow * speeds[2] / args.pages:.1f}x in pages/s, "
                             f"{slow_busy / busy[2]:.1f}x in workers' processor time"))
        finally:
            for cluster in clusters.values():
                cluster.__exit__(None, None, None)

        # The module's cost per call and karvolin-cli's per page, both on one processor.
        everywhere = os.sched_getaffinity(0)
        os.sched_setaffinity(0, {min(everywhere)})
        try:
            karvolin.convert(TINY_PAGE, name="tiny.htm")
            started = time.monotonic()
            for _ in range(args.tiny_calls):
                karvolin.convert(TINY_PAGE, name="tiny.htm")
            per_call = (time.monotonic() - started) / args.tiny_calls
            batch_pages = sorted(glob.glob(os.path.join(tree, "*", "*")))[:2000]
            started = time.monotonic()
            for path in batch_pages:
                karvolin.convert_file(path)
            per_file = (time.monotonic() - started) / len(batch_pages)
            if not args.no_readability:
                # Each distinct page once by readability and ten times by karvolin, without Dask.
                bare = [(path, read_bytes(path)) for path in pages]
                started = time.monotonic()
                for path, data in bare:
                    readability_page(data, path)
                slow_bare = (time.monotonic() - started) / len(bare)
                started = time.monotonic()
                for _ in range(10):
                    for path, data in bare:
                        karvolin.convert(data, name=path)
                fast_bare = (time.monotonic() - started) / len(bare) / 10
                rows.append((f"the {len(bare)} distinct pages without Dask",
                             f"karvolin {fast_bare * 1e6:.0f} µs, readability "
                             f"{slow_bare * 1e3:.1f} ms a page: {slow_bare / fast_bare:.1f}x"))
        finally:
            os.sched_setaffinity(0, everywhere)
        tiny_tree = os.path.join(scratch, "tiny")
        os.makedirs(tiny_tree)
        for number in range(2000):
            with open(os.path.join(tiny_tree, f"{number:04d}.htm"), "wb") as file:
                file.write(TINY_PAGE)
        corpus_tree = os.path.join(scratch, "batch")
        os.makedirs(corpus_tree)
        for path in batch_pages:
            os.link(path, os.path.join(corpus_tree, os.path.basename(path)))
        cli_tiny = per_page_of_cli(args.cli, tiny_tree, os.path.join(scratch, "cli-out"),
                                   args.runs)
        cli_page = per_page_of_cli(args.cli, corpus_tree, os.path.join(scratch, "cli-out"),
                                   args.runs)
        rows.append(("module: karvolin.convert, tiny page", f"{per_call * 1e6:.1f} µs per call"))
        rows.append(("karvolin-cli -j1 batch of 2,000 tiny pages", f"{cli_tiny * 1e6:.1f} µs "
                     "per page"))
        rows.append((f"module: karvolin.convert_file, {len(batch_pages):,} corpus pages",
                     f"{per_file * 1e6:.0f} µs per page"))
        rows.append((f"karvolin-cli -j1 batch of the same {len(batch_pages):,} pages",
                     f"{cli_page * 1e6:.0f} µs per page"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"\n{args.pages:,} corpus pages ({len(pages)} repeated, {megabytes:.0f} MiB), "
          f"{os.cpu_count()} processors\n")
    width = max(len(what) for what, _ in rows)
    print(f"| {'run':<{width}} | figure |\n|{'-' * (width + 2)}|---|")
    for what, figure in rows:
        print(f"| {what:<{width}} | {figure} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
