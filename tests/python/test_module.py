"""The Python module against karvolin-cli: the same bytes for every corpus file in several option
sets, its errors, the GIL released while a document converts, threads side by side, and the
largest and smallest inputs.

  KARVOLIN_CLI=build/src/cli/karvolin-cli KARVOLIN_SHARED=../shared \
    PYTHONPATH=build/src/python /usr/bin/python3 -m unittest tests/python/test_module.py
"""
import concurrent.futures
import os
import subprocess
import tempfile
import threading
import unittest

import karvolin

CLI = os.environ.get("KARVOLIN_CLI", "build/src/cli/karvolin-cli")
SHARED = os.environ.get("KARVOLIN_SHARED", "../shared")
CORPUS = os.path.join(SHARED, "corpus")

# Option sets as keywords, and the same as karvolin-cli's arguments.
OPTION_SETS = [
    {},
    {"main_content": True, "output_encoding": "utf-8", "line_ends": "lf"},
    {"smart_paragraphs": False, "blank_line": True, "keep_title": True, "min_length": 60},
    {"repair_paragraphs": True, "delete_ad_lines": True, "ad_phrase": ["本站"],
     "chapters": True, "convert": "auto", "quotes": "corner", "delete_links": False},
]


def cli_arguments(options):
    args = []
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if value is True:
            args.append(flag)
        elif value is False:
            args.append("--no-" + flag[2:])
        elif isinstance(value, list):
            args += [f"{flag}={item}" for item in value]
        else:
            args.append(f"{flag}={value}")
    return args


def corpus_files():
    files = []
    for kind in ("text", "gbk-html", "utf8-html", "big5", os.path.join("extract", "original")):
        folder = os.path.join(CORPUS, kind)
        if os.path.isdir(folder):
            files += [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    return files


def cli_output(args, stdin=None):
    return subprocess.run([CLI] + args, input=stdin, capture_output=True, check=True).stdout


class ModuleTest(unittest.TestCase):
    def test_same_bytes_as_the_command_line_on_every_corpus_file(self):
        files = corpus_files()
        if not files:
            self.skipTest("corpus not found beside the project")
        compared = 0
        for options in OPTION_SETS:
            for path in files:
                want = cli_output(cli_arguments(options) + [path])
                got = karvolin.convert_file(path, **options)
                self.assertEqual(got.raw, want, f"{path} {options}")
                with open(path, "rb") as file:
                    data = file.read()
                # The name as the command line saw it: "htm" anywhere in it makes a page.
                from_bytes = karvolin.convert(data, name=path, **options)
                self.assertEqual(from_bytes.raw, want, f"{path} {options} from bytes")
                compared += 1
        print(f"\n{compared} conversions equal to karvolin-cli's "
              f"({len(files)} files x {len(OPTION_SETS)} option sets)")

    def test_every_processing_option_alone(self):
        # Each option of the command line's processing, charset and script groups, alone (a flag
        # on and off), on a page and a text: the same bytes as karvolin-cli.
        files = [path for path in corpus_files() if "gbk-html" in path][:1] + \
            [path for path in corpus_files() if path.endswith("fixtures_10.txt")][:1]
        if len(files) < 2:
            self.skipTest("corpus not found beside the project")
        flags = ["main_content", "repair_paragraphs", "delete_ad_lines", "chapters",
                 "delete_line_spaces", "keep_title", "delete_links", "smart_paragraphs",
                 "delete_useless", "delete_all_spaces"]
        sets = [{flag: value} for flag in flags for value in (True, False)]
        # The lock rules: no spaces deleted at line starts only without the indentation.
        sets[sets.index({"delete_line_spaces": False})]["indent"] = False
        sets += [{"blank_line": True}, {"indent": False, "blank_line": False},
                 {"delete_ad_lines": True, "ad_phrase": ["网易", "邮箱"]}, {"min_length": 100},
                 {"input_encoding": "gb18030"}, {"output_encoding": "utf-8"},
                 {"line_ends": "lf"}, {"convert": "s2twp"}, {"quotes": "curly"},
                 {"name_from": "title"}]
        for options in sets:
            for path in files:
                want = cli_output(cli_arguments(options) + [path])
                self.assertEqual(karvolin.convert_file(path, **options).raw, want,
                                 f"{path} {options}")

    def test_result_fields(self):
        page = ("<html><head><title>标题 &amp; 名</title><meta charset=utf-8></head><body>"
                "<p>第一段文字。</p><p>第二段。</p></body></html>").encode()
        result = karvolin.convert(page, name="a.html", output_encoding="utf-8")
        self.assertEqual(result.raw.decode("utf-8"), result.text)
        self.assertIn("第一段文字。", result.text)
        self.assertEqual(result.charset, "UTF-8")
        self.assertEqual(result.title, "标题 &amp; 名")
        self.assertGreater(result.bytes_removed, 0)
        self.assertIn("-------- 开始处理文件 --------", result.log)
        gb = karvolin.convert(page, name="a.html")
        self.assertEqual(gb.raw.decode("gb18030"), gb.text)
        # A text without "html" in it or its name keeps its markup.
        self.assertIn("<p>", karvolin.convert(b"<p>x</p>", name="a.txt").text)
        options = karvolin.Options(output_encoding="utf-8")
        self.assertEqual(karvolin.convert(page, "a.html", options).raw, result.raw)
        self.assertIn("output_encoding", repr(options))
        self.assertTrue(karvolin.__version__)

    def test_records_in_one_call_give_the_stream_modes_bytes(self):
        files = [path for path in corpus_files() if "gbk-html" in path or "utf8" in path][:12]
        if not files:
            self.skipTest("corpus not found beside the project")
        import base64
        import json
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "a.htm"), "wb") as file:
                file.write("<p>相对路径的页面。</p>".encode("gbk"))
            content = base64.b64encode(b"<p>\xd6\xd0\xce\xc4</p>").decode("ascii")
            records = ([{"id": number, "path": os.path.abspath(path)}
                        for number, path in enumerate(files)] +
                       [{"id": "content", "content": content, "name": "x.htm"},
                        {"id": "gone", "path": os.path.join(folder, "gone.htm")},
                        {"id": "big", "content": base64.b64encode(b"x" * 310000).decode("ascii")},
                        {"id": ["any", "json"], "path": os.path.join(folder, "a.htm")}])
            lines = [json.dumps(record, ensure_ascii=False) for record in records]
            stream = ("\n".join(lines) + "\n\n{not json\n").encode("utf-8")
            for options in OPTION_SETS[:2]:
                want = cli_output(["--jsonl", "--max-input-size=300000"] + cli_arguments(options),
                                  stdin=stream)
                # The same records as bytes, as str with their line breaks, and as dicts.
                given = [stream.splitlines(keepends=True),
                         [line + "\n" for line in lines] + ["", "{not json"],
                         records + ["  ", "{not json"]]
                for form in given:
                    data, documents, failed = karvolin.convert_jsonl(form, max_input_size=300000,
                                                                     **options)
                    self.assertEqual(data, want, options)
                    self.assertEqual((documents, failed), (len(records) + 1, 3), options)
            # A relative path is taken from base.
            data, _, failed = karvolin.convert_jsonl(['{"id": 1, "path": "a.htm"}'], base=folder)
            self.assertEqual(failed, 0)
            self.assertIn("相对路径的页面", json.loads(data)["text"])
        self.assertEqual(karvolin.convert_jsonl([]), (b"", 0, 0))
        with self.assertRaises(TypeError):
            karvolin.convert_jsonl([7])
        with self.assertRaises(ValueError):
            karvolin.convert_jsonl([], max_input_size=-1)
        with self.assertRaises(ValueError):
            karvolin.convert_jsonl([], min_length=41)

    def test_errors(self):
        for options in ({"min_length": 41}, {"no_such_option": True}, {"output_encoding": "koi8"},
                        {"batch": True}, {"output_dir": "x"}, {"output_format": "epub"},
                        {"blank_line": True, "indent": False}):
            with self.assertRaises(ValueError, msg=str(options)):
                karvolin.convert(b"text", **options)
        with self.assertRaises(ValueError):
            karvolin.convert(b"text", options=karvolin.Options(), blank_line=True)
        with self.assertRaises(OSError) as caught:
            karvolin.convert_file("/nonexistent/page.htm")
        self.assertEqual(caught.exception.errno, 2)
        self.assertEqual(caught.exception.filename, "/nonexistent/page.htm")
        with tempfile.TemporaryDirectory() as folder:
            with self.assertRaises(OSError):
                karvolin.convert_file(folder)

    def test_the_gil_is_released_while_converting(self):
        # The module reads a FIFO that this thread writes only after the call began: holding the
        # GIL, the call would wait for ever.
        page = "<html><body><p>先读后写。</p></body></html>".encode("gbk")
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "page.htm")
            os.mkfifo(fifo)
            results = []
            reader = threading.Thread(target=lambda: results.append(karvolin.convert_file(fifo)))
            reader.start()
            with open(fifo, "wb") as writer:
                writer.write(page)
            reader.join(timeout=600)
            self.assertFalse(reader.is_alive())
        self.assertEqual(results[0].raw, karvolin.convert(page, name="page.htm").raw)

    def test_threads_side_by_side_give_the_same_results(self):
        files = corpus_files()[:40]
        if not files:
            self.skipTest("corpus not found beside the project")
        alone = [karvolin.convert_file(path).raw for path in files]
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for _ in range(3):
                together = list(pool.map(lambda path: karvolin.convert_file(path).raw, files))
                self.assertEqual(together, alone)

    def test_empty_and_100_mb_inputs(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("empty.htm", "empty.txt"):
                empty = os.path.join(folder, name)
                open(empty, "wb").close()
                want = cli_output([empty])
                self.assertEqual(karvolin.convert_file(empty).raw, want)
                self.assertEqual(karvolin.convert(b"", name=name).raw, want)
            line = "这是一个很长的测试段落，用来检查大文件。".encode("gbk") * 20 + b"\r\n"
            big = os.path.join(folder, "big.txt")
            with open(big, "wb") as file:
                for _ in range(100 * 1024 * 1024 // len(line) + 1):
                    file.write(line)
            want = cli_output([big])
            got = karvolin.convert_file(big)
            self.assertEqual(len(got.raw), len(want))
            self.assertEqual(got.raw, want)


if __name__ == "__main__":
    unittest.main()
