"""The Dask example (examples/dask_convert.py) on a local cluster of two worker processes: 2,000
corpus pages in a scratch tree give, record by record, karvolin-cli's text of each page; a
JSON-lines dataset's bad records give error records and the run goes on; options reach the
workers.

  KARVOLIN_CLI=build/src/cli/karvolin-cli KARVOLIN_SHARED=../shared \\
    PYTHONPATH=build/src/python /usr/bin/python3 -m unittest tests/python/test_dask.py
"""
import base64
import concurrent.futures
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
sys.path.insert(0, EXAMPLES)
import dask_convert  # noqa: E402  (from the examples folder)

CLI = os.path.abspath(os.environ.get("KARVOLIN_CLI", "build/src/cli/karvolin-cli"))
SHARED = os.environ.get("KARVOLIN_SHARED", "../shared")
PAGES = 2000
FOLDERS = 20


def corpus_pages():
    pages = []
    for kind in ("gbk-html", "utf8-html", "big5", os.path.join("extract", "original")):
        pages += sorted(glob.glob(os.path.join(SHARED, "corpus", kind, "*.htm*")))
    return pages


def cli_output(args):
    return subprocess.run([CLI] + args, capture_output=True, check=True).stdout


def read_parts(folder):
    records = []
    for part in sorted(glob.glob(os.path.join(folder, "part-*.jsonl"))):
        with open(part, encoding="utf-8") as file:
            records += [json.loads(line) for line in file]
    return records


class DaskExampleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pages = corpus_pages()
        if not cls.pages:
            raise unittest.SkipTest("corpus not found beside the project")
        cls.scratch = tempfile.mkdtemp(prefix="karvolin-dask-")
        # Class clean-ups run even when the set-up fails part-way.
        cls.addClassCleanup(shutil.rmtree, cls.scratch)
        cls.tree = os.path.join(cls.scratch, "tree")
        # The pages repeated into folders of a tree; each copy keeps its page's name (and so its
        # kind), after a number that keeps the copies apart and in order.
        cls.copies = []  # (id in the tree, original page)
        for number in range(PAGES):
            page = cls.pages[number % len(cls.pages)]
            copy = f"d{number % FOLDERS:02d}/{number:04d}-{os.path.basename(page)}"
            os.makedirs(os.path.join(cls.tree, os.path.dirname(copy)), exist_ok=True)
            shutil.copyfile(page, os.path.join(cls.tree, copy))
            cls.copies.append((copy, page))
        cls.copies.sort()
        # karvolin-cli's own output of one copy of each page (the first in the tree). Bytes of a
        # GBK page that form no character pass through it and are U+FFFD in a record's text.
        cls.first_copy = {}
        for copy, page in cls.copies:
            cls.first_copy.setdefault(page, copy)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            outputs = pool.map(lambda copy: cli_output([os.path.join(cls.tree, copy)]),
                               cls.first_copy.values())
            cls.want = {page: output.decode("gb18030", errors="replace")
                        for page, output in zip(cls.first_copy, outputs)}
        cluster = dask_convert.Cluster(workers=2)
        cls.addClassCleanup(cluster.__exit__, None, None, None)
        cls.client = cluster.__enter__()

    def test_a_tree_of_2000_pages_gives_karvolin_clis_text_for_each(self):
        out = os.path.join(self.scratch, "out")
        started = time.monotonic()
        documents, failed, parts = dask_convert.run(self.client, self.tree, out, {})
        took = time.monotonic() - started
        self.assertEqual((documents, failed, parts), (PAGES, 0, 8))
        records = read_parts(out)
        self.assertEqual([record["id"] for record in records], [copy for copy, _ in self.copies])
        # Every copy converts as its page's first copy does in a batch of all the copies...
        saved = os.path.join(self.scratch, "cli")
        cli_output(["-r", "-j", "2", f"--output-dir={saved}", "--name-from=file", self.tree])

        def batch_result(copy):
            with open(os.path.join(saved, os.path.splitext(copy)[0] + ".txt"), "rb") as file:
                return file.read()

        first_results = {page: batch_result(copy) for page, copy in self.first_copy.items()}
        # ... and each record holds that page's text as karvolin-cli writes it.
        for record, (copy, page) in zip(records, self.copies):
            self.assertEqual(batch_result(copy), first_results[page], copy)
            self.assertEqual(record["text"], self.want[page], copy)
            self.assertEqual(set(record), {"id", "title", "text", "charset"}, copy)
        print(f"\n{PAGES} pages ({len(self.pages)} corpus pages repeated) on 2 workers in "
              f"{took:.1f} s, each record equal to karvolin-cli's text")

    def test_a_datasets_bad_records_give_errors_and_the_run_goes_on(self):
        copy, page = self.copies[0]
        with open(page, "rb") as file:
            content = base64.b64encode(file.read()).decode("ascii")
        # (a record, or a line that is not one; the record's error, or None for a conversion)
        rows = [
            ({"id": "missing", "path": "/nonexistent/page.htm"},
             '"/nonexistent/page.htm" for reading: No such file or directory'),
            ({"id": "folder", "path": self.tree}, f'"{self.tree}" for reading: Is a directory'),
            ({"id": 7, "content": "not base64!", "name": "y.htm"}, '"content" is not base64'),
            ("{not json", "the record is not JSON"),
            ({"id": "neither"}, 'the record has neither "path" nor "content"'),
            ({"id": "path", "path": os.path.join(self.tree, copy)}, None),
            ({"id": "content", "content": content, "name": "x.htm"}, None),
        ]
        dataset = os.path.join(self.scratch, "records.jsonl")
        with open(dataset, "w", encoding="utf-8") as file:
            for record, _ in rows:
                file.write((json.dumps(record) if isinstance(record, dict) else record) + "\n")
            file.write("\n")  # a blank line is no record
        # Options reach the workers: the conversion with them is karvolin-cli's with the same.
        want = cli_output(["--main-content", "--output-encoding=utf-8", page]).decode("utf-8")
        out = os.path.join(self.scratch, "dataset-out")
        result = dask_convert.run(self.client, dataset, out,
                                  {"main_content": True, "output_encoding": "utf-8"}, 2)
        self.assertEqual(result, (len(rows), 5, 2))
        records = read_parts(out)
        self.assertEqual(len(records), len(rows))
        for got, (record, error) in zip(records, rows):
            given = record["id"] if isinstance(record, dict) else None
            self.assertEqual(got["id"], given)
            if error is None:
                self.assertEqual(set(got), {"id", "title", "text", "charset"}, given)
                self.assertEqual(got["text"], want, given)
            else:
                self.assertEqual(set(got), {"id", "error"}, given)
                self.assertIn(error, got["error"], given)

    def test_the_program(self):
        program = os.path.join(EXAMPLES, "dask_convert.py")
        dataset = os.path.join(self.scratch, "program.jsonl")
        with open(dataset, "w", encoding="utf-8") as file:
            for number, (copy, _) in enumerate(self.copies[:5]):
                file.write(json.dumps({"id": number, "path": os.path.join("tree", copy)}) + "\n")
            file.write(json.dumps({"id": 5, "path": "tree/gone.htm"}) + "\n")
        open(os.path.join(self.scratch, "empty.jsonl"), "wb").close()
        out = os.path.join(self.scratch, "program-out")
        # (arguments, exit status, what standard error says)
        cases = [
            (["--local-workers", "1", "--partitions", "3", "--option", "min_length=60",
              "program.jsonl", out], 1, "6 documents, 1 failed, 3 part files"),
            (["--local-workers", "1", "--option", "min_length=41", "program.jsonl", out], 2,
             "bad --option: karvolin: --min-length"),
            (["--local-workers", "1", "nowhere", out], 2, "nowhere: no such file or folder"),
            (["--local-workers", "1", "empty.jsonl", out], 2, "empty.jsonl: the dataset is empty"),
        ]
        # The program runs in the scratch folder, so the module's folder is given in full.
        module_path = os.pathsep.join(os.path.abspath(folder) for folder in
                                      os.environ.get("PYTHONPATH", "").split(os.pathsep) if folder)
        env = dict(os.environ, PYTHONPATH=module_path)
        for args, status, says in cases:
            run = subprocess.run([sys.executable, program] + args, cwd=self.scratch, env=env,
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, status, run.stderr)
            self.assertIn(says, run.stderr)
        records = read_parts(out)
        self.assertEqual([record["id"] for record in records], list(range(6)))
        for record, (copy, page) in zip(records[:5], self.copies):
            want = cli_output(["--min-length=60", page]).decode("gb18030", errors="replace")
            self.assertEqual(record["text"], want, copy)
        gone = os.path.join(self.scratch, "tree", "gone.htm")
        self.assertEqual(records[5]["error"],
                         f'Cannot open file "{gone}" for reading: No such file or directory')

    def test_a_trees_files_and_their_order_are_karvolin_clis(self):
        tree = os.path.join(self.scratch, "order")
        names = ["p9.htm", "p10.htm", "p010.html", "p1.txt", "a-1.htm", "a1.htm", "ab.htm",
                 "a0.htm", "A2.HTM", "view3", "VIEW10.x", "x.php", "y.cgi", "z.asp", "q.old",
                 "q.htm.old", "q.htm.old.2", ".hidden.htm", "readme.md", "sub/第10章.htm",
                 "sub/第2章.htm", "第2卷/1.htm", "a/b.htm", "p 2.htm", "p-2.htm"]
        for name in names:
            os.makedirs(os.path.join(tree, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(tree, name), "w", encoding="utf-8") as file:
                file.write(f"<p>{name}</p>")
        os.symlink("p9.htm", os.path.join(tree, "link-in.htm"))
        os.symlink(os.path.abspath(self.pages[0]), os.path.join(tree, "link-out.htm"))
        os.symlink("sub", os.path.join(tree, "link-folder"))
        os.mkfifo(os.path.join(tree, "fifo.htm"))
        # karvolin-cli prints each saved name in its input order: OUT/<path in the tree>.txt, the
        # input's extension replaced or kept.
        saved = os.path.join(self.scratch, "order-out")
        printed = cli_output(["-r", f"--output-dir={saved}", "--name-from=file", tree])
        stems = [os.path.relpath(line, saved)[:-len(".txt")]
                 for line in printed.decode("utf-8").splitlines()]
        ids = [record["id"] for record in dask_convert.list_tree(tree)]
        self.assertEqual(len(ids), len(stems), ids)
        for got, stem in zip(ids, stems):
            self.assertIn(stem, (got, os.path.splitext(got)[0]), ids)

    def test_a_file_name_that_is_not_utf8_converts_alone_in_its_place(self):
        # Such a name cannot travel in JSON to karvolin.convert_jsonl; its record goes alone.
        tree = os.path.join(self.scratch, "names")
        os.makedirs(tree)
        names = ["a.htm", "b.htm", os.fsdecode("页面".encode("gbk") + b".htm")]
        for number, name in enumerate(names):
            with open(os.path.join(tree, name), "wb") as file:
                file.write(f"<p>第{number}页的文字。</p>".encode("gbk"))
        out = os.path.join(self.scratch, "names-out")
        self.assertEqual(dask_convert.run(self.client, tree, out, {}, 1), (3, 0, 1))
        records = read_parts(out)
        self.assertEqual([record["id"] for record in records], names)
        for record, name in zip(records, names):
            want = cli_output([os.path.join(tree, name)]).decode("gb18030")
            self.assertEqual(record["text"], want, name)

    def test_a_folder_the_listing_could_not_read_keeps_its_error(self):
        # list_tree gives such a folder an error record among the files' records.
        error = {"id": "sub", "error": "/x/sub: cannot list the folder: Permission denied"}
        copy, page = self.copies[0]
        records = [{"id": "a", "path": os.path.join(self.tree, copy)}, error,
                   {"id": "b", "path": os.path.join(self.tree, copy)}]
        data, documents, failed = dask_convert.karvolin_converter({}, "/")(records)
        lines = [json.loads(line) for line in data.decode("utf-8").splitlines()]
        self.assertEqual((documents, failed), (3, 1))
        self.assertEqual([line["id"] for line in lines], ["a", "sub", "b"])
        self.assertEqual(lines[1], error)
        self.assertEqual(lines[2]["text"], self.want[page])

    def test_local_workers_keep_glibcs_memory_thresholds_and_do_not_profile(self):
        # Dask's 64 KiB trim threshold would cost a worker a page fault run on every page.
        environs = self.client.run(lambda: os.environ.get("MALLOC_TRIM_THRESHOLD_"))
        self.assertEqual(set(environs.values()), {os.environ.get("MALLOC_TRIM_THRESHOLD_")})
        # Nothing reads their profiles.
        import dask
        profiling = self.client.run(lambda: dask.config.get("distributed.worker.profile.enabled"))
        self.assertEqual(set(profiling.values()), {False})
        # Dask's other settings for workers stay.
        threads = self.client.run(lambda: os.environ.get("OMP_NUM_THREADS"))
        self.assertEqual(set(threads.values()), {"1"})

    def test_options_from_the_command_line(self):
        self.assertEqual(
            dask_convert.parse_options(["main_content=true", "delete-links=off", "min_length=60",
                                        "ad_phrase=本站", "ad_phrase=a=b", "chapters"]),
            {"main_content": True, "delete_links": False, "min_length": "60",
             "ad_phrase": ["本站", "a=b"], "chapters": True})


if __name__ == "__main__":
    unittest.main()
