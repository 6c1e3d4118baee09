#!/usr/bin/python3
"""Converts saved pages at scale: a folder tree or a JSON-lines dataset goes through karvolin on a
Dask cluster, and each partition's results are written as one JSON-lines file.

  /usr/bin/python3 examples/dask_convert.py --local-workers 2 saved/ out/
  /usr/bin/python3 examples/dask_convert.py --scheduler tcp://scheduler.example:8786 \\
      --option main_content=true --partitions 64 pages.jsonl out/

INPUT is a folder, whose tree gives every .htm .html .php .cgi .asp view* .txt file (hidden files
and .old backups left out, links to folders not followed, a link to a file only when the file is
in the tree), in natural order; or a JSON-lines file of records {"id": ..., "path": "a.htm"} or
{"id": ..., "content": "<base64>", "name": "x.htm"} (a relative path is taken from the folder the
program started in; "htm" in the name makes a web page, as with karvolin-cli).

OUTPUT gets part-00000.jsonl, part-00001.jsonl, ... (UTF-8), a line per document in input order:
{"id": ..., "title": ..., "text": ..., "charset": ...}, or {"id": ..., "error": "..."} for one
that failed; the run goes on past it. A tree's ids are its files' paths relative to its root.

The workers import karvolin: install the module on every worker (cmake --install build), and
give them the inputs and OUTPUT at the same paths (a shared file system).

Exit status: 0 every document converted; 1 some failed (their error records are written);
2 nothing was converted (bad usage, an unreadable input, no cluster).
"""
import argparse
import base64
import binascii
import json
import os
import re
import sys
import time

INPUT_ENDINGS = (".txt", ".htm", ".html", ".php", ".cgi", ".asp")
PART_NAME = re.compile(r"part-\d{5,}\.jsonl\Z")
DIGITS = re.compile(rb"[0-9]+")


class Failure(Exception):
    """A run that cannot start or finish: its message names what and why."""


# ---- What to convert


def is_tree_input(name):
    """Whether a file of a tree is converted: karvolin-cli's rule for -r."""
    if not name or name.startswith(".") or is_backup(name):
        return False
    lower = name.lower()
    return lower.startswith("view") or lower.endswith(INPUT_ENDINGS)


def is_backup(name):
    """NAME.old or NAME.old.N: a result karvolin-cli kept when it saved over it."""
    stem = name.rstrip("0123456789")
    if stem != name:
        if not stem.endswith("."):
            return False
        stem = stem[:-1]
    return len(stem) > 4 and stem.endswith(".old")


def natural_key(name):
    """Sorts p9 before p10 and 第2章 before 第10章, byte by byte elsewhere, as karvolin-cli does:
    each run of digits becomes "0", its length and its digits without leading zeros, so that runs
    compare by value and a run against another byte as any digit would."""
    raw = os.fsencode(name)
    return DIGITS.sub(digit_run_key, raw), raw


def digit_run_key(run):
    value = run.group().lstrip(b"0") or b"0"
    return b"0" + len(value).to_bytes(4, "big") + value


def list_tree(root):
    """The records of a folder tree, {"id": relative path, "path": path}, in natural order; an
    unreadable folder gives a record with its error."""
    root = os.path.abspath(root)
    real_root = os.path.realpath(root)
    records = []

    def walk(folder, relative):
        try:
            with os.scandir(folder) as scan:
                entries = list(scan)
        except OSError as error:
            records.append({"id": relative or ".",
                            "error": f"{folder}: cannot list the folder: {error.strerror}"})
            return
        chosen = []
        for entry in entries:
            if entry.name.startswith("."):
                continue
            try:
                if entry.is_dir(follow_symlinks=False):
                    chosen.append((entry.name, True))
                    continue
                if not is_tree_input(entry.name):
                    continue
                if entry.is_symlink():
                    # A link counts when it leads to a file of the tree.
                    target = os.path.realpath(entry.path)
                    if not target.startswith(real_root + os.sep) or not os.path.isfile(target):
                        continue
                elif not entry.is_file(follow_symlinks=False):
                    continue  # a FIFO, socket or device (told by the listing, without a stat)
            except OSError:
                continue
            chosen.append((entry.name, False))
        for name, is_folder in sorted(chosen, key=lambda item: natural_key(item[0])):
            path = os.path.join(folder, name)
            inside = f"{relative}/{name}" if relative else name
            if is_folder:
                walk(path, inside)
            else:
                records.append({"id": inside, "path": path})

    walk(root, "")
    return records


def document_of(record, base):
    """What a record names: (bytes, name) for a content, (None, path) for a file, which the
    conversion reads itself. ValueError for a record that names neither."""
    if "content" in record:
        content = record["content"]
        name = record.get("name", "page.htm")
        if not isinstance(content, str) or not isinstance(name, str):
            raise ValueError(f"record {record.get('id')!r}: content and name must be strings")
        try:
            return base64.b64decode(content, validate=True), name
        except (binascii.Error, ValueError) as error:
            raise ValueError(f"{name}: content is not base64 ({error})") from None
    path = record.get("path")
    if not isinstance(path, str):
        raise ValueError(f"record {record.get('id')!r}: no path and no content")
    if "\0" in path:
        raise ValueError(f"{path!r}: a path cannot hold NUL")
    return None, os.path.join(base, path)


def result_line(result):
    """A result or error record as a line of a part file."""
    try:
        return json.dumps(result, ensure_ascii=False).encode("utf-8") + b"\n"
    except UnicodeEncodeError:
        return json.dumps(result).encode("ascii") + b"\n"  # a file name that is not UTF-8


def one_at_a_time(convert, base):
    """A converter of records (karvolin_converter's form) made of CONVERT, a conversion of one
    document: (bytes, or None for the file at NAME; NAME) -> {"title", "text", "charset"}."""

    def convert_records(records):
        lines, failed = [], 0
        for record in records:
            if not isinstance(record, dict):  # a dataset's line
                if not record.strip():
                    continue
                try:
                    record = json.loads(record)
                except ValueError:
                    record = {"id": None, "error": "the record is not JSON"}
                if not isinstance(record, dict):
                    record = {"id": None, "error": "the record is not a JSON object"}
            identity = record.get("id")
            if "error" in record:
                result = {"id": identity, "error": record["error"]}
            else:
                name = record.get("path") or record.get("name")
                try:
                    data, name = document_of(record, base)
                    result = {"id": identity, **convert(data, name)}
                except OSError as error:
                    where = error.filename if error.filename is not None else name
                    result = {"id": identity, "error": f"{where}: {error.strerror or error}"}
                except ValueError as error:
                    result = {"id": identity, "error": str(error)}
                except MemoryError:
                    result = {"id": identity, "error": f"{name}: out of memory"}
            failed += "error" in result
            lines.append(result_line(result))
        return b"".join(lines), len(lines), failed

    return convert_records


def utf8_names(record):
    """Whether a record's texts travel in JSON: a name the system gave in other bytes than UTF-8
    (a str with surrogates) does not."""
    try:
        for value in record.values():
            if isinstance(value, str):
                value.encode("utf-8")
        return True
    except UnicodeEncodeError:
        return False


def karvolin_converter(options, base):
    """karvolin with OPTIONS (keywords as karvolin.Options): a function that converts a list of
    records (dicts, or a dataset's JSON lines) into (result lines as bytes, documents, failed),
    the same lines karvolin-cli --jsonl writes. A relative path is taken from BASE."""
    import karvolin  # on the worker: the module must be installed there

    prepared = karvolin.Options(**options)

    def convert_file(data, name):
        result = karvolin.convert_file(name, options=prepared)
        return {"title": result.title, "text": result.text, "charset": result.charset}

    alone = one_at_a_time(convert_file, base)

    def convert_records(records):
        # All in one call, the GIL released once; alone, a record whose file name is not UTF-8
        # and a folder the listing could not read (an error record, passed on as it is).
        results, together = [], []
        for record in records:
            if isinstance(record, dict) and ("error" in record or not utf8_names(record)):
                if together:
                    results.append(karvolin.convert_jsonl(together, options=prepared, base=base))
                    together = []
                results.append(alone([record]))
            else:
                together.append(record)
        if together:
            results.append(karvolin.convert_jsonl(together, options=prepared, base=base))
        return (b"".join(data for data, _, _ in results), sum(count for _, count, _ in results),
                sum(failed for _, _, failed in results))

    return convert_records


# Records converted in one call: its cost shared among them, a few MiB of results in hand.
CHUNK = 32


def convert_part(records, folder, index, options, base, converter=karvolin_converter):
    """A partition's task: its records converted, CHUNK at a time, into FOLDER/part-INDEX.jsonl
    (written whole or not at all); gives (documents, failed)."""
    convert = converter(options, base)
    records = list(records)
    path = os.path.join(folder, f"part-{index:05d}.jsonl")
    documents = failed = 0
    with open(path + ".partial", "wb") as file:
        for start in range(0, len(records), CHUNK):
            data, count, bad = convert(records[start:start + CHUNK])
            file.write(data)
            documents += count
            failed += bad
    os.replace(path + ".partial", path)
    return documents, failed


# ---- The run


def parse_options(pairs):
    """--option KEY=VALUE pairs as karvolin keywords: true/false as booleans, a key given again
    as a list (ad_phrase), anything else as text."""
    options = {}
    for pair in pairs:
        key, has_value, value = pair.partition("=")
        key = key.strip().replace("-", "_")
        if not key:
            raise Failure(f"--option {pair!r}: no option name")
        if not has_value or value.lower() in ("true", "yes", "on"):
            value = True
        elif value.lower() in ("false", "no", "off"):
            value = False
        if key in options:
            before = options[key]
            options[key] = (before if isinstance(before, list) else [before]) + [value]
        else:
            options[key] = value
    return options


def check_options(options):
    """Refuses options karvolin refuses, before any worker starts."""
    try:
        import karvolin
    except ImportError as error:
        raise Failure(f"cannot import karvolin ({error}): build it (cmake --build) and set "
                      "PYTHONPATH to its folder, or install it (cmake --install)") from None
    try:
        karvolin.Options(**options)
    except ValueError as error:
        raise Failure(f"bad --option: {error}") from None


def make_bag(source, partitions):
    """The bag of records of SOURCE (a folder or a JSON-lines file) in about PARTITIONS parts."""
    import dask.bag

    if os.path.isdir(source):
        records = list_tree(source)
        if not records:
            raise Failure(f"{source}: no page or text in the folder's tree")
        count = max(1, min(partitions, len(records)))
        # A partition's records travel as one JSON text: the scheduler walks every item of a
        # graph's values, and 10,000 records as items would cost it about 0.3 s a run.
        parts = [json.dumps(records[len(records) * k // count:len(records) * (k + 1) // count])
                 for k in range(count)]
        return dask.bag.from_sequence(parts, npartitions=count).map(json.loads).flatten()
    try:
        size = os.path.getsize(source)
        with open(source, "rb"):
            pass
    except OSError as error:
        raise Failure(f"{source}: cannot read the input: {error.strerror}") from None
    if size == 0:
        raise Failure(f"{source}: the dataset is empty")
    dataset = os.path.abspath(source)
    # Dask cuts the file into size // blocksize blocks, each ending at a line's end.
    blocksize = max(1, size // partitions)
    while blocksize < size and size // blocksize > partitions:
        blocksize += 1
    lines = dask.bag.read_text(dataset, blocksize=blocksize, errors="replace")
    # Each line goes to karvolin as it is: a line that is not a record gives an error record, and
    # a blank one nothing.
    return lines


def run(client, source, output, options, partitions=None, converter=karvolin_converter):
    """Converts SOURCE into OUTPUT's part files on CLIENT's cluster; gives (documents, failed,
    parts). Without PARTITIONS, four per worker thread."""
    import dask

    if partitions is None:
        partitions = 4 * max(1, sum(client.nthreads().values()))
    bag = make_bag(source, partitions)
    try:
        os.makedirs(output, exist_ok=True)
        # The folder holds one run: part files of an earlier one go.
        for name in os.listdir(output):
            if PART_NAME.match(name):
                os.remove(os.path.join(output, name))
    except OSError as error:
        raise Failure(f"{output}: cannot make the output folder: {error.strerror}") from None
    folder = os.path.abspath(output)
    base = os.getcwd()
    writes = [dask.delayed(convert_part)(part, folder, index, options, base, converter)
              for index, part in enumerate(bag.to_delayed())]
    try:
        # On CLIENT's cluster, not on whichever client was made last.
        counts = client.gather(client.compute(writes))
    except ImportError as error:
        raise Failure(f"a worker cannot import a module ({error}): install karvolin on every "
                      "worker (cmake --install build)") from None
    except OSError as error:
        raise Failure(f"a worker cannot write into {folder}: {error}") from None
    return sum(count for count, _ in counts), sum(failed for _, failed in counts), len(counts)


def worker_environ():
    """The environment Dask's nannies give new worker processes, without its
    MALLOC_TRIM_THRESHOLD_ of 64 KiB: with it, glibc hands freed memory back to the system at
    once, and a worker that allocates and frees a few hundred KB a page page-faults its way
    through every page (15 % of its time here). glibc's own adaptive thresholds keep it."""
    import dask
    import distributed  # noqa: F401  (defines the configuration read below)

    environ = dict(dask.config.get("distributed.nanny.pre-spawn-environ", default={}))
    environ.pop("MALLOC_TRIM_THRESHOLD_", None)
    return environ


class Cluster:
    """A client on the scheduler at ADDRESS, or on a cluster of WORKERS local processes (one
    thread each, on 127.0.0.1, no dashboard) that goes with it."""

    def __init__(self, address=None, workers=None):
        import dask
        from distributed import Client, LocalCluster

        self.local = None
        try:
            if address:
                self.client = Client(address, timeout="30s")
            else:
                # The scheduler's small HTTP server (health checks) still listens: on any free
                # port of 127.0.0.1, not on the dashboard's 8787 that another cluster may hold.
                # Without a dashboard, nothing reads the workers' statistical profiles, which
                # cost them a stack sample every 10 ms.
                with dask.config.set({"distributed.nanny.pre-spawn-environ": worker_environ(),
                                      "distributed.worker.profile.enabled": False}):
                    self.local = LocalCluster(n_workers=workers, threads_per_worker=1,
                                              processes=True,
                                              host="127.0.0.1", dashboard_address=None,
                                              scheduler_kwargs={"dashboard": False,
                                                                "dashboard_address":
                                                                    "127.0.0.1:0"})
                self.client = Client(self.local)
        except (OSError, TimeoutError) as error:
            raise Failure(f"cannot reach the scheduler at {address or 'a local cluster'}: "
                          f"{error}") from None

    def __enter__(self):
        return self.client

    def __exit__(self, *unused):
        self.client.close()
        if self.local is not None:
            self.local.close()


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Convert a folder tree or a JSON-lines dataset with karvolin on a Dask "
                    "cluster, into part-NNNNN.jsonl files.")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", metavar="ADDRESS",
                       help="a running scheduler, e.g. tcp://10.0.0.5:8786")
    where.add_argument("--local-workers", metavar="N", type=int,
                       help="a cluster of N local worker processes, one thread each")
    parser.add_argument("--partitions", metavar="N", type=int,
                        help="how many parts (and output files) [4 per worker thread]")
    parser.add_argument("--option", metavar="KEY=VALUE", action="append", default=[],
                        help="a karvolin option, '_' or '-' alike: main_content=true, "
                             "min_length=60, ad_phrase=TEXT (may be given again)")
    parser.add_argument("input", help="a folder, or a JSON-lines file of records")
    parser.add_argument("output", help="the folder of the part files")
    args = parser.parse_args(argv)
    if args.local_workers is not None and args.local_workers < 1:
        parser.error("--local-workers: at least 1")
    if args.partitions is not None and args.partitions < 1:
        parser.error("--partitions: at least 1")
    program = os.path.basename(sys.argv[0])
    try:
        options = parse_options(args.option)
        check_options(options)
        if not os.path.exists(args.input):
            raise Failure(f"{args.input}: no such file or folder")
        started = time.monotonic()
        with Cluster(args.scheduler, args.local_workers) as client:
            documents, failed, parts = run(client, args.input, args.output, options,
                                           args.partitions)
    except Failure as failure:
        print(f"{program}: {failure}", file=sys.stderr)
        return 2
    print(f"{program}: {documents} documents, {failed} failed, {parts} part files in "
          f"{args.output} ({time.monotonic() - started:.1f} s)", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
